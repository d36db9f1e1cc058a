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

const std::string* label_of(const GameObject& step) {
    if (const TaskStep* s = step.get_component<TaskStep>()) return &s->label;
    if (const TaskGroup* g = step.get_component<TaskGroup>()) return &g->label;
    return nullptr;
}

bool driven(const GameObject& step) {
    const TaskStep* s = step.get_component<TaskStep>();
    return s && s->kind == StepKind::Drive;
}

}  // namespace

bool TaskChain::is_step(const GameObject& child) const { return label_of(child) != nullptr; }

void TaskChain::begin(Display display, int32_t from, CursorMoved moved) {
    display_ = std::move(display);
    moved_ = std::move(moved);
    TaskStep::restore_passed(game_object(), from);
    game_object().transform().child(from).game_object().set_active(true);
    move_cursor(from + 1);
}

void TaskChain::advance() {
    GameObject* next = game_object().child(next_);
    if (!next || !is_step(*next)) {
        Log::error("the chain of " + game_object().name() + " has no step " + std::to_string(next_) +
                   " to switch on: the level's last step ends it");
        return;
    }
    next->set_active(true);
    if (next_ > 0) set_marker(game_object().child(next_ - 1), false);
    set_marker(next, true);
    move_cursor(next_ + 1);
}

// The label first, then the advance, then the hide: as the level files said it per step.
void TaskChain::step_done(GameObject& step) {
    GameObjectRef done(&step);
    GameObject* next = game_object().child(next_);
    if (next && is_step(*next)) {
        show_label(*next);
        advance();
    } else if (GameObject* bar = display_.walkingBar.get()) {
        bar->transform().child(0).game_object().set_active(true);
        show_mission(*this, bar, doneLabel, kWalkingBarSeconds);
    }
    if (GameObject* d = done.get()) d->set_active(false);
}

void TaskChain::done_in_chain(GameObject& step) {
    if (GameObject* parent = step.parent())
        if (TaskChain* chain = parent->get_component<TaskChain>()) chain->step_done(step);
}

void TaskChain::show_label(const GameObject& step) {
    const std::string& label = *label_of(step);
    if (label.empty()) return;
    const bool car = driven(step);
    GameObject* bar = (car ? display_.carBar : display_.walkingBar).get();
    if (bar) {
        bar->transform().child(0).game_object().set_active(true);
        show_mission(*this, bar, label, car ? kCarBarSeconds : kWalkingBarSeconds);
    }
    if (Text* text = display_.inLevelText.get(); text && !car) text->text = label;
}

void TaskChain::move_cursor(int32_t next) {
    next_ = next;
    if (moved_) moved_(next_);
}

void TaskChain::bind(Bind<TaskChain>& b) { b.field("doneLabel", &TaskChain::doneLabel); }

FD_REGISTER(TaskChain);
