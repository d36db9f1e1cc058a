// One step of an errand: reach a place, use a thing (optionally held), take a thing into
// the hands, put the carried thing in its place, or drive the car into the step's trigger.
#pragma once

#include <string>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"

class Hands;

enum class StepKind { Reach, Use, Take, Put, Drive };

class TaskStep : public fd::Component {
public:
    StepKind kind = StepKind::Reach;
    std::string label;             // the task bar's words while this step is on; its marker's too
    std::string action;            // the prompt's words: "Take the milk"; empty: the label
    float hold = 0;                // seconds the action key is held; 0: a press
    float range = 1.6f;            // metres from the player, on the ground
    fd::GameObjectRef thing;       // used or taken; for a put, the thing that goes there
    fd::GameObjectRef place;       // a put's place (the thing becomes its child); else where to stand
    fd::GameObjectRef needs;       // a use that needs a carried thing (the bottle to warm)
    fd::Ref<TaskStep> after;       // a step of its group to be done first; none: any time
    std::string take_action = "Take it";   // prompt at a put's or a use's thing lying about
    std::string empty_text = "Your hands are empty";
    std::string list_label;         // a gathering group's line for this step; empty: not listed
    fd::SceneEvent on_use;          // the thing reacts (a sound, a light, a part shown)
    fd::SceneEvent on_work_start;   // a hold begins: the thing at work (the tap runs, the pan sizzles)
    fd::SceneEvent on_work_end;     // the hold ends, done or let go
    fd::AssetPtr<fd::AudioClip> sound;       // heard as the step is done
    fd::AssetPtr<fd::AudioClip> work_sound;  // loops while the step is held at work
    fd::SceneEvent on_done;         // the chain goes on
    fd::SceneEvent on_restore;      // the lasting state of a passed step, for a checkpoint restart

    bool done() const { return done_; }
    float progress() const { return hold > 0 ? held_ / hold : 0; }

    // A checkpoint restart resumes at child `count` of a level's chain: the steps before
    // it take the state they left behind (a thing put stays put).
    static void restore_passed(fd::GameObject& chain, int32_t count);
    void restore();

    void awake() override;
    void update() override;
    void on_disable() override;
    void on_trigger_enter(fd::Collider& other) override;
    static void bind(fd::Bind<TaskStep>& b);

private:
    enum class Mode { Act, TakeBack };
    fd::GameObject* carried() const;  // what the main action needs in the hands
    void act(Mode mode, Hands& hands);
    void complete();
    void let_go();
    void stop_hold();  // also ends the member's use pose, if the hold gave one
    void aim_marker(const fd::GameObject* at);
    void step_aside(bool aside);

    std::string prompt_;
    std::string take_prompt_;
    bool done_ = false;
    bool pressing_ = false;
    bool aside_ = false;  // the marker is off while the hands carry another thing
    float held_ = 0;
    Mode shown_ = Mode::Act;
    bool posing_ = false;           // the hold has asked for the use pose
    bool named_ = false;            // the prompt is up for this step (its thing has glowed)
    fd::Ref<fd::Animator> posed_;   // who took it
};
