// Cut-scene assets (read and checked whole) and the player that binds them to its scene.
#include "engine/animation/cutscene.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/input_file.h"
#include "engine/core/args.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object_path.h"
#include "engine/core/registry.h"
#include "engine/core/yaml_read.h"
#include "engine/physics/physics.h"
#include "engine/animation/tween.h"
#include "engine/ui/ui.h"

namespace fd {

// Reads cut-scene files into checked assets and plays them on scene objects. The reader turns the
// tracks into typed data with all cues in one list sorted by time, and stops at the first fault.
// Binding looks up the object paths; what it cannot find is logged and left out, and the rest
// still plays. Playing moves a clock, and evaluate applies activations, then transforms, then the
// cues due. Called code may stop or replace the cut-scene, so halt raises run_, and evaluate and
// its callers compare it before they go on.
FD_REGISTER_ASSET(Cutscene, "cut-scene");

namespace {

// Thrown inside the reader with the first fault; the loader turns it into `error`.
struct ParseError {
    // The whole message, with the file and, where known, line and column already in front.
    std::string text;
};

class Reader {
public:
    // The name is only put into messages and the asset's display; the reader opens no file by it.
    explicit Reader(std::string display) : display_(std::move(display)) {}

    // The parser counts lines and columns from 0, so 1 is added to both. When a child is missing,
    // callers pass its parent, which still has a place in the file.
    [[noreturn]] void fail(const YAML::Node& n, const std::string& msg) const {
        YAML::Mark m = n.Mark();
        if (m.is_null()) throw ParseError{display_ + ": " + msg};
        throw ParseError{display_ + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) +
                         ": " + msg};
    }

    static std::string shown(const YAML::Node& n) {
        if (n.IsScalar()) return "\"" + n.Scalar() + "\"";
        if (n.IsSequence()) return "a list";
        if (n.IsMap()) return "a mapping";
        return "nothing";
    }

    // Refuses unknown and repeated keys. A repeated one has to be caught here, because a later
    // lookup by name would use just one of the two and say nothing.
    void keys(const YAML::Node& map, std::initializer_list<const char*> allowed, const char* what) const {
        std::set<std::string> seen;
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::string key = it->first.Scalar();
            if (!seen.insert(key).second) fail(it->first, "duplicate key \"" + key + "\" in " + what);
            bool known = false;
            std::string list;
            for (const char* a : allowed) {
                known |= key == a;
                list += std::string(list.empty() ? "" : ", ") + a;
            }
            if (!known) fail(it->first, "unknown key \"" + key + "\" in " + what + " (expected one of: " + list + ")");
        }
    }

    float number(const YAML::Node& n) const {
        float f = 0;
        if (!n.IsScalar() || !read_float(n.Scalar(), f)) fail(n, "expected a number, found " + shown(n));
        return f;
    }

    // Both ends are allowed: play evaluates time 0 and the last evaluation is at exactly the
    // duration, so keys on either end are fired.
    float time(const YAML::Node& key, float duration) const {
        const YAML::Node& n = key["at"];
        if (!n) fail(key, "a key needs \"at: SECONDS\"");
        float t = number(n);
        if (t < 0 || t > duration)
            fail(n, "time " + format_float(t) + " lies outside the cut-scene (0 to " + format_float(duration) + ")");
        return t;
    }

    Vec3 vec3(const YAML::Node& n) const {
        if (!n.IsSequence() || n.size() != 3) fail(n, "expected [x, y, z], found " + shown(n));
        return {number(n[0]), number(n[1]), number(n[2])};
    }

    // The place in the file is stored with the text, since the path is looked up only at binding,
    // when the YAML nodes are gone and an error still has to name it.
    Cutscene::Path path(const YAML::Node& n) const {
        if (!n.IsScalar() || n.Scalar().empty()) fail(n, "expected an object path, found " + shown(n));
        const std::string& s = n.Scalar();
        if (s.front() == '/' || s.back() == '/' || s.find("//") != std::string::npos)
            fail(n, "object path \"" + s + "\" has an empty part");
        return {s, {n.Mark().line + 1, n.Mark().column + 1}};
    }

