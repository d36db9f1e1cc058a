// Animation set assets and the animator component.
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/args.h"
#include "engine/core/log.h"
#include "engine/core/object_path.h"
#include "engine/core/yaml_read.h"

namespace fd {

// Reads animation sets from YAML and plays them on the joints below an object. Loading gives up at
// the first error, so the animator can rely on rising key times and lengths above 0. Binding
// matches the set's tracks to joints and records their rest pose; it has to come before a clip is
// chosen or applied. An update then measures ground pace, chooses a clip, moves phase_ on and
// writes the joints, mixing from the pose held when the clip changed. bound_ tells which set the
// recorded joints belong to.
FD_REGISTER_ASSET(AnimationSet, "animation set");

namespace {

// Below kStillPace a figure stands; a frame's jump faster than kTeleportPace is a
// teleport (a start pose, a checkpoint), not a step. All in m/s.
constexpr float kStillPace = 0.15f;
// Used on both sides of kStillPace: a figure in a first clip without speed leaves it at 0.25 m/s,
// a moving one comes to rest below 0.05. It is also taken off the gap of the clip playing.
constexpr float kStickiness = 0.1f;
constexpr float kTeleportPace = 20.0f;
// Also the starting blend_time_ of a first set, which makes its blend 1 at once.
constexpr float kBlendSeconds = 0.2f;
constexpr float kPaceSmoothing = 10.0f;  // per second

// Reads one set file; the first error stops it with the file, line and column.
class SetReader {
public:
    // Both strings are held by reference, so they have to outlive the reader.
    SetReader(const std::string& file, std::string& error) : file_(file), error_(error) {}

    // Returns false so that a caller can set the message and leave in one return statement.
    bool fail(const YAML::Node& n, const std::string& what) {
        error_ = yaml_where(file_, n) + what;
        return false;
    }

    bool number(const YAML::Node& n, float& out) {
        return (n.IsScalar() && read_float(n.Scalar(), out)) || fail(n, "expected a number");
    }

    bool vec3(const YAML::Node& n, Vec3& out) {
        if (!n.IsSequence() || n.size() != 3) return fail(n, "expected [x, y, z]");
        return number(n[0], out.x) && number(n[1], out.y) && number(n[2], out.z);
    }

    // Either one value held all clip long or { time: value, ... } within the clip.
    bool keys(const YAML::Node& n, float length, std::vector<float>& times, std::vector<Vec3>& values) {
        // One value becomes a single key at time 0, and sample then returns it whatever the time.
        if (n.IsSequence()) {
            Vec3 v;
            if (!vec3(n, v)) return false;
            times.push_back(0);
            values.push_back(v);
            return true;
        }
        if (!n.IsMap() || n.size() == 0) return fail(n, "expected [x, y, z] or keys { time: [x, y, z], ... }");
        for (auto it = n.begin(); it != n.end(); ++it) {
            float t = 0;
            Vec3 v;
            if (!number(it->first, t) || !vec3(it->second, v)) return false;
            if (t < 0 || t > length)
                return fail(it->first, "key time " + it->first.Scalar() + " is outside the clip (0 to its length)");
            // Equal times are refused too: sample divides by the distance between neighbouring
            // keys, which therefore stays above 0.
            if (!times.empty() && t <= times.back())
                return fail(it->first, "key times must rise: " + it->first.Scalar() + " comes after a later one");
            times.push_back(t);
            values.push_back(v);
        }
        return true;
    }

    bool track(const std::string& joint, const YAML::Node& n, float length, JointTrack& out) {
        out.joint = joint;
        if (!n.IsMap()) return fail(n, "expected { rotation: ..., position: ... } for joint \"" + joint + "\"");
        for (auto it = n.begin(); it != n.end(); ++it) {
            const std::string key = it->first.Scalar();
            YAML::Node v = it->second;
            if (key == "rotation") {
                std::vector<Vec3> euler;
                if (!keys(v, length, out.rotation_times, euler)) return false;
                // The angles become quaternions once, at loading, so sample can slerp them
                // directly.
                for (Vec3 e : euler) out.rotations.push_back(Quat::euler(e));
            } else if (key == "position") {
                if (!keys(v, length, out.position_times, out.positions)) return false;
            } else {
                return fail(it->first, "unknown key \"" + key + "\" in a joint (expected rotation, position)");
            }
        }
        return true;
    }

