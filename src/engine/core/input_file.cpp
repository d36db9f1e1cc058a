// Size-capped, non-blocking reading of outside files, and the UTF-8 check.
#include "engine/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace fd {

// Brings outside files in and checks their text. The main reader opens without blocking, then asks
// the descriptor, not the path, what it opened, so the checks apply to the very file that is read.
// The size is tested twice, from fstat before reading and again on each chunk. Failures after some
// chunks leave the partial text in `out`, so callers must go by the result. The shorter overload
// wraps this one, open_for_append makes the same kind of test for writing, and bad_text_at works
// on text already in memory.
InputResult read_input_file(const std::string& file, size_t max_bytes, std::string& out,
                            std::string& error, int& err) {
    out.clear();
    err = 0;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // errno is copied at once, since later library calls may change it.
        err = errno;
        error = std::strerror(err);
        return err == ENOENT ? InputResult::Missing : InputResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        error = std::strerror(err);
        ::close(fd);
        return InputResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode)    ? "is a folder, not a file"
                : S_ISFIFO(st.st_mode) ? "is a pipe (FIFO), not a file"
                                       : "is not a regular file";
        ::close(fd);
        return InputResult::Failed;
    }
    if (static_cast<uint64_t>(st.st_size) > max_bytes) {
        error = "is " + std::to_string(st.st_size) + " bytes, over the limit of " +
                std::to_string(max_bytes) + " bytes for this kind of file";
        ::close(fd);
        return InputResult::Failed;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data came; nothing is lost by asking again.
            if (errno == EINTR) continue;
            err = errno;
            error = std::strerror(err);
            ::close(fd);
            return InputResult::Failed;
        }
        if (n == 0) break;
        // The file may grow while we read it.
        if (out.size() + static_cast<size_t>(n) > max_bytes) {
            error = "grew past the limit of " + std::to_string(max_bytes) + " bytes while being read";
            ::close(fd);
            return InputResult::Failed;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return InputResult::Ok;
}

// The reason is gathered in `why` so that the file name can be put in front; `error` is left alone
// on success.
bool read_input_file(const std::string& file, size_t max_bytes, std::string& out, std::string& error) {
    int err = 0;
    std::string why;
    if (read_input_file(file, max_bytes, out, why, err) == InputResult::Ok) return true;
    error = file + ": " + (err == ENOENT ? "no such file" : why);
    return false;
}

// Opens first and checks the type after, so a missing file is created and then passes as a regular
// one. The non-blocking flag is only for the open and is taken off again before the stream is
// made.
FILE* open_for_append(const std::string& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // A FIFO with no reader answers ENXIO: say what is in the way.
        error = err == ENXIO && ::stat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode) ? "is a pipe (FIFO), not a file"
                                                                                       : std::strerror(err);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISFIFO(st.st_mode) ? "is a pipe (FIFO), not a file" : "is not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails is it
    // still ours to close.
    FILE* f = ::fdopen(fd, "a");
    if (!f) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

// Walks one whole character at a time, so the offset returned is that of the lead byte of a bad
// sequence, not of the byte inside it that broke the rule.
size_t bad_text_at(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c == 0) return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the length and the top bits of the code point. C0 and C1 are left
        // out because they could only start overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return i;
        // A sequence cut off by the end of the text counts as bad, and this test keeps the loop
        // below inside the buffer.
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            // Each following byte adds six bits: C3 A9 starts with 3, then (3 << 6) | 0x29 gives
            // 0xE9.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return std::string_view::npos;
}

}  // namespace fd
