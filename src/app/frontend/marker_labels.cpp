// Marker label placement: candidates round the anchor, the first that is free wins.
#include "app/frontend/marker_labels.h"

#include <algorithm>

#include "engine/ui/ui.h"

namespace fd::frontend {

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect place_label(float ax, float ay, float w, float h, float width, float height, float margin,
                 const std::vector<Rect>& taken) {
    // Each place is first pushed inside the screen, so that a pin by the edge keeps its label beside it.
    auto inside = [&](Rect r) {
        r.x = std::clamp(r.x, margin, std::max(margin, width - margin - r.w));
        r.y = std::clamp(r.y, margin, std::max(margin, height - margin - r.h));
        return r;
    };
    auto free = [&](const Rect& r) {
        return std::none_of(taken.begin(), taken.end(), [&](const Rect& t) { return overlaps(r, t); });
    };
    const float gap = h * 0.3f;
    for (float far : {0.0f, 1.2f, 2.4f}) {
        const float d = gap + far * h;
        const Rect tries[] = {
            {ax - w * 0.5f, ay - h - d, w, h},  // above
            {ax - w * 0.5f, ay + d, w, h},      // below
            {ax + d, ay - h * 0.5f, w, h},      // right
            {ax - w - d, ay - h * 0.5f, w, h},  // left
        };
        for (const Rect& t : tries)
            if (const Rect r = inside(t); free(r)) return r;
    }
    return inside({ax - w * 0.5f, ay - h - gap, w, h});
}

void hud_rects(const std::vector<UiItem>& items, float width, float height, std::vector<Rect>& out) {
    out.clear();
    for (const UiItem& it : items) {
        if (it.alpha <= 0.05f || it.rect.w <= 0 || it.rect.h <= 0) continue;
        if (it.rect.w * it.rect.h > width * height * 0.25f) continue;
        const bool words = it.text && !it.text->text.empty();
        if (!it.image && !words && !it.slider) continue;
        out.push_back(it.rect);
    }
}

}  // namespace fd::frontend
