// Cut-scenes: timed tracks in a YAML asset, and the player component that plays one
// against the objects of its scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace fd {

// assets/cutscenes/*.yaml:
//   duration: 3
//   tracks:
//     - { activation: Cutscenes/Cam, on: 0, off: 3 }          # active in [on, off)
//     - transform: Cutscenes/Cam                                # local pose, linear
//       keys: [{ at: 0, position: [0, 2, -6], rotation: [10, 0, 0] }, { at: 3, position: [0, 2, -2] }]
//     - caption: UI/Canvas/Caption                              # a Text; `type` needs a TextTyping
//       keys: [{ at: 0, text: "" }, { at: 0.5, type: "Hello" }, { at: 2, type: ~ }]
//     - audio: Audio/Voice                                      # an AudioSource
//       keys: [{ at: 0.2, clip: audio/conversation_1.wav }, { at: 1, oneShot: audio/button_click.wav }]
//     - events:                                                 # like scene events
//         - { at: 3, target: GameManager, call: Type.operation, arg: 1 }
// Paths name objects from the top of the player's scene. `type: ~` types the end text
// the TextTyping already holds. An event without a target calls the player's object.
// The file's structure, types, operations and arguments are checked when it loads; the
// paths when it is bound to a player.
class Cutscene : public Asset {
public:
    struct Mark {
        int line = 0, column = 0;
    };
    struct Path {
        std::string text;
        Mark mark;
    };
    struct Activation {
        Path target;
        float on = 0, off = 0;
    };
    struct Key {
        float at = 0;
        Vec3 value;
    };
    struct TransformTrack {
        Path target;
        std::vector<Key> position, rotation;  // each in time order; either may be empty
    };
    enum class CueKind { SetText, Type, PlayClip, OneShot, Call };
    struct Cue {
        float at = 0;
        CueKind kind = CueKind::SetText;
        Path target;                // empty for a Call without a target
        bool has_text = false;      // SetText, and Type with its own text
        std::string text;
        AssetPtr<AudioClip> clip;   // PlayClip, OneShot
        const TypeInfo* type = nullptr;  // Call
        const OpInfo* op = nullptr;
        Arg arg;
        Path arg_object;            // Call with an object argument
    };

    float duration = 0;
    std::vector<Activation> activations;
    std::vector<TransformTrack> transforms;
    std::vector<Cue> cues;  // every timed key of every other track, by time, then file order
    std::string display;    // the file as named in messages

    static std::shared_ptr<Cutscene> load(const std::string& file, std::string& error);
    // The same for text in memory (tests); errors are "display:line:col: message".
    static std::shared_ptr<Cutscene> parse(const std::string& text, const std::string& display,
                                           std::string& error);
};

// Plays a cut-scene asset in scaled time. Replacing the asset, or playing another one,
// ends the current one without raising `stopped`; reaching the end, skip() or stop()
// raises it. However it ends, the captions it wrote are emptied, after its last keys.
// Bind errors (a path that names nothing, a target without the needed component) are
// logged with the asset's file and line; that track or key is left out, the rest plays.
class CutscenePlayer : public Component {
public:
    AssetPtr<Cutscene> playable_asset;
    bool play_on_awake = false;  // plays when the scene starts
    bool skippable = false;      // the back key or a tap on the screen skips what plays, unless paused
    SceneEvent stopped;

    // Makes `c` the asset and binds it now; one that plays ends without `stopped`.
    void set_asset(AssetPtr<Cutscene> c);
    // The asset from its start; whatever played ends without `stopped`.
    void play();
    void play(AssetPtr<Cutscene> c) {
        set_asset(std::move(c));
        play();
    }
    // Ends playback where it stands and raises `stopped`; nothing when not playing.
    void stop();
    // Ends playback as its end would leave things: activations and poses at the end, the
    // event keys still to come called in order, each once; the captions and sounds still
    // to come are left out and the clips it started stop. Then `stopped`, as at the end.
    // Nothing when not playing.
    void skip();

    bool is_playing() const { return playing_; }
    float time() const { return float(time_); }
    // Errors of the last bind, as logged.
    const std::vector<std::string>& bind_errors() const { return bind_errors_; }

    CutscenePlayer();
    ~CutscenePlayer() override;
    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override;
    static void bind(Bind<CutscenePlayer>& b);

private:
    struct Bound;
    void bind_asset();
    // `quiet`: event keys only (a skip).
    void evaluate(double t, bool quiet = false);
    void halt();
    void clear_captions();
    void stop_clips();

    std::unique_ptr<Bound> bound_;
    const Cutscene* bound_for_ = nullptr;
    std::vector<std::string> bind_errors_;
    double time_ = 0;
    bool playing_ = false;
    uint64_t run_ = 0;  // counts plays and stops, so a cue can tell it was cut short
};

}  // namespace fd
