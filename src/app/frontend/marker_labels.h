// Where a marker's label goes: inside the screen, clear of the HUD and of the labels
// already placed. Pure arithmetic on window rects.
#pragma once

#include <vector>

#include "app/frontend/ui_layout.h"

namespace fd::frontend {

// The first of the places round an anchor point (above, below, right, left, then
// further out), each pushed wholly inside the screen (less `margin`), where a `w` x `h`
// label overlaps none of `taken`; else the one above.
Rect place_label(float anchor_x, float anchor_y, float w, float h, float width, float height, float margin,
                 const std::vector<Rect>& taken);

// Whether two rects overlap.
bool overlaps(const Rect& a, const Rect& b);

// The HUD's rects that a label must not cover: every shown image, and text with words,
// smaller than half the screen (panels that cover it take the pointer from the view anyway).
void hud_rects(const std::vector<UiItem>& items, float width, float height, std::vector<Rect>& out);

}  // namespace fd::frontend
