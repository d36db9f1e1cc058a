// The follow camera's room: sphere sweeps from the pivot, straight back or from a shoulder.
#include "engine/actors/camera_clearance.h"

#include <algorithm>
#include <cmath>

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

float head_share_of_view(float distance, float radius, float fov_deg, float aspect) {
    if (distance <= radius) return 1;
    const float half = std::tan(fov_deg * 0.5f * 3.14159265f / 180.0f);
    const float r = std::tan(std::asin(radius / distance)) / half;  // in half-heights
    return std::min(1.0f, 3.14159265f * r * r / (4 * std::max(aspect, 1e-3f)));
}

float FigureFade::opacity_at(float distance, float gone, float full) {
    if (full <= gone) return distance > gone ? 1.0f : 0.0f;
    const float k = std::clamp((distance - gone) / (full - gone), 0.0f, 1.0f);
    return k * k * (3 - 2 * k);  // eased at both ends: no step as it starts or ends
}

void FigureFade::set(GameObject* figure, float opacity) {
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    GameObject* was = figure_.get();
    if (was != figure || opacity >= 1) {
        // Shown again: only what was faded here, where it still is.
        for (ComponentId id : faded_)
            if (auto* r = dynamic_cast<MeshRenderer*>(world().component(id))) r->opacity = 1;
        faded_.clear();
        figure_ = GameObjectRef{};
        opacity_ = 1;
    }
    if (opacity >= 1 || !figure) return;
    if (!figure_) {
        figure_ = figure;
        auto walk = [&](auto& self, GameObject& obj) -> void {
            for (const auto& cp : obj.components())
                if (auto* r = dynamic_cast<MeshRenderer*>(cp.get())) faded_.push_back(r->id());
            for (ObjectId id : obj.children())
                if (GameObject* child = world().object(id)) self(self, *child);
        };
        walk(walk, *figure);
    }
    if (opacity == opacity_) return;
    opacity_ = opacity;
    for (ComponentId id : faded_)
        if (auto* r = dynamic_cast<MeshRenderer*>(world().component(id))) r->opacity = opacity;
}

}  // namespace fd