    // The clip is loaded while reading, so a missing sound fails the whole cut-scene at load and
    // not in the middle of playing.
    AssetPtr<AudioClip> clip(const YAML::Node& n) const {
        if (!n.IsScalar()) fail(n, "expected the path of an audio clip, found " + shown(n));
        std::string why;
        auto c = Assets::load<AudioClip>(n.Scalar(), why);
        if (!c) fail(n, why);
        return c;
    }

    // An empty list is accepted here; a track that needs keys has to check that itself, as
    // transform does.
    YAML::Node list(const YAML::Node& track, const char* key) const {
        YAML::Node n = track[key];
        if (!n || !n.IsSequence()) fail(n ? n : track, std::string("expected \"") + key + ":\" with a list");
        return n;
    }

    // ---- tracks ---------------------------------------------------------------------------

    void activation(const YAML::Node& t, Cutscene& c) const {
        keys(t, {"activation", "on", "off"}, "an activation track");
        Cutscene::Activation a;
        a.target = path(t["activation"]);
        if (!t["on"] || !t["off"]) fail(t, "an activation track needs \"on\" and \"off\" times");
        a.on = number(t["on"]);
        a.off = number(t["off"]);
        // The object is active from `on` up to but not including `off`. With on 2 and off 5 it is
        // active at 2 and inactive again at 5.
        if (a.on < 0 || a.off > c.duration || a.on >= a.off)
            fail(t["on"], "expected 0 <= on < off <= " + format_float(c.duration) + ", found on " +
                              format_float(a.on) + ", off " + format_float(a.off));
        c.activations.push_back(a);
    }

    // Positions and rotations go into separate lists, so a key that gives only one of them leaves
    // the other's motion alone: with positions at 0 and 4 and a rotation at 2, the position runs
    // straight from 0 to 4.
    void transform(const YAML::Node& t, Cutscene& c) const {
        keys(t, {"transform", "keys"}, "a transform track");
        Cutscene::TransformTrack tr;
        tr.target = path(t["transform"]);
        for (const YAML::Node& k : list(t, "keys")) {
            if (!k.IsMap()) fail(k, "expected a key { at, position, rotation }");
            keys(k, {"at", "position", "rotation"}, "a transform key");
            float at = time(k, c.duration);
            if (!k["position"] && !k["rotation"]) fail(k, "a transform key needs a position, a rotation or both");
            if (k["position"]) add(tr.position, at, vec3(k["position"]), k);
            if (k["rotation"]) add(tr.rotation, at, vec3(k["rotation"]), k);
        }
        // Gets here with both lists empty only when "keys" is an empty list, as each key read adds
        // to at least one. sample needs a key to start from.
        if (tr.position.empty() && tr.rotation.empty()) fail(t, "a transform track needs keys");
        c.transforms.push_back(tr);
    }

    void add(std::vector<Cutscene::Key>& keys, float at, Vec3 v, const YAML::Node& where) const {
        // Equal times are allowed and make a jump: with two keys at 2, the value heads for the
        // first until 2 and is the second from then on.
        if (!keys.empty() && at < keys.back().at) fail(where, "keys must be in time order");
        keys.push_back({at, v});
    }

    void caption(const YAML::Node& t, Cutscene& c) const {
        keys(t, {"caption", "keys"}, "a caption track");
        Cutscene::Path target = path(t["caption"]);
        for (const YAML::Node& k : list(t, "keys")) {
            if (!k.IsMap()) fail(k, "expected a key { at, text } or { at, type }");
            keys(k, {"at", "text", "type"}, "a caption key");
            Cutscene::Cue cue;
            cue.at = time(k, c.duration);
            cue.target = target;
            // Equal means both or neither are there. A key with a null value counts as defined, so
            // `text: ~` passes.
            if (k["text"].IsDefined() == k["type"].IsDefined())
                fail(k, "a caption key sets \"text\" or types with \"type\", one of them");
            const YAML::Node& v = k["text"] ? k["text"] : k["type"];
            cue.kind = k["text"] ? Cutscene::CueKind::SetText : Cutscene::CueKind::Type;
            if (v.IsScalar()) {
                cue.has_text = true;
                cue.text = v.Scalar();
            } else if (!v.IsNull()) {
                fail(v, "expected text, found " + shown(v));
            } else {
                // With `type: ~` has_text stays false, and evaluate plays the typing again without
                // giving it a new text.
                cue.has_text = cue.kind == Cutscene::CueKind::SetText;  // `text: ~` empties the Text
            }
            c.cues.push_back(cue);
        }
    }

