// Footsteps: a walker's steps sound as it goes, one per stride at its pace, of the
// ground under it (the smallest GroundArea that holds its feet, else the default).
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fd {

enum class Ground { Wood = 0, Tiles = 1, Grass = 2, Pavement = 3 };

// A box of ground of one kind: its object's box primitive (scaled) unless a size is given,
// upright, level with the object. Read once, when enabled.
class GroundArea : public Component {
public:
    Ground kind = Ground::Wood;
    Vec3 size{};  // zero: the object's box primitive

    void on_enable() override;
    void on_disable() override;
    static void bind(Bind<GroundArea>& b);

    // The kind of ground at `feet`: the smallest enabled area around it (a little above
    // or below), else `fallback`.
    static Ground at(Vec3 feet, Ground fallback);

private:
    Bounds box_ = Bounds::none();
};

class CharacterMovement;

class Footsteps : public Component {
public:
    std::vector<AssetPtr<AudioClip>> wood, tiles, grass, pavement;  // one drawn at each step
    Ground fallback = Ground::Pavement;  // where no area says otherwise
    float stride = 0.75f;       // metres a step at walking pace
    float sprint_stride = 1.1f; // at full sprint
    float volume = 0.8f;        // at walking pace; a run is louder

    void awake() override;
    void update() override;
    static void bind(Bind<Footsteps>& b);

    int steps() const { return steps_; }  // taken so far (tests)
    Ground last_ground() const { return last_; }

private:
    Ref<CharacterMovement> walker_;
    Ref<AudioSource> source_;
    float travelled_ = 0;
    int steps_ = 0;
    uint32_t draw_ = 0;
    Ground last_ = Ground::Wood;
};

}  // namespace fd
