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
    // Close round the pin first, then ever further out: a pin over a panel (the gathering
    // list) gets its label beside the panel, not on it.
    for (int ring = 0; ring <= 10; ++ring) {
        const float d = gap + 1.2f * float(ring) * h;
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

void lay_out_markers(const std::vector<MarkerSpot>& spots, size_t main, float label_w, float label_h, float W,
                     float H, float s, const std::vector<Rect>& hud, std::vector<Rect>& taken, MarkerLayout& out) {
    out.pips.clear();
    out.pin_radius = 14 * s;
    out.arrow_length = 30 * s;
    out.pip_radius = 7 * s;
    taken = hud;
    if (main >= spots.size()) return;
    const MarkerSpot& m = spots[main];
    const float margin = 6 * s;
    float ax, ay;
    out.pin = m.on_screen;
    if (out.pin) {
        const float r = out.pin_radius, head_y = m.y - 2.2f * r;
        out.x = m.x;
        out.y = m.y;
        out.sign = {m.x - r, head_y - r, 2 * r, m.y - head_y + r};
        ax = m.x;
        ay = head_y - r;
    } else {
        // Under the task bar wherever the window's shape puts it: the HUD is laid out on
        // the reference rect, centred in the window.
        const float len = out.arrow_length;
        out.x = W * 0.5f;
        out.y = H * 0.5f - 190 * s;
        out.sign = {out.x - len, out.y - len, 2 * len, 2 * len};
        ax = out.x;
        ay = out.y + len;
    }
    taken.push_back(out.sign);
    out.label = place_label(ax, ay, label_w, label_h, W, H, margin, taken);
    taken.push_back(out.label);
    for (size_t i = 0; i < spots.size(); ++i) {
        const MarkerSpot& p = spots[i];
        if (i == main || !p.on_screen) continue;
        const float r = out.pip_radius + 1.5f * s;  // with its outline
        const Rect at{p.x - r, p.y - r, 2 * r, 2 * r};
        if (at.x < margin || at.y < margin || at.x + at.w > W - margin || at.y + at.h > H - margin) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const Rect& t) { return overlaps(at, t); })) continue;
        out.pips.push_back({p.x, p.y});
        taken.push_back(at);
    }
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
