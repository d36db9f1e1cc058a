// Where the UI model's widgets land in the window, in drawing order, and which one a
// pointer acts on. Pure reading of the object model: no window needed.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/theme.h"

namespace fd {
class GameObject;
class Image;
class Text;
class Button;
class Slider;
class Icon;
class ParticleSystem;
class Animator;
class OnScreenControl;
class OnScreenStick;
}  // namespace fd

namespace fd::frontend {

// Window pixels, origin top-left, y down.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    float cx() const { return x + w * 0.5f; }
    float cy() const { return y + h * 0.5f; }
};

// A canvas's reference resolution fitted into the window: the whole reference rect
// stays visible, and the canvas stretches along the other axis so that anchors at the
// edges reach the window's edges.
struct CanvasFit {
    float scale = 1;          // window pixels per canvas unit
    float width = 0, height = 0;  // the canvas in canvas units
};
CanvasFit fit_canvas(Vec2 reference, float window_w, float window_h);

// One active widget object of a canvas.
struct UiItem {
    GameObject* obj = nullptr;
    Rect rect;
    float alpha = 1;  // canvas groups above and on it, and a fader's animation
    float scale = 1;  // window pixels per canvas unit, with the transforms' scales (text size)
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Slider* slider = nullptr;
    Icon* icon = nullptr;
    ParticleSystem* particles = nullptr;  // a burst of confetti from the rect's centre
    theme::Tone ink = theme::Tone::Plain;  // the tone of the nearest toned image at or above it
    OnScreenControl* control = nullptr;
    OnScreenStick* stick = nullptr;
    int handler = -1;  // nearest item at or above this one with a button, slider or control
};

// The opacity a fader panel's animation gives it now: a "fade_out" clip clears the
// panel over kFadeSeconds, "fade_in" darkens it; any other clip, or a stopped
// animator, leaves the panel as it is.
constexpr float kFadeSeconds = 0.5f;
float fader_opacity(const Animator& a);

// Every active widget object of every active canvas of the loaded scenes, canvases in
// sort order, each in tree order (parents before children, as drawn). Reuses `out`.
void collect_ui(float window_w, float window_h, std::vector<UiItem>& out);

// The item a press at (x, y) acts on: the topmost drawn item that catches the pointer
// (a visible image or text, a button, a slider), then the nearest control at or above it.
// -1 when the press lands on nothing, or on a graphic that belongs to no control
// (a panel in front of a button shields it).
int pointer_target(const std::vector<UiItem>& items, float x, float y);

// A slider's value for a pointer at window x over its rect.
float slider_value_at(const UiItem& item, float x);

// The walk a stick's rect gives a pointer at (x, y): right and up from its centre, the
// rim (the smaller half-side) being 1, held inside the circle; nothing inside the dead
// zone, and from its edge the walk rises from 0.
Vec2 stick_walk(const Rect& rect, float dead_zone, float x, float y);

}  // namespace fd::frontend