    // Fills `out` from a bare name or a mapping. Without a length key the default of 1 second
    // stays, and key times may then run from 0 to 1.
    bool clip(const YAML::Node& n, AnimationClip& out) {
        // A bare name keeps speed 0 and no tracks, so pace selects such a clip only when it is the
        // first in the set.
        if (n.IsScalar() && !n.Scalar().empty()) {
            out.name = n.Scalar();
            return true;
        }
        if (!n.IsMap()) return fail(n, "expected a clip name or a clip { name, speed, length, joints }");
        // The length comes first: key times are checked against it.
        if (YAML::Node len = n["length"]) {
            if (!number(len, out.length)) return false;
            // Zero is refused because the phase is wrapped by the length and divided by it when
            // moving clips change.
            if (out.length <= 0) return fail(len, "a clip's length is a number of seconds above 0");
        }
        for (auto it = n.begin(); it != n.end(); ++it) {
            const std::string key = it->first.Scalar();
            YAML::Node v = it->second;
            if (key == "name") {
                if (!v.IsScalar() || v.Scalar().empty()) return fail(v, "expected a clip name");
                out.name = v.Scalar();
            } else if (key == "length") {
                continue;
            } else if (key == "speed") {
                if (!number(v, out.speed)) return false;
                if (out.speed < 0) return fail(v, "a clip's speed is metres per second, 0 or more");
            } else if (key == "joints") {
                if (!v.IsMap()) return fail(v, "expected joints { path: { rotation: ..., position: ... } }");
                for (auto j = v.begin(); j != v.end(); ++j) {
                    if (!j->first.IsScalar() || j->first.Scalar().empty()) return fail(j->first, "expected a joint path");
                    JointTrack t;
                    if (!track(j->first.Scalar(), j->second, out.length, t)) return false;
                    out.tracks.push_back(std::move(t));
                }
            } else {
                return fail(it->first, "unknown key \"" + key + "\" in a clip (expected name, speed, length, joints)");
            }
        }
        if (out.name.empty()) return fail(n, "a clip needs a \"name\"");
        return true;
    }

private:
    const std::string& file_;
    std::string& error_;
};

// Needs at least one key and rising times; outside the keys the first or last value holds. Keys at
// 0, 0.5 and 1 with t = 0.75 stop at i = 2, so k = (0.75 - 0.5) / 0.5 = 0.5, half way between the
// second and third value.
template <class T, class Mix>
T sample(const std::vector<float>& times, const std::vector<T>& values, float t, Mix mix) {
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    size_t i = 1;
    while (times[i] < t) ++i;
    float k = (t - times[i - 1]) / (times[i] - times[i - 1]);
    return mix(values[i - 1], values[i], k);
}

Vec3 lerp(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

// The object at `path` ("Hips/LegL") below `from`; nullptr when a step names no child,
// or two.
GameObject* descendant(GameObject& from, std::string_view path) {
    PathMiss miss;
    // A null parent stands for the start of the path, so the first step is looked for among the
    // children of `from`.
    auto children = [&](const GameObject* parent, auto&& visit) {
        for (ObjectId c : (parent ? *parent : from).children())
            if (GameObject* o = world().object(c)) visit(o, o->name());
    };
    return walk_path<GameObject>(path, children, miss);
}

}  // namespace

std::shared_ptr<AnimationSet> AnimationSet::load(const std::string& file, std::string& error) {
    auto doc = read_yaml_file(file, error);
    if (!doc) return nullptr;
    const YAML::Node& root = *doc;
    if (!root.IsMap()) {
        error = file + ": an animation set is a mapping { name: ..., clips: [...] }";
        return nullptr;
    }
    SetReader read(file, error);
    auto set = std::make_shared<AnimationSet>();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it->first.Scalar();
        YAML::Node v = it->second;  // a copy: the iterator yields a temporary pair
        if (key == "name" && v.IsScalar() && !v.Scalar().empty()) {
            set->name = v.Scalar();
        } else if (key == "clips" && v.IsSequence()) {
            for (const YAML::Node& c : v) {
                AnimationClip clip;
                if (!read.clip(c, clip)) return nullptr;
                // Names have to be unique: find returns the first match, so a second clip of that
                // name could not be picked as a pose.
                if (set->find(clip.name) >= 0) {
                    read.fail(c, "a second clip named \"" + clip.name + "\"");
                    return nullptr;
                }
                set->clips.push_back(std::move(clip));
            }
        } else if (key == "name" || key == "clips") {
            // Gets here only when a known key has a value of the wrong kind, as the branches above
            // took the good ones.
            read.fail(v, key == "name" ? "expected a name" : "expected a list of clip names or clips");
            return nullptr;
        } else {
            read.fail(it->first, "unknown key \"" + key + "\" in an animation set (expected name, clips)");
            return nullptr;
        }
    }
    if (set->name.empty()) {
        error = file + ": an animation set needs a \"name\"";
        return nullptr;
    }
    // One clip at least is required, because choose_clip falls back on index 0.
    if (set->clips.empty()) {
        error = file + ": animation set \"" + set->name + "\" has no clips";
        return nullptr;
    }
    return set;
}

int AnimationSet::find(std::string_view clip) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) return static_cast<int>(i);
    return -1;
}

