// UI layout: rect transforms on fitted canvases, canvas-group alpha, fader opacity,
// and pointer hit-testing.
#include "app/frontend/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/animation/animator.h"
#include "engine/render/particles.h"
#include "engine/ui/canvas_group.h"
#include "engine/core/engine.h"
#include "engine/ui/onscreen_control.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

namespace fd::frontend {

namespace {

// A node's rect in canvas units (origin at the canvas centre, y up) and the scale
// its children inherit.
struct Frame {
    Vec2 centre, size, scale{1, 1};
};

// Holds what stays fixed while one canvas is walked; what changes from node to node travels as
// arguments of visit, so siblings never see each other's values. Handlers are indices into `out`,
// so during a walk it may only be appended to.
struct Walk {
    float window_w, window_h;
    CanvasFit fit;
    std::vector<UiItem>* out;
};

// Canvas y runs up and window y down, so the top edge comes from centre.y plus half the height. In
// a 1280x720 window at scale 1, a 100x50 frame centred on the origin lands at x 590, y 335.
Rect to_window(const Walk& w, const Frame& f) {
    float s = w.fit.scale;
    return {w.window_w * 0.5f + (f.centre.x - f.size.x * 0.5f) * s,
            w.window_h * 0.5f - (f.centre.y + f.size.y * 0.5f) * s, f.size.x * s, f.size.y * s};
}

// Appends the object before its children, which gives drawing order and lets children refer to an
// item already in the list. An inactive object drops its whole subtree.
void visit(Walk& w, GameObject& obj, const Frame& parent, float alpha, int handler, bool is_root, theme::Tone ink) {
    if (!obj.active_self()) return;
    // An object without a RectTransform, and the canvas root, keep the rect they were given.
    Frame f = parent;
    Vec3 ls = obj.transform().local_scale;
    UiItem item;
    item.obj = &obj;
    for (const auto& cp : obj.components()) {
        Component* c = cp.get();
        // Exact type comparison: a class derived from one of these is not matched.
        const std::type_info& t = typeid(*c);
        if (t == typeid(RectTransform) && !is_root) {
            auto* rt = static_cast<RectTransform*>(c);
            Vec2 pmin{parent.centre.x - parent.size.x * 0.5f, parent.centre.y - parent.size.y * 0.5f};
            // The anchor is a fraction of the parent's size from its lower-left corner. In a
            // 1280x720 parent centred on 0 with scale 1, anchor (1, 0) and position (-100, 50)
            // give the centre (540, -310).
            f.centre = {pmin.x + rt->anchor.x * parent.size.x + rt->position.x * parent.scale.x,
                        pmin.y + rt->anchor.y * parent.size.y + rt->position.y * parent.scale.y};
            f.size = {rt->size.x * parent.scale.x * ls.x, rt->size.y * parent.scale.y * ls.y};
        } else if (t == typeid(CanvasGroup)) {
            // Factors multiply down the tree: a group at 0.5 inside another at 0.5 leaves 0.25.
            alpha *= std::clamp(static_cast<CanvasGroup*>(c)->alpha, 0.0f, 1.0f);
        } else if (t == typeid(Image) && c->enabled()) {
            item.image = static_cast<Image*>(c);
        } else if (t == typeid(Text) && c->enabled()) {
            item.text = static_cast<Text*>(c);
        } else if (t == typeid(Button) && c->enabled()) {
            item.button = static_cast<Button*>(c);
        } else if (t == typeid(Slider) && c->enabled()) {
            item.slider = static_cast<Slider*>(c);
        } else if (t == typeid(Icon) && c->enabled()) {
            item.icon = static_cast<Icon*>(c);
        } else if (t == typeid(ParticleSystem) && c->enabled()) {
            item.particles = static_cast<ParticleSystem*>(c);
        } else if (t == typeid(OnScreenControl) && c->enabled()) {
            item.control = static_cast<OnScreenControl*>(c);
        } else if (t == typeid(OnScreenStick) && c->enabled()) {
            item.stick = static_cast<OnScreenStick*>(c);
        } else if (t == typeid(Animator) && c->enabled()) {
            alpha *= fader_opacity(*static_cast<Animator*>(c));
        }
    }
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    // Decided after the loop, so the order of the components does not matter.
    if (item.image && item.image->tone != theme::Tone::Plain) ink = item.image->tone;
    item.ink = ink;
    item.rect = to_window(w, f);
    item.alpha = alpha;
    // The smaller axis keeps text within both, and the absolute value keeps mirrored objects
    // positive.
    item.scale = w.fit.scale * std::min(std::fabs(f.scale.x), std::fabs(f.scale.y));
    int index = static_cast<int>(w.out->size());
    // `index` is the place this item is about to take, so a control is its own handler. A slider
    // that is not interactable leaves the handler from above in force.
    if (item.button || (item.slider && item.slider->interactable) || item.control || item.stick) handler = index;
    item.handler = handler;
    w.out->push_back(item);
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) visit(w, *child, f, alpha, handler, false, ink);
}

// Root canvases: objects with a Canvas that no ancestor canvas contains.
void find_canvases(GameObject& obj, std::vector<std::pair<Canvas*, GameObject*>>& out) {
    if (!obj.active_self()) return;
    if (auto* c = obj.get_component<Canvas>(); c && c->enabled()) {
        out.push_back({c, &obj});
        // A canvas nested below this one is walked by visit as an ordinary object, so listing it
        // too would draw it twice.
        return;
    }
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) find_canvases(*child, out);
}

}  // namespace

