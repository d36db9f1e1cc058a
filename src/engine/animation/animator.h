// Animators and the animation sets (controllers) they play: named clips that turn and
// move the joints of a figure, picked by pace or by a pose the story names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"

namespace fd {

// One joint's motion in a clip: keys at ascending times within the clip's length; a
// single key holds the joint still. Values are the joint's local rotation (Euler
// degrees) and position, replacing its rest values; a joint a clip leaves out rests.
struct JointTrack {
    std::string joint;  // path from the animator's object: "Hips/LegL/Shin"
    std::vector<float> rotation_times, position_times;
    std::vector<Quat> rotations;
    std::vector<Vec3> positions;
};

struct AnimationClip {
    std::string name;
    float length = 1;   // seconds per loop at the clip's own pace
    float speed = 0;    // m/s the clip is drawn for; 0: not a moving clip
    std::vector<JointTrack> tracks;
};

// assets/animations/*.yaml:
//   name: family_walk
//   clips:
//     - idle                                   # a clip with no joints (faders, pulses)
//     - name: walk
//       speed: 2                               # the cycle plays at rate pace / speed
//       length: 1
//       joints:
//         Hips/LegL: { rotation: { 0: [-25, 0, 0], 0.5: [25, 0, 0], 1: [-25, 0, 0] } }
//         Hips: { position: [0, 0.5, 0] }      # one value: held for the whole clip
// The first clip is the state a set starts in, and the one played at rest.
class AnimationSet : public Asset {
public:
    std::string name;
    std::vector<AnimationClip> clips;

    // Index of the clip with this name; -1 when the set has none.
    int find(std::string_view clip) const;

    static std::shared_ptr<AnimationSet> load(const std::string& file, std::string& error);
};

// Plays an animation set on its object. Enabling and disabling the component is the
// animator's on/off switch (faders are stopped that way).
//
// Which clip plays: the pose the story named, when the set has it; otherwise, by the
// object's pace over the ground, the set's first clip when (nearly) still, else the
// moving clip whose speed is nearest the pace, its cycle running at pace / speed.
// A change of clip blends from the pose shown over a fifth of a second.
class Animator : public Component {
public:
    AssetPtr<AnimationSet> controller;
    // A clip to hold whatever the pace ("sit", "sleep", "use"); empty: follow the pace.
    std::string pose;

    // Gives the animator another set; it starts again from the set's first clip.
    void set_controller(AssetPtr<AnimationSet> set);
    // Names the pose to play (empty follows the pace again); a pose the set lacks is
    // logged and ignored.
    void set_pose(const std::string& name);
    void clear_pose() { set_pose(""); }

    // The clip playing now: the set's first at rest; empty without a set.
    const std::string& current_clip() const;
    // Scaled seconds since the set started or the animator was last enabled.
    float state_time() const;
    // Ground speed of the object in m/s, smoothed over a few frames.
    float pace() const { return pace_; }
    // How fast the current clip's cycle runs: 1 at the clip's own pace.
    float rate() const { return rate_; }

    void on_enable() override;
    void start() override;
    void update() override;
    static void bind(Bind<Animator>& b);

private:
    struct Joint {
        ObjectId object;
        Vec3 rest_position, from_position;
        Quat rest_rotation, from_rotation;
    };
    // Where each track of each clip writes: joints_[track_joint_[clip][track]], -1 unbound.
    void bind_joints();
    void unbind_joints();  // puts the joints back at rest
    void resolve_pose();
    int choose_clip() const;
    void enter_clip(int clip);
    void apply(float blend);

    std::vector<Joint> joints_;
    std::vector<std::vector<int>> track_joint_;
    const AnimationSet* bound_ = nullptr;
    int pose_clip_ = -1;
    int clip_ = 0;
    double started_at_ = 0;
    float phase_ = 0;      // seconds into the clip's loop, at its own pace
    float blend_time_ = 0; // seconds since the clip changed
    float pace_ = 0, rate_ = 1;
    Vec3 last_position_;
    bool has_last_ = false;
    bool animates_ = false;  // the set has clips with joints
};

}  // namespace fd