// ---- the animator -----------------------------------------------------------------------

void Animator::set_controller(AssetPtr<AnimationSet> set) {
    // The new set is bound at once, not at the next update. With a null set, bind_joints just puts
    // the old joints back at rest.
    controller = std::move(set);
    started_at_ = world().time().time;
    bind_joints();
}

// When the set is already bound, its joints and phase stay and only the pose's index is looked up
// again; otherwise the whole set is bound, which resolves the pose too.
void Animator::set_pose(const std::string& name) {
    pose = name;
    if (bound_ && bound_ == controller.get()) resolve_pose();  // blends there from the next frame
    else bind_joints();
}

void Animator::resolve_pose() {
    // -1 stands for no pose, both for an empty name and for one the set lacks; choose_clip then
    // goes by pace. Callers make sure that a controller is there.
    pose_clip_ = pose.empty() ? -1 : controller->find(pose);
    if (!pose.empty() && pose_clip_ < 0)
        Log::engine(LogLevel::Error, "Animator on " + game_object().path() + ": \"" + controller->name +
                                         "\" has no pose \"" + pose + "\"; the figure follows its pace");
}

const std::string& Animator::current_clip() const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (!controller || controller->clips.empty()) return none;
    // Before the first frame, or after a switch not yet bound, the set starts at its first clip.
    if (bound_ != controller.get()) return controller->clips.front().name;
    return controller->clips[static_cast<size_t>(clip_)].name;
}

// started_at_ is a double, so the subtraction keeps its precision and only the difference is
// narrowed.
float Animator::state_time() const { return float(world().time().time - started_at_); }

void Animator::on_enable() {
    started_at_ = world().time().time;
    // Forgets the last position, so a move made while disabled is not measured as a step in the
    // next update.
    has_last_ = false;
}

void Animator::start() { bind_joints(); }

// The rest values have to be written before joints_ is cleared, as they are kept nowhere else.
// Joints whose object is gone are skipped.
void Animator::unbind_joints() {
    for (const Joint& j : joints_)
        if (GameObject* o = world().object(j.object)) {
            o->transform().local_position = j.rest_position;
            o->transform().local_rotation = j.rest_rotation;
        }
    joints_.clear();
    track_joint_.clear();
    bound_ = nullptr;
}

