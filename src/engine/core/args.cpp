// Text to values: integers, numbers, flags and operation arguments.
#include "engine/core/args.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/assets.h"
#include "engine/core/registry.h"

namespace fd {

// Converts text to typed values and tells failure through return values. The number readers accept
// a text only if from_chars consumes it to the last character. read_arg switches on the
// operation's ArgKind, hands the text to one of these readers or to Assets::load, and stores the
// result in an Arg. Its returned string is the error message, so an empty one means success.
bool read_int(std::string_view text, int32_t& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

namespace {

// Decimal only: from_chars takes no hex, spaces or trailing bytes (an embedded NUL ends
// nothing here), and a value past the type's range is an error, not infinity.
template <class F>
bool read_decimal(std::string_view text, F& out) {
    // from_chars takes no '+'; a hand-written file may carry one.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take the "-5" left over from "+-5", so a second sign is refused here.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
    }
    if (text.empty()) return false;
    F v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars also understands "inf" and "nan", which isfinite turns away. "1.5x" parses as 1.5
    // but stops at the x, so the pointer test fails.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    // `out` is written only on success, so a caller's default survives a bad text.
    out = v;
    return true;
}

}  // namespace

bool read_float(std::string_view text, float& out) { return read_decimal(text, out); }
bool read_number(std::string_view text, double& out) { return read_decimal(text, out); }

bool read_bool(std::string_view text, bool& out) {
    // Exact and case-sensitive: "True" and "1" are refused, and `out` is left alone.
    if (text != "true" && text != "false") return false;
    out = text == "true";
    return true;
}

std::string quoted_input(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    // text[max] exists because the text is longer than max. If a three-byte character starts at
    // byte 119 and max is 120, byte 120 is a continuation byte, so the cut moves back to 119 and
    // drops that character whole.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

const char* arg_expected(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "true or false";
        case ArgKind::Int: return "a 32-bit integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "text";
        case ArgKind::Object: return "an object path";
        case ArgKind::Asset: return "an asset path";
    }
    return "a value";
}

std::string read_arg(std::string_view text, const OpInfo& op, Arg& out) {
    const std::string wrong = std::string("expected ") + arg_expected(op.arg) + ", found \"" + std::string(text) + "\"";
    switch (op.arg) {
        case ArgKind::None: return "this operation takes no argument";
        case ArgKind::Bool: {
            bool b = false;
            if (!read_bool(text, b)) return wrong;
            out = b;
            return {};
        }
        case ArgKind::Int: {
            int32_t i = 0;
            if (!read_int(text, i)) return wrong;
            out = i;
            return {};
        }
        case ArgKind::Float: {
            float f = 0;
            if (!read_float(text, f)) return wrong;
            out = f;
            return {};
        }
        case ArgKind::String: out = std::string(text); return {};
        // Reports success with `out` untouched, so the caller must resolve the path itself.
        case ArgKind::Object: return {};
        case ArgKind::Asset: {
            std::string why;
            // The operation must carry an asset_type, which is dereferenced unchecked. The
            // loader's own reason is returned instead of the generic message.
            auto a = Assets::load(*op.asset_type, std::string(text), why);
            if (!a) return why;
            out = std::move(a);
            return {};
        }
    }
    // The cases above all return, so only a kind the switch does not name gets here.
    return wrong;
}

}  // namespace fd
