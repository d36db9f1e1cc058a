// The shared look's tables.
#include "engine/ui/theme.h"

#include <array>

namespace fd::theme {

namespace {

// Holds the look as constant tables and answers lookups into them: a tone gives its fill, ink,
// radius and shadow, and a type style gives its size. Two colour functions derive the pressed and
// disabled states from whatever fill they are given. The name tables pair the words used in scene
// files with enum values, and the tables here are matched to the enums in the header by position
// or by number, so both sides must change together.
constexpr Color kInkDark{0.27f, 0.16f, 0.07f, 1};  // dark wood
constexpr Color kInkLight{1, 0.98f, 0.94f, 1};

// Indexed by Tone.
const std::array<ToneLook, 14> kLooks{{
    {{1, 1, 1, 1}, kInkDark, 0, false},                        // Plain
    {{0.96f, 0.89f, 0.74f, 1}, kInkDark, 0, false},            // Backdrop: cream wall
    {{0.12f, 0.08f, 0.05f, 0.55f}, kInkLight, 0, false},       // Scrim
    {{1.0f, 0.97f, 0.9f, 1}, kInkDark, 28, true},             // Panel: warm white
    {{0.99f, 0.94f, 0.83f, 1}, kInkDark, 22, true},            // Card: light wood
    {{0.30f, 0.62f, 0.36f, 1}, kInkLight, 18, true},           // Primary: lawn green
    {{0.27f, 0.47f, 0.72f, 1}, kInkLight, 18, true},           // Secondary: the car's blue
    {{0.80f, 0.33f, 0.26f, 1}, kInkLight, 18, true},           // Danger: brick red
    {{0.30f, 0.62f, 0.36f, 1}, kInkLight, 28, true},           // Success
    {{0.55f, 0.49f, 0.44f, 1}, {0.93f, 0.9f, 0.86f, 1}, 22, false},  // Locked: grey stone
    {{0.93f, 0.62f, 0.12f, 1}, kInkDark, 18, true},            // Ad: marigold
    {{0.22f, 0.19f, 0.17f, 0.92f}, kInkLight, 14, false},      // Notice
    {{0.80f, 0.72f, 0.60f, 1}, kInkDark, 12, false},           // Track
}};

// Display, title, heading, body, label (on controls), caption.
const std::array<float, 7> kSizes{0, 80, 46, 32, 24, 22, 18};

}  // namespace

// The cast turns a negative tone into a huge index, so one comparison guards both ends; -1 falls
// back to Plain.
const ToneLook& look(Tone t) {
    auto i = static_cast<size_t>(t);
    return kLooks[i < kLooks.size() ? i : 0];
}

// Custom is index 0 and returns 0, meaning the scale sets no size for it. A value outside the
// table gets the body size, 24.
float type_size(Type t) {
    auto i = static_cast<size_t>(t);
    return i < kSizes.size() ? kSizes[i] : kSizes[static_cast<size_t>(Type::Body)];
}

// Darkens by a fifth and keeps the alpha: the Primary fill (0.30, 0.62, 0.36) becomes about (0.24,
// 0.50, 0.29).
Color pressed(Color c) { return {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a}; }
// Mixes four parts of the channels' plain average with one part of the colour, then cuts the alpha
// to 60%. The average itself is unchanged: the Danger fill (0.80, 0.33, 0.26) averages 0.463 and
// becomes about (0.53, 0.44, 0.42) at alpha 0.6.
Color disabled(Color c) {
    float grey = (c.r + c.g + c.b) / 3;
    return {grey * 0.8f + c.r * 0.2f, grey * 0.8f + c.g * 0.2f, grey * 0.8f + c.b * 0.2f, c.a * 0.6f};
}

std::span<const EnumName> tone_names() {
    // Static storage keeps the returned span valid after the call. The numbers repeat the order of
    // Tone, so a tone inserted in the middle shifts those after it here and in kLooks.
    static constexpr EnumName names[] = {
        {"plain", 0}, {"backdrop", 1}, {"scrim", 2}, {"panel", 3}, {"card", 4}, {"primary", 5}, {"secondary", 6},
        {"danger", 7}, {"success", 8}, {"locked", 9}, {"ad", 10}, {"notice", 11}, {"track", 12}};
    return names;
}

std::span<const EnumName> type_names() {
    // These numbers are also the indexes into kSizes.
    static constexpr EnumName names[] = {{"custom", 0}, {"display", 1}, {"title", 2}, {"heading", 3},
                                         {"body", 4},   {"label", 5},   {"caption", 6}};
    return names;
}

std::span<const EnumName> glyph_names() {
    // The codes are written out again from Glyph, so a changed code has to be changed in both
    // places or a scene name would select a different icon.
    static constexpr EnumName names[] = {
        {"none", 0},           {"pause", 0xe034},  {"play", 0xe037},     {"replay", 0xe042},   {"next", 0xe044},
        {"sound_on", 0xe050},  {"sound_off", 0xe04f}, {"settings", 0xe8b8}, {"back", 0xe5c4},  {"close", 0xe5cd},
        {"home", 0xe88a},      {"lock", 0xe897},   {"star", 0xe838},     {"star_empty", 0xe83a}, {"timer", 0xe425},
        {"person", 0xe7fd},    {"ad", 0xe63a},     {"link", 0xe89e},     {"policy", 0xea17},   {"quit", 0xe879},
        {"more", 0xe5d3},      {"shuffle", 0xe043}, {"check", 0xe5ca},
        {"sunrise", 0xe1c6},   {"sun", 0xe430},    {"evening", 0xea46},  {"night", 0xef44},
        {"tap", 0xe913}};
    return names;
}

std::span<const Glyph> all_glyphs() {
    // None is left out because it has no icon to draw. A new glyph must be added here as well as
    // to the enum and the names, or the atlas list will lack it.
    static constexpr Glyph glyphs[] = {Glyph::Pause,    Glyph::Play,  Glyph::Replay,    Glyph::Next,  Glyph::SoundOn,
                                       Glyph::SoundOff, Glyph::Settings, Glyph::Back,   Glyph::Close, Glyph::Home,
                                       Glyph::Lock,     Glyph::Star,  Glyph::StarEmpty, Glyph::Timer, Glyph::Person,
                                       Glyph::Ad,       Glyph::Link,  Glyph::Policy,    Glyph::Quit,  Glyph::More,
                                       Glyph::Shuffle,  Glyph::Check, Glyph::Sunrise,   Glyph::Sun,   Glyph::Evening,
                                       Glyph::Night,    Glyph::Tap};
    return glyphs;
}

}  // namespace fd::theme