// Joints are found once per set (and pose), never per frame; a joint the figure lacks
// is said once and left out.
void Animator::bind_joints() {
    // What the figure shows now, so a new set blends from it rather than from rest.
    std::vector<Joint> shown = joints_;
    for (Joint& j : shown)
        if (GameObject* o = world().object(j.object)) {
            j.from_position = o->transform().local_position;
            j.from_rotation = o->transform().local_rotation;
        }
    // The joints must be back at rest before the loop below runs: it records their local transform
    // as the rest pose, and would otherwise take a half-played pose for it.
    unbind_joints();
    const AnimationSet* set = controller.get();
    if (!set || set->clips.empty()) return;
    GameObject& me = game_object();
    bound_ = set;
    animates_ = false;
    std::string missing;  // said once for the whole set: a figure without the rig lacks them all
    auto lacks = [&](const std::string& path) {
        // The search includes the quotes, so "Hips" is not taken as already listed when only
        // "Hips/LegL" is.
        if (missing.find("\"" + path + "\"") == std::string::npos) missing += (missing.empty() ? "\"" : ", \"") + path + "\"";
    };
    for (const AnimationClip& clip : set->clips) {
        animates_ |= !clip.tracks.empty();
        std::vector<int>& tracks = track_joint_.emplace_back();
        for (const JointTrack& t : clip.tracks) {
            GameObject* o = descendant(me, t.joint);
            int index = -1;
            if (!o) lacks(t.joint);
            // Clips that move the same joint share one entry, so its rest pose is recorded once
            // and their tracks hold the same index.
            for (size_t i = 0; o && i < joints_.size(); ++i)
                if (joints_[i].object == o->id()) index = static_cast<int>(i);
            if (o && index < 0) {
                const Transform& tr = o->transform();
                joints_.push_back({o->id(), tr.local_position, tr.local_position, tr.local_rotation, tr.local_rotation});
                index = static_cast<int>(joints_.size() - 1);
            }
            // A missing joint still adds its -1, because apply walks this list and clip.tracks by
            // the same index.
            tracks.push_back(index);
        }
    }
    if (!missing.empty())
        Log::engine(LogLevel::Error, "Animator on " + me.path() + ": \"" + set->name + "\" moves " + missing +
                                         ", not found below it; those parts stay still");
    resolve_pose();
    // With no clip current, enter_clip does not return early and the phase starts at 0.
    clip_ = -1;
    enter_clip(choose_clip());
    // enter_clip has just taken the rest pose as the start of the blend; joints that the former
    // set moved as well start from what was shown.
    for (Joint& j : joints_)
        for (const Joint& before : shown)
            if (before.object == j.object) j.from_position = before.from_position, j.from_rotation = before.from_rotation;
    // The first set shows at once; a later one blends in.
    blend_time_ = shown.empty() ? kBlendSeconds : 0;
    apply(std::min(1.0f, blend_time_ / kBlendSeconds));
}

// The clip playing keeps a head start of kStickiness, so a pace that hovers at a
// threshold (sliding along a wall, a stick held half way) does not flicker between two.
int Animator::choose_clip() const {
    if (pose_clip_ >= 0) return pose_clip_;
    const auto& clips = controller->clips;
    const bool moving = clip_ >= 0 && clips[size_t(clip_)].speed > 0;
    if (pace_ < kStillPace + (moving ? -kStickiness : clip_ == 0 ? kStickiness : 0)) return 0;
    int best = 0;
    float best_gap = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        // A clip without a speed, such as a held pose, has no pace to be compared with.
        if (clips[i].speed <= 0) continue;
        // With a walk clip at 2 m/s and a run clip at 5, the middle is 3.5: a walking figure
        // starts to run above 3.55, a running one goes back to walking below 3.45.
        float gap = std::fabs(clips[i].speed - pace_) - (int(i) == clip_ ? kStickiness : 0);
        if (best == 0 || gap < best_gap) best = static_cast<int>(i), best_gap = gap;
    }
    return best;
}

void Animator::enter_clip(int clip) {
    // update calls this every frame; leaving here lets phase and blend run on while the clip stays
    // the same.
    if (clip == clip_) return;
    // The blend starts from the joints as they stand, even in the middle of an earlier blend, so a
    // quick second change does not jump.
    for (Joint& j : joints_)
        if (GameObject* o = world().object(j.object)) {
            j.from_position = o->transform().local_position;
            j.from_rotation = o->transform().local_rotation;
        }
    // Moving clips keep their place in the stride, so walk to run does not restart the step.
    const auto& clips = controller->clips;
    bool both_move = clip_ >= 0 && clips[size_t(clip_)].speed > 0 && clips[size_t(clip)].speed > 0;
    // Keeps the same share of the loop: 0.5 s into a clip of length 1 becomes 0.3 s in a clip of
    // length 0.6.
    phase_ = both_move ? phase_ / clips[size_t(clip_)].length * clips[size_t(clip)].length : 0;
    clip_ = clip;
    blend_time_ = 0;
}

