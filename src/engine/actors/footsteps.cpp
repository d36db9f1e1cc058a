/*
 * Plays a step sound each time a walker has covered a stride, picked by the ground under it.
 * Enabled GroundArea components keep their boxes in one shared list, which GroundArea::at
 * searches. Footsteps adds up distance from the walker's speed and asks for the ground only when a
 * step falls due.
 */
#include "engine/actors/footsteps.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/character.h"
#include "engine/core/engine_state.h"
#include "engine/render/mesh.h"

namespace fd {
namespace {

struct Area {
    Ref<GroundArea> owner;
    Bounds box;
    Ground kind;
};
std::vector<Area>& areas() { return Engine::held<std::vector<Area>>(Layer::Actors); }

}  // namespace

void GroundArea::on_enable() {
    Vec3 s = size;
    if (s.x == 0 && s.z == 0)
        if (auto* mesh = get_component<MeshFilter>()) s = mesh->size();
    Vec3 k = transform().lossy_scale();
    Vec3 half{std::fabs(s.x * k.x) * 0.5f, std::fabs(s.y * k.y) * 0.5f, std::fabs(s.z * k.z) * 0.5f};
    Vec3 c = transform().position();
    // Turned a quarter, the box's sides swap.
    Vec3 along = transform().rotation() * Vec3{1, 0, 0};
    // The box stays aligned to the world axes, so a 4 by 2 area turned 90 degrees is stored as 2
    // by 4. Angles between quarters are not followed.
    if (std::fabs(along.z) > std::fabs(along.x)) std::swap(half.x, half.z);
    box_ = Bounds::none();
    box_.add(c - half);
    box_.add(c + half);
    ComponentId me = id();
    // Removes this area's earlier entry before adding the new one, so enabling again cannot list
    // it twice, and drops entries whose owner is gone.
    std::erase_if(areas(), [&](const Area& a) { return a.owner.id() == me || !a.owner; });
    areas().push_back({Ref<GroundArea>(this), box_, kind});
}

void GroundArea::on_disable() {
    ComponentId me = id();
    std::erase_if(areas(), [&](const Area& a) { return a.owner.id() == me || !a.owner; });
}

Ground GroundArea::at(Vec3 feet, Ground fallback) {
    float best = 0;
    Ground kind = fallback;
    for (const Area& a : areas()) {
        const Bounds& b = a.box;
        if (feet.x < b.min.x || feet.x > b.max.x || feet.z < b.min.z || feet.z > b.max.z) continue;
        if (feet.y < b.min.y - 0.5f || feet.y > b.max.y + 0.6f) continue;
        float area = (b.max.x - b.min.x) * (b.max.z - b.min.z);
        // A best of 0 means nothing found yet. Between equal areas the one listed first stays.
        if (best == 0 || area < best) {
            best = area;
            kind = a.kind;
        }
    }
    return kind;
}

void GroundArea::bind(Bind<GroundArea>& b) {
    b.field("kind", &GroundArea::kind, {{"wood", 0}, {"tiles", 1}, {"grass", 2}, {"pavement", 3}})
        .field("size", &GroundArea::size);
}
FD_REGISTER(GroundArea);

void Footsteps::awake() {
    walker_ = Ref<CharacterMovement>(get_component<CharacterMovement>());
    source_ = Ref<AudioSource>(get_component<AudioSource>());
}

void Footsteps::update() {
    CharacterMovement* walker = walker_.get();
    AudioSource* source = source_.get();
    if (!walker || !source || !walker->is_active_and_enabled()) return;
    const float speed = walker->speed();
    if (!walker->grounded() || speed < 0.3f) {
        // A walk begins with a step soon after the first move.
        travelled_ = std::max(travelled_, stride * 0.6f);
        return;
    }
    // 0 at walking speed or below, 1 at sprint speed; the 0.1 floor avoids dividing by zero when
    // the two speeds match.
    const float run = std::clamp((speed - walker->walk_speed) / std::max(0.1f, walker->sprint_speed - walker->walk_speed),
                                 0.0f, 1.0f);
    const float length = stride + (sprint_stride - stride) * run;
    travelled_ += speed * Time::delta_time();
    if (travelled_ < length) return;
    // Keeps the overshoot so the rhythm does not drift: 0.80 m against a 0.75 m stride leaves 0.05
    // m for the next step.
    travelled_ -= length;
    last_ = GroundArea::at(transform().position(), fallback);
    // The order must match the values of Ground, which index this array.
    const std::vector<AssetPtr<AudioClip>>* kinds[] = {&wood, &tiles, &grass, &pavement};
    const auto& clips = *kinds[int(last_)];
    // Without clips the stride is still used up and last_ updated, but steps_ does not count it.
    if (clips.empty()) return;
    // A fixed walk through the variants that never repeats one twice running.
    draw_ = draw_ * 1103515245u + 12345u;
    size_t pick = (draw_ >> 16) % clips.size();
    ++steps_;
    // Four loudness levels from 0.9 to 1 vary the steps; at the default volume a walking step
    // plays between 0.576 and 0.64.
    source->play_one_shot(clips[pick], volume * (0.8f + 0.4f * run) * (0.9f + 0.1f * float((draw_ >> 8) & 3) / 3));
}

void Footsteps::bind(Bind<Footsteps>& b) {
    b.field("wood", &Footsteps::wood)
        .field("tiles", &Footsteps::tiles)
        .field("grass", &Footsteps::grass)
        .field("pavement", &Footsteps::pavement)
        .field("fallback", &Footsteps::fallback, {{"wood", 0}, {"tiles", 1}, {"grass", 2}, {"pavement", 3}})
        .field("stride", &Footsteps::stride)
        .field("sprintStride", &Footsteps::sprint_stride)
        .field("volume", &Footsteps::volume);
}
FD_REGISTER(Footsteps);

}  // namespace fd