CanvasFit fit_canvas(Vec2 reference, float window_w, float window_h) {
    CanvasFit fit;
    // Each axis falls back on its own when the reference is zero or negative.
    float rw = reference.x > 0 ? reference.x : 1280, rh = reference.y > 0 ? reference.y : 720;
    // The smaller ratio keeps the whole reference visible: 1280x720 in a 1600x720 window gives
    // scale 1 and a 1600x720 canvas. The floor keeps the divisions below finite for an empty
    // window.
    fit.scale = std::max(1e-3f, std::min(window_w / rw, window_h / rh));
    fit.width = window_w / fit.scale;
    fit.height = window_h / fit.scale;
    return fit;
}

float fader_opacity(const Animator& a) {
    if (!a.controller) return 1;
    const std::string& clip = a.current_clip();
    // Clamping holds the end state once the fade time has passed; 0.125 s into "fade_out" k is
    // 0.25 and the opacity 0.75.
    float k = std::clamp(a.state_time() / kFadeSeconds, 0.0f, 1.0f);
    if (clip == "fade_out") return 1 - k;
    if (clip == "fade_in") return k;
    return 1;
}

void collect_ui(float window_w, float window_h, std::vector<UiItem>& out) {
    out.clear();
    static std::vector<std::pair<Canvas*, GameObject*>> canvases;
    canvases.clear();
    World& w = world();
    for (int scene : {w.scenes().active_scene(), Scenes::kPersistent}) {
        if (scene < 0) continue;
        for (GameObject* root : w.roots(scene)) find_canvases(*root, canvases);
        // When the active scene is the persistent one, this stops its canvases being collected
        // twice.
        if (scene == Scenes::kPersistent) break;
    }
    // Stability matters: on equal sort_order the active scene's canvases stay before, and so
    // beneath, the persistent ones.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.first->sort_order < b.first->sort_order; });
    for (auto& [canvas, obj] : canvases) {
        if (!obj->active_in_hierarchy()) continue;
        Walk walk{window_w, window_h, fit_canvas(canvas->reference_size, window_w, window_h), &out};
        Frame root;
        root.size = {walk.fit.width, walk.fit.height};
        visit(walk, *obj, root, 1.0f, -1, true, theme::Tone::Plain);
    }
}

int pointer_target(const std::vector<UiItem>& items, float x, float y) {
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        const UiItem& it = items[i];
        if (!it.rect.contains(x, y)) continue;
        bool visible = it.alpha > 0.01f && ((it.image && it.image->color.a > 0.01f) ||
                                            (it.text && !it.text->text.empty() && it.text->color.a > 0.01f) ||
                                            (it.icon && it.icon->glyph != theme::Glyph::None));
        // Controls catch the pointer even when fully transparent, while plain graphics must be
        // visible.
        bool catches = visible || it.button || it.slider || it.control || it.stick;
        if (catches) return it.handler;
    }
    return -1;
}

Vec2 stick_walk(const Rect& r, float dead_zone, float x, float y) {
    float radius = std::min(r.w, r.h) * 0.5f;
    if (radius <= 0) return {0, 0};
    float dx = (x - r.cx()) / radius, dy = (r.cy() - y) / radius;
    float len = std::sqrt(dx * dx + dy * dy);
    // The upper limit keeps the divisor 1 - dz at 0.1 or more.
    float dz = std::clamp(dead_zone, 0.0f, 0.9f);
    // Also catches the exact centre with no dead zone, where dividing by len would fail.
    if (len <= dz) return {0, 0};
    // With a radius of 100 and a dead zone of 0.2, a pointer 60 pixels right of centre gives (0.6
    // - 0.2) / 0.8 = 0.5.
    float amount = std::min(1.0f, (len - dz) / (1 - dz));
    return {dx / len * amount, dy / len * amount};
}

float slider_value_at(const UiItem& item, float x) {
    const Slider* s = item.slider;
    // A rect without width leaves the slider's value as it is.
    if (!s || item.rect.w <= 0) return s ? s->value() : 0;
    // A drag past either end stays at that limit. For a range of 0 to 10 over x 100 to 300, x 150
    // gives k 0.25 and the value 2.5.
    float k = std::clamp((x - item.rect.x) / item.rect.w, 0.0f, 1.0f);
    return s->min_value + k * (s->max_value - s->min_value);
}

}  // namespace fd::frontend