// Writes the current clip's pose at phase_, mixed with the pose held at the change
// by `blend` (1: the clip alone); joints the clip leaves out go back to rest.
void Animator::apply(float blend) {
    const AnimationClip& clip = controller->clips[static_cast<size_t>(clip_)];
    const std::vector<int>& tracks = track_joint_[static_cast<size_t>(clip_)];
    float t = std::fmod(phase_, clip.length);
    // First every joint goes towards rest, then the tracks below overwrite what they move. A track
    // with only rotations thus leaves its joint's position at rest.
    for (Joint& j : joints_) {
        if (GameObject* o = world().object(j.object)) {
            o->transform().local_position = blend >= 1 ? j.rest_position : lerp(j.from_position, j.rest_position, blend);
            o->transform().local_rotation =
                blend >= 1 ? j.rest_rotation : Quat::slerp(j.from_rotation, j.rest_rotation, blend);
        }
    }
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        if (tracks[i] < 0) continue;
        Joint& j = joints_[static_cast<size_t>(tracks[i])];
        GameObject* o = world().object(j.object);
        if (!o) continue;
        const JointTrack& tr = clip.tracks[i];
        Transform& to = o->transform();
        if (!tr.rotations.empty()) {
            Quat r = sample(tr.rotation_times, tr.rotations, t, Quat::slerp);
            // Mixes from the stored rotation, not the joint's present one, which the loop above
            // has already moved towards rest.
            to.local_rotation = blend >= 1 ? r : Quat::slerp(j.from_rotation, r, blend);
        }
        if (!tr.positions.empty()) {
            Vec3 p = sample(tr.position_times, tr.positions, t, lerp);
            to.local_position = blend >= 1 ? p : lerp(j.from_position, p, blend);
        }
    }
}

void Animator::update() {
    if (!bound_ || bound_ != controller.get()) {
        if (controller) bind_joints();
        if (!bound_) return;
    }
    float dt = Time::delta_time();
    Vec3 at = transform().position();
    // Without elapsed time there is no pace to measure and the division would be by zero; the
    // position is still recorded below.
    if (dt > 0) {
        Vec3 d = at - last_position_;
        // Height is left out, so falling or being lifted does not count as pace.
        float step = has_last_ ? std::sqrt(d.x * d.x + d.z * d.z) / dt : 0;
        // A teleport keeps the former pace, so one jump does not set off a faster clip.
        if (step > kTeleportPace) step = pace_;
        pace_ += (step - pace_) * std::min(1.0f, dt * kPaceSmoothing);
        // Smoothing only comes nearer to 0, so a tiny remainder is cut off.
        if (pace_ < 1e-3f) pace_ = 0;
    }
    last_position_ = at;
    has_last_ = true;
    enter_clip(choose_clip());
    if (!animates_) return;  // a set of plain clip names (faders, pulses)

    const AnimationClip& clip = controller->clips[static_cast<size_t>(clip_)];
    // At a pace of 3 m/s a clip drawn for 2 runs at 1.5. A named pose runs at 1 whatever the pace.
    rate_ = clip.speed > 0 && pose_clip_ < 0 ? pace_ / clip.speed : 1;
    phase_ = std::fmod(phase_ + dt * rate_, clip.length);
    blend_time_ += dt;
    apply(std::min(1.0f, blend_time_ / kBlendSeconds));
}

void Animator::bind(Bind<Animator>& b) {
    b.field("controller", &Animator::controller)
        .field("pose", &Animator::pose)
        .op("set_pose", &Animator::set_pose)
        .op("clear_pose", &Animator::clear_pose);
}
FD_REGISTER(Animator);

}  // namespace fd