    void audio(const YAML::Node& t, Cutscene& c) const {
        keys(t, {"audio", "keys"}, "an audio track");
        Cutscene::Path target = path(t["audio"]);
        for (const YAML::Node& k : list(t, "keys")) {
            if (!k.IsMap()) fail(k, "expected a key { at, clip } or { at, oneShot }");
            keys(k, {"at", "clip", "oneShot"}, "an audio key");
            Cutscene::Cue cue;
            cue.at = time(k, c.duration);
            cue.target = target;
            if (k["clip"].IsDefined() == k["oneShot"].IsDefined())
                fail(k, "an audio key plays a \"clip\" or a \"oneShot\", one of them");
            // The kinds differ when the cut-scene is skipped: stop_clips stops a clip the source
            // still plays, but leaves one-shots to run out.
            cue.kind = k["clip"] ? Cutscene::CueKind::PlayClip : Cutscene::CueKind::OneShot;
            cue.clip = clip(k["clip"] ? k["clip"] : k["oneShot"]);
            c.cues.push_back(cue);
        }
    }

    void events(const YAML::Node& t, Cutscene& c) const {
        keys(t, {"events"}, "an event track");
        for (const YAML::Node& k : list(t, "events")) {
            if (!k.IsMap()) fail(k, "expected an event { at, target, call: Type.operation, arg }");
            keys(k, {"at", "target", "call", "arg"}, "an event");
            Cutscene::Cue cue;
            cue.kind = Cutscene::CueKind::Call;
            cue.at = time(k, c.duration);
            // An event without a target keeps an empty path, which bind_asset takes as the
            // player's own object.
            if (k["target"]) cue.target = path(k["target"]);
            else cue.target.mark = {k.Mark().line + 1, k.Mark().column + 1};  // for bind errors
            call(k, cue);
            c.cues.push_back(cue);
        }
    }

    // Resolves Type.operation and its argument now; only object paths wait for the bind.
    void call(const YAML::Node& k, Cutscene::Cue& cue) const {
        const YAML::Node& call = k["call"];
        if (!call || !call.IsScalar()) fail(k, "an event needs \"call: Type.operation\"");
        const std::string& text = call.Scalar();
        size_t dot = text.find('.');
        if (dot == std::string::npos) fail(call, "expected \"Type.operation\", found \"" + text + "\"");
        // Splits at the first dot, so a further dot would belong to the operation's name and fail
        // the lookup below unless such a name is registered.
        std::string tname = text.substr(0, dot), oname = text.substr(dot + 1);
        cue.type = Registry::find(tname);
        if (!cue.type) fail(call, "unknown component type \"" + tname + "\"");
        // One name may have several operations with different argument kinds, such as play with
        // and without a cut-scene.
        auto candidates = cue.type->ops_named(oname);
        if (candidates.empty()) fail(call, "unknown operation \"" + oname + "\" on " + tname);
        const YAML::Node& arg = k["arg"];
        // Without "arg:" only the variant that takes no argument will do; the message names what
        // the first candidate needs.
        if (!arg) {
            cue.op = cue.type->op(oname, ArgKind::None);
            if (!cue.op)
                fail(call, tname + "." + oname + " needs " + arg_kind_name(candidates[0]->arg) + ": add \"arg:\"");
            return;
        }
        std::string first_error;
        // The first variant that can read the argument is taken, in the order ops_named gives
        // them. A failed try throws and is caught here, so the next variant gets its turn.
        for (const OpInfo* o : candidates) {
            if (o->arg == ArgKind::None) continue;
            try {
                argument(arg, *o, cue);
                cue.op = o;
                return;
            } catch (const ParseError& e) {
                // When no variant fits, the first one's message is reported.
                if (first_error.empty()) first_error = e.text;
            }
        }
        // No message was kept, so no variant with an argument was tried: the operation exists but
        // takes none.
        if (first_error.empty()) fail(arg, tname + "." + oname + " takes no argument");
        throw ParseError{first_error};
    }

