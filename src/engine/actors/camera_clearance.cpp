// The follow camera's room: sphere sweeps from the pivot, straight back or from a shoulder.
#include "engine/actors/camera_clearance.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/render/mesh.h"

namespace fd {

float free_run(Vec3 from, Vec3 dir, float length, float radius, const GameObject* self) {
    if (length <= 0) return 0;
    SweepHit hit;
    if (!Physics::sweep_sphere(from, from + dir * length, radius, self, hit, Physics::Solids)) return length;
    return std::max(0.0f, length * hit.fraction);
}

CameraRoom find_camera_room(const CameraClearance& c, Vec3 pivot, Vec3 back, Vec3 right, float distance,
                            const GameObject* self) {
    CameraRoom best{0, free_run(pivot, back, distance, c.radius, self)};
    if (best.reach >= std::min(distance, c.close)) return best;
    // Too tight behind the head: whichever shoulder leaves the more room.
    for (float sign : {1.0f, -1.0f}) {
        float aside = free_run(pivot, right * sign, c.shoulder, c.radius, self);
        if (aside < c.shoulder * 0.6f) continue;  // a wall at that shoulder
        CameraRoom r{aside * sign, free_run(pivot + right * (aside * sign), back, distance, c.radius, self)};
        if (r.reach > best.reach + 0.05f) best = r;
    }
    return best;
}

void FigureFade::set(GameObject* figure, bool hide) {
    GameObject* was = figure_.get();
    if (was != figure || !hide) {
        // Shown again: only what was hidden here, where it still is.
        for (ComponentId id : hidden_)
            if (Component* c = world().component(id)) c->set_enabled(true);
        hidden_.clear();
        figure_ = GameObjectRef{};
    }
    if (!hide || !figure || !hidden_.empty()) return;
    figure_ = figure;
    auto walk = [&](auto& self, GameObject& obj) -> void {
        for (const auto& cp : obj.components())
            if (auto* r = dynamic_cast<MeshRenderer*>(cp.get()); r && r->enabled()) {
                r->set_enabled(false);
                hidden_.push_back(r->id());
            }
        for (ObjectId id : obj.children())
            if (GameObject* child = world().object(id)) self(self, *child);
    };
    walk(walk, *figure);
}

}  // namespace fd
