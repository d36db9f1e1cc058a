// The four step kinds, the action key at a step and the restore of passed steps.
#include "tasks/task_step.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/highlight.h"
#include "engine/ui/navhud.h"
#include "sound/feedback_sounds.h"
#include "tasks/hands.h"
#include "tasks/task_group.h"
#include "tasks/task_chain.h"
#include "tasks/task_prompt.h"

using namespace fd;

namespace {

float ground_distance(const GameObject& a, const GameObject& b) {
    Vec3 p = a.transform().position(), q = b.transform().position();
    float dx = p.x - q.x, dz = p.z - q.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool in_hands_of_someone(const GameObject& thing) {
    for (const GameObject* p = thing.parent(); p; p = p->parent())
        if (p->get_component<Hands>()) return true;
    return false;
}

constexpr const char* kKeyName = "E  ";
constexpr const char* kHoldWord = "Hold ";  // a step to be held says so before the key
constexpr float kLongestHold = 5.0f;        // seconds a player is asked to hold at most
constexpr const char* kCarTag = "playerCar";

}  // namespace

void TaskStep::awake() {
    if (action.empty()) action = label;
    if (NavMarker* marker = get_component<NavMarker>(); marker && marker->label.empty()) marker->label = label;
    if (hold > kLongestHold) {
        Log::engine(LogLevel::Error, game_object().path() + " (TaskStep): a hold of " + std::to_string(hold) +
                                         " s is longer than a player is asked to hold; it is " +
                                         std::to_string(int(kLongestHold)) + " s");
        hold = kLongestHold;
    }
    prompt_ = (hold > 0 ? kHoldWord : "") + (kKeyName + action);
    take_prompt_ = kKeyName + take_action;
}

GameObject* TaskStep::carried() const {
    if (kind == StepKind::Put) return thing.get();
    if (kind == StepKind::Use) return needs.get();
    return nullptr;
}

void TaskStep::update() {
    if (done_ || kind == StepKind::Drive) return;
    GameObject* player = NavHud::player().get();
    if (!player || !player->active_in_hierarchy()) return let_go();

    // Not yet: the step it follows in its group (iron the shirt, then hang it) is not done.
    if (const TaskStep* first = after.get(); first && !first->done()) {
        step_aside(true);
        return let_go();
    }

    GameObject* self = &game_object();
    GameObject* target = place.get() ? place.get() : (thing.get() ? thing.get() : self);
    if (kind == StepKind::Take && thing.get()) target = thing.get();
    if (kind == StepKind::Reach) {
        step_aside(false);
        if (ground_distance(*player, *target) <= range) complete();
        return;
    }

    Hands* hands = player->get_component<Hands>();
    Mode mode = Mode::Act;
    float distance = ground_distance(*player, *target);
    GameObject* need = carried();
    // Carrying something else: this step's thing cannot be taken now, so its marker
    // steps aside for the step of what is carried (a gathering group's other things).
    const bool other_in_hands = need && hands && hands->full() && hands->holding() != need;
    step_aside(other_in_hands);
    aim_marker(need && !(hands && hands->holding() == need) ? need : target);
    if (need && !other_in_hands && !(hands && hands->holding() == need) && !in_hands_of_someone(*need)) {
        float to_thing = ground_distance(*player, *need);
        if (to_thing <= range && to_thing <= distance) {
            mode = Mode::TakeBack;
            distance = to_thing;
        }
    }
    if (distance > range) return let_go();
    if (!hands) hands = player->add_component<Hands>();  // a member without a hand anchor

    TaskPrompt* prompt = TaskPrompt::instance().get();
    if (prompt && prompt->owned_by(*this) && mode != shown_) prompt->release(*this);
    shown_ = mode;
    // At a place shared by several steps (the ironing board), the one for what is carried
    // comes first.
    const float claim_distance = other_in_hands ? distance + 1.0f : distance;
    if (prompt && !prompt->claim(*this, mode == Mode::TakeBack ? take_prompt_ : prompt_, claim_distance,
                                 mode == Mode::Act && hold > 0)) {
        named_ = false;
        return stop_hold();
    }
    // The prompt has just come up for this step, or the panel over it has just gone: what
    // it names glows briefly, where the player sees it.
    if (prompt && !named_ && prompt->seen()) {
        named_ = true;
        Highlight::flash_named(mode == Mode::TakeBack ? *need : *target, player);
    }

    // The press is this step's: a step or door later in the frame must not act on it too.
    if (Input::key_down(Key::Action)) {
        pressing_ = true;
        Input::consume(Key::Action);
    }
    if (!pressing_) return;
    // A press acts at once, however short (a tap goes down and up in one frame); only a
    // hold needs the key kept down, and only one that can end well: without the thing it
    // needs in the hands the refusal comes at the press, not after the whole hold.
    const bool holding = mode == Mode::Act && hold > 0 && !(need && hands->holding() != need);
    if (holding && !Input::key(Key::Action)) {  // let go before the hold was through: start again
        stop_hold();
        if (prompt) prompt->set_progress(0);
        return;
    }
    if (holding) {
        // The member works at it while the key is held, where the member's set has the pose.
        if (!posing_) {
            posing_ = true;
            on_work_start.raise();
            FeedbackSounds::work_start(work_sound);
            Animator* a = player->get_component<Animator>();
            if (a && a->controller && a->controller->find("use") >= 0) {
                a->set_pose("use");
                posed_ = a;
            }
        }
        held_ += Time::delta_time();
        if (prompt) prompt->set_progress(held_ / hold);
        if (held_ < hold) return;
    }
    stop_hold();
    act(mode, *hands);
}

void TaskStep::act(Mode mode, Hands& hands) {
    TaskPrompt* prompt = TaskPrompt::instance().get();
    auto say = [&](std::string text) {
        if (prompt) prompt->flash(std::move(text));
    };
    auto wrong = [&](std::string text) {
        FeedbackSounds::play(FeedbackSounds::Cue::Wrong);
        say(std::move(text));
    };
    GameObject* need = carried();
    if (mode == Mode::TakeBack) {
        if (!hands.take(*need)) say("Your hands are full");
        else if (prompt) prompt->release(*this);  // the prompt turns into the step's own
        return;
    }
    switch (kind) {
        case StepKind::Use:
            if (need && hands.holding() != need) return hands.full() ? wrong("That doesn't go here") : say(empty_text);
            break;
        case StepKind::Take:
            if (!thing.get()) return;
            if (!hands.take(*thing)) return say("Your hands are full");
            break;
        case StepKind::Put:
            if (!hands.holding()) return say(empty_text);
            if (hands.holding() != thing.get()) return wrong("That doesn't go here");
            hands.put_at(place.get() ? *place.get() : game_object());
            break;
        case StepKind::Reach:
        case StepKind::Drive:
            break;
    }
    FeedbackSounds::play_clip(sound);
    on_use.raise();
    complete();
}

// The marker shows where to go now: the thing while it lies about, else the place.
void TaskStep::aim_marker(const GameObject* at) {
    if (NavMarker* marker = get_component<NavMarker>())
        marker->offset = at->transform().position() - transform().position() + Vec3{0, 2, 0};
}

void TaskStep::step_aside(bool aside) {
    NavMarker* marker = get_component<NavMarker>();
    if (!marker || aside == aside_) return;
    if (aside && !marker->enabled()) return;  // the chain has not shown it: nothing to give back
    aside_ = aside;
    marker->set_enabled(!aside);
}

// Done is set before the events run: a binding that re-enters sees the step finished.
void TaskStep::complete() {
    if (done_) return;
    done_ = true;
    aside_ = false;
    let_go();
    if (NavMarker* marker = get_component<NavMarker>()) marker->set_enabled(false);
    FeedbackSounds::play(FeedbackSounds::Cue::StepDone);
    GameObjectRef self(&game_object());
    on_done.raise();
    GameObject* obj = self.get();
    if (!obj) return;  // a reaction ended the scene
    GameObject* parent = obj->parent();
    if (TaskGroup* group = parent ? parent->get_component<TaskGroup>() : nullptr) group->step_done(*this);
    else TaskChain::done_in_chain(*obj);
}

// Only the car counts: the member walking through the box on foot does not.
void TaskStep::on_trigger_enter(Collider& other) {
    if (kind == StepKind::Drive && other.game_object().tag() == kCarTag) complete();
}

void TaskStep::stop_hold() {
    pressing_ = false;
    held_ = 0;
    const bool worked = posing_;
    posing_ = false;
    if (worked) {
        FeedbackSounds::work_end();
        on_work_end.raise();
    }
    if (Animator* a = posed_.get()) a->clear_pose();
    posed_ = {};
}

void TaskStep::let_go() {
    named_ = false;
    stop_hold();
    if (TaskPrompt* prompt = TaskPrompt::instance().get()) prompt->release(*this);
}

void TaskStep::on_disable() { let_go(); }

void TaskStep::restore() {
    if (done_) return;
    done_ = true;
    if (NavMarker* marker = get_component<NavMarker>()) marker->set_enabled(false);
    if (kind == StepKind::Put && thing.get()) {
        GameObject& at = place.get() ? *place.get() : game_object();
        thing->set_parent(&at, false);
        thing->transform().local_position = Vec3{};
        thing->transform().local_rotation = Quat{};
    }
    on_restore.raise();
}

void TaskStep::restore_passed(GameObject& chain, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        GameObject* step = chain.child(i);
        if (!step) return;
        if (TaskStep* s = step->get_component<TaskStep>()) s->restore();
        if (TaskGroup* g = step->get_component<TaskGroup>()) g->restore();
    }
}

void TaskStep::bind(Bind<TaskStep>& b) {
    b.field("kind", &TaskStep::kind,
            {{"reach", int(StepKind::Reach)}, {"use", int(StepKind::Use)}, {"take", int(StepKind::Take)},
             {"put", int(StepKind::Put)}, {"drive", int(StepKind::Drive)}})
        .field("label", &TaskStep::label)
        .field("action", &TaskStep::action)
        .field("hold", &TaskStep::hold)
        .field("range", &TaskStep::range)
        .field("thing", &TaskStep::thing)
        .field("place", &TaskStep::place)
        .field("needs", &TaskStep::needs)
        .field("after", &TaskStep::after)
        .field("takeAction", &TaskStep::take_action)
        .field("emptyText", &TaskStep::empty_text)
        .field("listLabel", &TaskStep::list_label)
        .field("onUse", &TaskStep::on_use)
        .field("onWorkStart", &TaskStep::on_work_start)
        .field("onWorkEnd", &TaskStep::on_work_end)
        .field("sound", &TaskStep::sound)
        .field("workSound", &TaskStep::work_sound)
        .field("onDone", &TaskStep::on_done)
        .field("onRestore", &TaskStep::on_restore);
}

FD_REGISTER(TaskStep);
