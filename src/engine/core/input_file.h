// Reading files that come from outside: regular files only, size-capped, never blocking;
// and the check that their text is UTF-8 without NUL.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace fd {

// Our largest scene is a few hundred KB; anything past this is not one of our files.
constexpr size_t kMaxTextFileBytes = size_t(8) << 20;
// Sound clips are short tones and voice lines.
constexpr size_t kMaxAudioFileBytes = size_t(64) << 20;

enum class InputResult { Ok, Missing, Failed };

// Reads `file` whole into `out`. A FIFO, device or folder is refused without opening it
// for a blocking read; so is a file over `max_bytes`. On failure `error` says why
// (without the file name) and `err` holds the errno, or 0 for a refusal of ours.
InputResult read_input_file(const std::string& file, size_t max_bytes, std::string& out,
                            std::string& error, int& err);
// The same, with "file: why" in `error` for anything but success.
bool read_input_file(const std::string& file, size_t max_bytes, std::string& out, std::string& error);

// Opens a regular file for appending (created if missing); a FIFO or device in its place
// is refused at once rather than waited on. nullptr with the reason in `error`.
FILE* open_for_append(const std::string& file, std::string& error);

// Where the first byte that is not UTF-8 (or is NUL) sits in `text`; npos when all is well.
size_t bad_text_at(std::string_view text);

}  // namespace fd
