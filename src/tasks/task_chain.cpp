// The chain of a level's steps: which is on, what the bars say, the resume after a restart.
#include "tasks/task_chain.h"

#include "engine/core/log.h"
#include "engine/ui/navhud.h"
#include "tasks/mission_bar.h"
#include "tasks/task_group.h"
#include "tasks/task_step.h"

using namespace fd;

namespace {

void set_marker(GameObject* step, bool on) {
    if (NavMarker* marker = step ? step->get_component<NavMarker>() : nullptr) marker->set_enabled(on);
}

// nullptr means the object is no step, which is what is_step() tests. A TaskStep's label wins
// where an object carries a group too.
const std::string* label_of(const GameObject& step) {
    if (const TaskStep* s = step.get_component<TaskStep>()) return &s->label;
    if (const TaskGroup* g = step.get_component<TaskGroup>()) return &g->label;
    return nullptr;
}

// A group never counts as driven, so its label goes to the walking bar.
bool driven(const GameObject& step) {
    const TaskStep* s = step.get_component<TaskStep>();
    return s && s->kind == StepKind::Drive;
}

}  // namespace

bool TaskChain::is_step(const GameObject& child) const { return label_of(child) != nullptr; }

// A child that is no step (a sign, a spot) is passed over, wherever it stands.
GameObject* TaskChain::step_from(int32_t& index) const {
    // `index` is left on the step found: from 2, with a sign at 2 and a step at 3, it comes back
    // as 3.
    for (GameObject* child; (child = game_object().child(index)); ++index)
        if (is_step(*child)) return child;
    return nullptr;
}

void TaskChain::begin(Display display, int32_t from, CursorMoved moved) {
    display_ = std::move(display);
    moved_ = std::move(moved);
    TaskStep::restore_passed(game_object(), from);
    // No search past signs here: `from` has to be the step's own index.
    game_object().transform().child(from).game_object().set_active(true);
    move_cursor(from + 1);
}

void TaskChain::advance() {
    int32_t at = next_;
    GameObject* next = step_from(at);
    if (!next) {
        Log::error("the chain of " + game_object().name() + " has no step from " + std::to_string(next_) +
                   " on to switch on: the level's last step ends it");
        return;
    }
    next->set_active(true);
    // The cursor is set to a step's index plus one, so the child just before it is the step last
    // switched on, even when signs stand between that step and the next.
    if (next_ > 0) set_marker(game_object().child(next_ - 1), false);
    set_marker(next, true);
    move_cursor(at + 1);
}

void TaskChain::show_step(int32_t index) {
    GameObject* step = game_object().child(index);
    if (!step || !is_step(*step)) return;
    show_label(*step);
    set_marker(step, true);
}

// The label first, then the advance, then the hide: as the level files said it per step.
void TaskChain::step_done(GameObject& step) {
    // Kept as a reference to look up again at the end, since the step may be gone once the next
    // one has been switched on.
    GameObjectRef done(&step);
    int32_t at = next_;
    // Searches on a copy of the cursor; advance() repeats the search from next_ itself. Past the
    // last step the cursor stays put and only the closing words are shown.
    if (GameObject* next = step_from(at)) {
        show_label(*next);
        advance();
    } else if (GameObject* bar = display_.walking_bar.get()) {
        bar->transform().child(0).game_object().set_active(true);
        show_mission(*this, bar, done_label, kWalkingBarSeconds);
    }
    if (GameObject* d = done.get()) d->set_active(false);
}

void TaskChain::done_in_chain(GameObject& step) {
    if (GameObject* parent = step.parent())
        if (TaskChain* chain = parent->get_component<TaskChain>()) chain->step_done(step);
}

void TaskChain::show_label(const GameObject& step) {
    // Callers make sure first that the object is a step, as label_of() would give nullptr
    // otherwise.
    const std::string& label = *label_of(step);
    if (label.empty()) return;
    const bool car = driven(step);
    GameObject* bar = (car ? display_.car_bar : display_.walking_bar).get();
    if (bar) {
        // An earlier message's timed hide may have switched this child off, so it is switched on
        // before the new text plays.
        bar->transform().child(0).game_object().set_active(true);
        show_mission(*this, bar, label, car ? kCarBarSeconds : kWalkingBarSeconds);
    }
    if (Text* text = display_.in_level_text.get(); text && !car) text->text = label;
}

void TaskChain::move_cursor(int32_t next) {
    // Stored before the callback runs, so a follower that asks next() gets the new value.
    next_ = next;
    if (moved_) moved_(next_);
}

void TaskChain::bind(Bind<TaskChain>& b) { b.field("doneLabel", &TaskChain::done_label); }

FD_REGISTER(TaskChain);
