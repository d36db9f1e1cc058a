// Words of text read as values, and as the argument an operation takes: the one reader
// behind scene files, cut-scenes and scenario scripts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace fd {

struct OpInfo;

// Whole and exact, or false.
bool read_int(std::string_view text, int32_t& out);   // 32-bit
bool read_float(std::string_view text, float& out);   // decimal, finite
bool read_number(std::string_view text, double& out); // decimal, finite
bool read_bool(std::string_view text, bool& out);     // true / false

// Text from outside as a message quotes it: whole when short, else its start and how long
// it was, so a megabyte line is not echoed into the log.
constexpr size_t kQuotedInputChars = 120;
std::string quoted_input(std::string_view text, size_t max = kQuotedInputChars);

// What a value of this kind looks like, for "expected ..., found ..." messages.
const char* arg_expected(ArgKind kind);

// Reads `text` as the argument `op` takes into `out`; returns "" or what was expected.
// Object paths are left to the caller, which knows the tree they point into.
std::string read_arg(std::string_view text, const OpInfo& op, Arg& out);

}  // namespace fd
