/*
 * Picks the object that should glow and works out how strongly it glows at a given moment. A named
 * object that draws something, itself or below it, is flashed directly; otherwise the active and
 * persistent scenes are searched for the nearest small drawn mesh. Flashing only stores a start
 * time, from which the brightness is computed whenever it is asked for.
 */
#include "engine/render/highlight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scenes.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"

namespace fd {

namespace {

const Mesh* drawn_mesh(const GameObject& o) {
    const MeshFilter* f = o.get_component<MeshFilter>();
    const MeshRenderer* r = o.get_component<MeshRenderer>();
    if (!f || !r || !f->enabled() || !r->enabled()) return nullptr;
    const std::shared_ptr<Mesh>& m = f->shared_mesh();
    return m && !m->vertices.empty() ? m.get() : nullptr;
}

bool draws(const GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    if (drawn_mesh(o)) return true;
    for (ObjectId id : o.children())
        if (const GameObject* c = world().object(id); c && draws(*c)) return true;
    return false;
}

struct Nearest {
    Vec3 at;
    const GameObject* besides;
    GameObject* best = nullptr;
    float distance = Highlight::kReach;
};

// Returning early prunes the whole subtree, so nothing under an inactive object or under `besides`
// can win.
void look(GameObject& o, Nearest& n) {
    if (!o.active_self() || &o == n.besides) return;
    if (const Mesh* m = drawn_mesh(o)) {
        const Mat4 model = o.transform().local_to_world();
        Bounds box = Bounds::none();
        const Bounds& b = m->bounds();
        // The bits of i pick each corner: 5 (binary 101) takes max x, min y, max z. All eight are
        // needed because a rotation can make any of them the extreme.
        for (int i = 0; i < 8; ++i)
            box.add(model.transform_point({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z}));
        const float d = (box.nearest(n.at) - n.at).length();
        // Too large a box rules out this object only; its children are still tried.
        if ((box.max - box.min).length() <= Highlight::kLargest && d < n.distance) {
            n.distance = d;
            n.best = &o;
        }
    }
    for (ObjectId id : o.children())
        if (GameObject* c = world().object(id)) look(*c, n);
}

}  // namespace

void Highlight::flash_named(GameObject& named, const GameObject* besides) {
    if (draws(named)) return flash(named);
    Nearest n{named.transform().position(), besides};
    World& w = world();
    for (int scene : {w.scenes().active_scene(), Scenes::kPersistent}) {
        if (scene < 0) continue;
        for (GameObject* root : w.roots(scene)) look(*root, n);
        // When the active scene is itself the persistent one, this avoids walking it twice.
        if (scene == Scenes::kPersistent) break;
    }
    if (n.best) flash(*n.best);
}

void Highlight::flash(GameObject& obj) {
    Highlight* h = obj.get_component<Highlight>();
    if (!h) h = obj.add_component<Highlight>();
    h->start_ = world().time().real_time;
}

float Highlight::amount() const {
    if (start_ < 0 || seconds <= 0) return 0;
    const double t = world().time().real_time - start_;
    // With the defaults, t = 0.35 of 0.7 seconds gives sin(pi/2) = 1, so the peak is 0.6.
    if (t < 0 || t >= seconds) return 0;
    return strength * float(std::sin(M_PI * t / seconds));
}

Color Highlight::lit(Color base, float amount) {
    const float k = std::clamp(amount, 0.0f, 1.0f) * 0.8f;
    // Warm enough to show on a white fridge too, where there is no brighter to go.
    constexpr Color warm{1.0f, 0.9f, 0.62f, 1};
    return {base.r + (warm.r - base.r) * k, base.g + (warm.g - base.g) * k, base.b + (warm.b - base.b) * k, base.a};
}

void Highlight::bind(Bind<Highlight>& b) { b.field("seconds", &Highlight::seconds).field("strength", &Highlight::strength); }
FD_REGISTER(Highlight);

}  // namespace fd