    void argument(const YAML::Node& n, const OpInfo& op, Cutscene::Cue& cue) const {
        // Only the form of an object path is checked here; whether the object exists is found out
        // in bind_asset.
        if (op.arg == ArgKind::Object) {
            cue.arg_object = path(n);
            return;
        }
        if (!n.IsScalar()) fail(n, std::string("expected ") + arg_expected(op.arg) + ", found " + shown(n));
        std::string why = read_arg(n.Scalar(), op, cue.arg);
        if (!why.empty()) fail(n, why);
    }

    std::shared_ptr<Cutscene> run(const YAML::Node& root) const {
        if (!root.IsMap()) fail(root, "a cut-scene is a mapping with \"duration\" and \"tracks\"");
        keys(root, {"duration", "tracks"}, "a cut-scene");
        auto c = std::make_shared<Cutscene>();
        c->display = display_;
        if (!root["duration"]) fail(root, "a cut-scene needs \"duration: SECONDS\"");
        // Read before the tracks, because their times are checked against it.
        c->duration = number(root["duration"]);
        if (c->duration <= 0) fail(root["duration"], "the duration must be more than 0 seconds");
        // Tracks may be left out; the cut-scene then just runs for its duration.
        if (const YAML::Node& tracks = root["tracks"]) {
            if (!tracks.IsSequence()) fail(tracks, "expected a list of tracks");
            for (const YAML::Node& t : tracks) {
                if (!t.IsMap()) fail(t, "expected a track");
                // The first of these keys found decides the kind, and that track's own key check
                // refuses the others: a track with both caption and audio is read as a caption and
                // fails on "audio".
                if (t["activation"]) activation(t, *c);
                else if (t["transform"]) transform(t, *c);
                else if (t["caption"]) caption(t, *c);
                else if (t["audio"]) audio(t, *c);
                else if (t["events"]) events(t, *c);
                else fail(t, "a track starts with activation, transform, caption, audio or events");
            }
        }
        // evaluate walks the cues with a single index, so they have to be in time order across
        // tracks. The stable sort keeps cues with equal times in file order.
        std::stable_sort(c->cues.begin(), c->cues.end(),
                         [](const Cutscene::Cue& a, const Cutscene::Cue& b) { return a.at < b.at; });
        return c;
    }

private:
    std::string display_;
};

}  // namespace

// Returns either a whole cut-scene or nullptr; the reader's ParseError is turned into `error` here
// and does not reach the caller.
std::shared_ptr<Cutscene> Cutscene::parse(const std::string& text, const std::string& display,
                                          std::string& error) {
    std::optional<YAML::Node> root = parse_yaml_text(text, display, error);
    if (!root) return nullptr;
    try {
        return Reader(display).run(*root);
    } catch (const ParseError& e) {
        error = e.text;
    }
    return nullptr;
}

// The file's own path serves as the display name, so error messages point into it.
std::shared_ptr<Cutscene> Cutscene::load(const std::string& file, std::string& error) {
    std::string text;
    if (!read_input_file(file, kMaxTextFileBytes, text, error)) return nullptr;
    return parse(text, file, error);
}

// ---- the player ---------------------------------------------------------------------------

struct CutscenePlayer::Bound {
    // `applied` remembers the state last set, so set_active is called only on a change.
    struct Act {
        GameObjectRef obj;
        float on, off;
        int applied = -1;  // -1 not yet, 0 off, 1 on
    };
    // The track pointer leads into the asset, so it is good only while Bound holds that asset.
    struct Pose {
        GameObjectRef obj;
        const Cutscene::TransformTrack* track;
    };
    // Only the member that the cue's kind uses is filled; the others stay empty.
    struct BoundCue {
        const Cutscene::Cue* cue;
        Ref<Text> text;
        Ref<TextTyping> typing;
        Ref<AudioSource> source;
        SceneEvent call;
    };
    AssetPtr<Cutscene> asset;  // kept alive while bound
    std::vector<Act> acts;
    std::vector<Pose> poses;
    std::vector<BoundCue> cues;
    std::vector<GameObjectRef> captions;  // each caption object once, emptied at the end
    // Index of the first cue not yet fired. It only moves forward during a run, and play puts it
    // back to 0.
    size_t next = 0;
};

