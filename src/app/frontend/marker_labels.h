// Where a marker's label goes: inside the screen, clear of the HUD and of the labels
// already placed. Pure arithmetic on window rects.
#pragma once

#include <vector>

#include "app/frontend/ui_layout.h"

namespace fd::frontend {

// The first of the places round an anchor point (above, below, right, left, then
// ring by ring further out), each pushed wholly inside the screen (less `margin`), where a `w` x `h`
// label overlaps none of `taken`; else the one above.
Rect place_label(float anchor_x, float anchor_y, float w, float h, float width, float height, float margin,
                 const std::vector<Rect>& taken);

// One shown marker as the screen meets it: where its point projects, when it does.
struct MarkerSpot {
    bool on_screen = false;  // its point is in view and no bend hides it
    float x = 0, y = 0;      // window pixels of the point
    float bearing = 0;       // degrees from the view, clockwise: where the arrow turns
};

// Where the goal's sign, its label and the other goals' pips go. `s` is the HUD's
// scale (window pixels per canvas unit of the 1280 x 720 reference).
struct MarkerLayout {
    bool pin = false;    // the named goal as a pin on its point, else as the arrow
    float x = 0, y = 0;  // the pin's tip, or the arrow's centre
    Rect sign;           // what the pin or the arrow covers
    Rect label;
    std::vector<Vec2> pips;  // centres of the pips that show
    float pin_radius = 0, arrow_length = 0, pip_radius = 0;
};

// The named goal (`main` of `spots`) with a `label_w` x `label_h` label, and a pip for
// each other goal on screen. The arrow sits under the task bar of the reference rect,
// the label clear of `hud`, the screen's edge and the sign; a pip that would touch any
// of them or an earlier pip is left out. `taken` is scratch.
void lay_out_markers(const std::vector<MarkerSpot>& spots, size_t main, float label_w, float label_h, float width,
                     float height, float s, const std::vector<Rect>& hud, std::vector<Rect>& taken, MarkerLayout& out);

// Whether two rects overlap.
bool overlaps(const Rect& a, const Rect& b);

// The HUD's rects that a label must not cover: every shown image, and text with words,
// smaller than half the screen (panels that cover it take the pointer from the view anyway).
void hud_rects(const std::vector<UiItem>& items, float width, float height, std::vector<Rect>& out);

}  // namespace fd::frontend
