// The look every screen shares, in one place: tones from the world's palette (cream walls,
// wood, lawn green, the car's blue, brick red), rounded panels and buttons, the pressed,
// disabled and focused states, one type scale, and the icon glyphs.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace fd::theme {

// What an image is on screen; a plain image keeps its own colour and square corners.
enum class Tone : int32_t {
    Plain = 0,
    Backdrop,   // a screen's own background, edge to edge
    Scrim,      // dims the screen under a panel that opens over it
    Panel,      // a raised sheet that holds a screen's controls
    Card,       // a part or level card, a choice among several
    Primary,    // the way on: play, next, accept
    Secondary,  // the other ways: back, replay, settings
    Danger,     // quit, a failed level
    Success,    // a passed level
    Locked,     // a card not yet open
    Ad,         // marks what shows an advertisement
    Notice,     // offline and other notices
    Track,      // a slider's groove, a bar's empty part
};

// One type scale: a Text with a style takes its size from here and its colour from the
// tone it stands on.
enum class Type : int32_t { Custom = 0, Display, Title, Heading, Body, Label, Caption };

struct ToneLook {
    Color fill;
    Color ink;      // text and icons drawn on it
    float radius;   // corner radius in canvas units; 0 = square
    bool raised;    // casts a soft shadow
};

const ToneLook& look(Tone t);
float type_size(Type t);

// The states a control shows on its own fill.
Color pressed(Color c);
Color disabled(Color c);
inline constexpr Color kFocus{1.0f, 0.78f, 0.16f, 1};   // the d-pad's outline
inline constexpr Color kShadow{0.2f, 0.12f, 0.05f, 0.28f};
inline constexpr Color kStar{1.0f, 0.76f, 0.1f, 1};
inline constexpr Color kStarEmpty{0.55f, 0.45f, 0.35f, 0.55f};
inline constexpr Color kSubtitleBand{0.16f, 0.11f, 0.07f, 0.55f};  // behind captions over the world

// Icons by the players' names for them; the value is the glyph's code in the icon font.
enum class Glyph : int32_t {
    None = 0,
    Pause = 0xe034,
    Play = 0xe037,
    Replay = 0xe042,
    Next = 0xe044,
    SoundOn = 0xe050,
    SoundOff = 0xe04f,
    Settings = 0xe8b8,
    Back = 0xe5c4,
    Close = 0xe5cd,
    Home = 0xe88a,
    Lock = 0xe897,
    Star = 0xe838,
    StarEmpty = 0xe83a,
    Timer = 0xe425,
    Person = 0xe7fd,
    Ad = 0xe63a,
    Link = 0xe89e,
    Policy = 0xea17,
    Quit = 0xe879,
    More = 0xe5d3,
    Shuffle = 0xe043,
    Check = 0xe5ca,
    Sunrise = 0xe1c6,
    Sun = 0xe430,
    Evening = 0xea46,
    Night = 0xef44,
    Tap = 0xe913,  // a finger pressing: the tutorial's pointer
};

// The names scene files give tones, styles and glyphs.
std::span<const EnumName> tone_names();
std::span<const EnumName> type_names();
std::span<const EnumName> glyph_names();

// Every glyph the game draws, for the font atlas.
std::span<const Glyph> all_glyphs();

}  // namespace fd::theme