// Defined after Bound, so that the type is complete where bound_ is destroyed.
CutscenePlayer::CutscenePlayer() = default;
CutscenePlayer::~CutscenePlayer() = default;

namespace {

// Needs at least one key. Before the first key and after the last their values hold. Keys at 1 and
// 3 with t = 1.5 give u = 0.5 / 2 = 0.25. For a rotation the answer is `rot`, slerped between the
// two keys; the returned vector is then not used.
Vec3 sample(const std::vector<Cutscene::Key>& keys, double t, bool rotation, Quat* rot) {
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].at <= t) ++i;
    const Cutscene::Key& a = keys[i];
    if (i + 1 == keys.size() || t <= a.at) {
        if (rotation) *rot = Quat::euler(a.value);
        return a.value;
    }
    const Cutscene::Key& b = keys[i + 1];
    // Here a.at < t < b.at, so the divisor is above 0 even when a list has keys with equal times.
    float u = float((t - a.at) / (b.at - a.at));
    if (rotation) *rot = Quat::slerp(Quat::euler(a.value), Quat::euler(b.value), u);
    return a.value + (b.value - a.value) * u;
}

}  // namespace

// Throws the old binding away, so callers that may be playing halt first: halt still needs it to
// empty the captions.
void CutscenePlayer::bind_asset() {
    bound_.reset();
    bind_errors_.clear();
    // Remembered even when null, so play can tell that playable_asset was replaced without
    // set_asset.
    bound_for_ = playable_asset.get();
    if (!playable_asset) return;
    const Cutscene& c = *playable_asset;
    auto b = std::make_unique<Bound>();
    b->asset = playable_asset;
    const int scene = game_object().scene();
    // Logs the fault and keeps it in bind_errors_, then binding goes on with the next entry.
    auto error = [&](const Cutscene::Path& p, const std::string& msg) {
        std::string line = c.display + ":" + std::to_string(p.mark.line) + ":" + std::to_string(p.mark.column) +
                           ": " + msg + " (cut-scene bound to " + game_object().path() + ")";
        Log::engine(LogLevel::Error, line);
        bind_errors_.push_back(line);
    };
    auto add_caption = [](Bound& into, GameObject& o) {
        // An object that gets both text and typing cues, or several of them, is listed once.
        for (const GameObjectRef& c : into.captions)
            if (c.get() == &o) return;
        into.captions.push_back(&o);
    };
    auto resolve = [&](const Cutscene::Path& p) -> GameObject* {
        PathMiss miss;
        GameObject* o = find_object(p.text, {scene}, miss);
        if (!o) error(p, miss.describe(p.text));
        return o;
    };
    for (const auto& a : c.activations)
        if (GameObject* o = resolve(a.target)) b->acts.push_back({o, a.on, a.off});
    for (const auto& t : c.transforms)
        if (GameObject* o = resolve(t.target)) b->poses.push_back({o, &t});
    for (const auto& cue : c.cues) {
        Bound::BoundCue bc{&cue, {}, {}, {}, {}};
        // Only event cues can have an empty target, as the reader refuses an empty path elsewhere.
        GameObject* o = cue.target.text.empty() ? &game_object() : resolve(cue.target);
        if (!o) continue;
        auto need = [&](auto* comp, const char* what) {
            if (!comp) error(cue.target, "object \"" + cue.target.text + "\" has no " + what + " component");
            return comp != nullptr;
        };
        // A `continue` in this switch belongs to the loop over cues: it drops the cue before
        // push_back, so the list holds only cues that found what they need.
        switch (cue.kind) {
            case Cutscene::CueKind::SetText:
                if (!need(o->get_component<Text>(), "Text")) continue;
                bc.text = o->get_component<Text>();
                add_caption(*b, *o);
                break;
            case Cutscene::CueKind::Type:
                if (!need(o->get_component<TextTyping>(), "TextTyping")) continue;
                bc.typing = o->get_component<TextTyping>();
                add_caption(*b, *o);
                break;
            case Cutscene::CueKind::PlayClip:
            case Cutscene::CueKind::OneShot:
                if (!need(o->get_component<AudioSource>(), "AudioSource")) continue;
                bc.source = o->get_component<AudioSource>();
                break;
            case Cutscene::CueKind::Call: {
                // The component type is known only by its registry entry, so the check goes
                // through that and not through `need`.
                if (!o->get_component(*cue.type)) {
                    error(cue.target, "object \"" + o->path() + "\" has no " + cue.type->name + " component");
                    continue;
                }
                Binding binding{o->id(), cue.type, cue.op, cue.arg};
                if (!cue.arg_object.text.empty()) {
                    GameObject* arg = resolve(cue.arg_object);
                    if (!arg) continue;
                    // The argument's path could not be resolved while reading; its object's id now
                    // takes the place of the unread argument.
                    binding.arg = arg->id();
                }
                bc.call.bindings.push_back(std::move(binding));
                break;
            }
        }
        b->cues.push_back(std::move(bc));
    }
    bound_ = std::move(b);
}

void CutscenePlayer::set_asset(AssetPtr<Cutscene> c) {
    // Comes first, while the old binding can still clear its captions.
    halt();
    playable_asset = std::move(c);
    bind_asset();
}

void CutscenePlayer::play() {
    // Playing again while playing starts over: the old run is ended without raising `stopped`.
    halt();
    if (bound_for_ != playable_asset.get()) bind_asset();
    if (!bound_) return;
    // -1 matches neither state, so the first evaluation sets every activation: an object due at 3
    // seconds is switched off at time 0.
    for (auto& a : bound_->acts) a.applied = -1;
    bound_->next = 0;
    time_ = 0;
    playing_ = true;
    // Time 0 is applied within this call, so cues at 0 fire before play returns. playing_ is
    // already set, so that a cue can stop the cut-scene.
    evaluate(0);
}

void CutscenePlayer::halt() {
    const bool was_playing = playing_;
    playing_ = false;
    // Raised even when nothing was playing, so an evaluate further up the call stack notices that
    // it must not go on.
    ++run_;
    // Only a run that was under way clears them; a later halt would wipe text that others have set
    // since.
    if (was_playing) clear_captions();
}

// A typing still under way would write the text back, so it is rewound first.
void CutscenePlayer::clear_captions() {
    if (!bound_) return;
    for (const GameObjectRef& c : bound_->captions) {
        GameObject* o = c.get();
        if (!o) continue;
        if (TextTyping* typing = o->get_component<TextTyping>()) typing->rewind();
        if (Text* text = o->get_component<Text>()) text->text.clear();
    }
}

// Only a source still playing the clip the cut-scene gave it: another may have taken it.
void CutscenePlayer::stop_clips() {
    Bound& b = *bound_;
    // Cues from `next` on have not fired in this run, so their sources were not given a clip by
    // it.
    for (size_t i = 0; i < b.next; ++i) {
        const Bound::BoundCue& bc = b.cues[i];
        if (bc.cue->kind != Cutscene::CueKind::PlayClip) continue;
        AudioSource* s = bc.source.get();
        if (s && s->clip == bc.cue->clip && s->is_playing()) s->stop();
    }
}

void CutscenePlayer::stop() {
    if (!playing_) return;
    halt();
    // Raised last, when the player is already at rest, so a listener may call play at once.
    // Objects stay as the last evaluation left them.
    stopped.raise();
}

void CutscenePlayer::skip() {
    if (!playing_ || !bound_) return;
    const uint64_t run = run_;
    // Has to run before evaluate, which moves `next` past cues that it does not play when quiet.
    stop_clips();
    time_ = bound_->asset->duration;
    // Goes to the end in one step: activations and transforms take their final state and the calls
    // still due are made in order, while captions and sounds are left out.
    evaluate(time_, true);
    if (run_ != run) return;  // a key played something else
    halt();
    stopped.raise();
}

// Puts every track at time `t` and fires the keys due by then. Anything it calls may
// stop or replace this cut-scene; then the rest is left alone.
void CutscenePlayer::evaluate(double t, bool quiet) {
    // Compared after each step that runs other code. If it has changed, bound_ may have been
    // replaced and `b` may no longer exist.
    const uint64_t run = run_;
    Bound& b = *bound_;
    for (auto& a : b.acts) {
        // At the very end this is 0 for every activation, since `off` is at most the duration.
        int want = t >= a.on && t < a.off ? 1 : 0;
        if (want == a.applied) continue;
        a.applied = want;
        if (GameObject* o = a.obj.get()) o->set_active(want == 1);
        // set_active can run other components' code, or disable this player, which halts it.
        if (run_ != run) return;
    }
    for (auto& p : b.poses) {
        GameObject* o = p.obj.get();
        if (!o) continue;
        Transform& tr = o->transform();
        if (!p.track->position.empty()) tr.local_position = sample(p.track->position, t, false, nullptr);
        if (!p.track->rotation.empty()) {
            Quat q;
            sample(p.track->rotation, t, true, &q);
            tr.local_rotation = q;
        }
        // The local transform was written directly, so physics has to be told of the move.
        Physics::moved(*o);
    }
    // Several cues may fall into one frame: going from 1.9 to 2.3 fires those at 2.0 and 2.2 in
    // that order. The index moves on before the cue acts, so a cue is not fired twice.
    while (b.next < b.cues.size() && b.cues[b.next].cue->at <= t) {
        Bound::BoundCue& bc = b.cues[b.next++];
        const Cutscene::Cue& cue = *bc.cue;
        // A skip still makes the calls, because the game may depend on them.
        if (quiet && cue.kind != Cutscene::CueKind::Call) continue;
        switch (cue.kind) {
            case Cutscene::CueKind::SetText:
                if (Text* text = bc.text.get()) text->text = cue.text;
                break;
            case Cutscene::CueKind::Type:
                if (TextTyping* typing = bc.typing.get()) {
                    if (cue.has_text) typing->set_end_text(cue.text);
                    // Rewound first, so a typing that is under way or finished starts from its
                    // beginning.
                    typing->rewind();
                    typing->play();
                }
                break;
            case Cutscene::CueKind::PlayClip:
                if (AudioSource* s = bc.source.get()) {
                    s->clip = cue.clip;
                    s->play();
                }
                break;
            case Cutscene::CueKind::OneShot:
                if (AudioSource* s = bc.source.get()) s->play_one_shot(cue.clip);
                break;
            case Cutscene::CueKind::Call: bc.call.raise(); break;
        }
        if (run_ != run) return;
    }
}

void CutscenePlayer::update() {
    if (!playing_ || !bound_) return;
    // The press is used up here, so the back key's other meaning stays unmoved. While the
    // game is paused the presses belong to whatever paused it.
    if (skippable && Time::time_scale() > 0 && (Input::key_down(Key::Escape) || Input::screen_tapped())) {
        Input::consume(Key::Escape);
        Input::consume_screen_tap();
        skip();
        return;
    }
    time_ += Time::delta_time();
    const double end = bound_->asset->duration;
    if (time_ < end) {
        evaluate(time_);
        return;
    }
    // The last frame usually overshoots, so the time is set back to the exact end before the final
    // evaluation.
    time_ = end;
    const uint64_t run = run_;
    evaluate(end);
    // A cue at the end stopped or replaced this run, so `stopped` must not be raised for it here.
    if (run_ != run) return;
    halt();
    stopped.raise();
}

void CutscenePlayer::awake() {
    // Binding this early reports missing objects before anything is played.
    if (playable_asset) bind_asset();
}

void CutscenePlayer::start() {
    if (play_on_awake) play();
}

// Captions are cleared, but `stopped` is not raised, unlike in stop.
void CutscenePlayer::on_disable() { halt(); }

// play is registered twice, with and without a cut-scene as argument; the casts pick the overload
// meant.
void CutscenePlayer::bind(Bind<CutscenePlayer>& b) {
    b.field("playableAsset", &CutscenePlayer::playable_asset)
        .field("playOnAwake", &CutscenePlayer::play_on_awake)
        .field("skippable", &CutscenePlayer::skippable)
        .field("stopped", &CutscenePlayer::stopped)
        .op("play", static_cast<void (CutscenePlayer::*)()>(&CutscenePlayer::play))
        .op("play", static_cast<void (CutscenePlayer::*)(AssetPtr<Cutscene>)>(&CutscenePlayer::play))
        .op("stop", &CutscenePlayer::stop)
        .op("skip", &CutscenePlayer::skip);
}
FD_REGISTER(CutscenePlayer);

}  // namespace fd
