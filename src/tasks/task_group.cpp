// Gathering steps: the list and the end of the group.
#include "tasks/task_group.h"

#include "tasks/task_chain.h"
#include "tasks/task_prompt.h"
#include "tasks/task_step.h"

using namespace fd;

namespace {
// Goes over direct children only: a step deeper in the tree is neither counted nor listed, and a
// child without a TaskStep is skipped.
template <class F>
void each_step(const GameObject& group, F&& fn) {
    for (ObjectId id : group.children())
        if (GameObject* child = world().object(id))
            if (TaskStep* s = child->get_component<TaskStep>()) fn(*s);
}
}  // namespace

int32_t TaskGroup::done_count() const {
    int32_t n = 0;
    each_step(game_object(), [&](TaskStep& s) { n += s.done() ? 1 : 0; });
    return n;
}

int32_t TaskGroup::step_count() const {
    int32_t n = 0;
    each_step(game_object(), [&](TaskStep&) { ++n; });
    return n;
}

std::string TaskGroup::list_text() const {
    std::string out;
    each_step(game_object(), [&](TaskStep& s) {
        // A step without a list label stays off the list but still counts in step_count(), so the
        // group waits for it.
        if (s.list_label.empty()) return;
        if (!out.empty()) out += '\n';
        out += s.done() ? "[x] " : "[ ] ";
        out += s.list_label;
    });
    return out;
}

void TaskGroup::on_enable() {
    // Built anew each time the group comes on, so steps restored before that are ticked already.
    if (TaskPrompt* prompt = TaskPrompt::instance().get()) prompt->set_list(list_text());
}

void TaskGroup::on_disable() {
    if (TaskPrompt* prompt = TaskPrompt::instance().get()) prompt->set_list("");
}

void TaskGroup::step_done(TaskStep&) {
    if (done_) return;
    if (TaskPrompt* prompt = TaskPrompt::instance().get()) prompt->set_list(list_text());
    // Counted afresh; the reporting step has already set its own done flag. Of three steps, the
    // second gives 2 < 3 and returns, the third goes on.
    if (done_count() < step_count()) return;
    done_ = true;  // before the event: the chain may switch this group off
    GameObjectRef self(&game_object());
    on_done.raise();
    // The event's reactions may have removed the group, hence the lookup before the chain is told.
    if (GameObject* obj = self.get()) TaskChain::done_in_chain(*obj);
}

void TaskGroup::restore() {
    // Neither on_done nor the chain hears of a restore; each child step raises its own on_restore.
    done_ = true;
    each_step(game_object(), [](TaskStep& s) { s.restore(); });
}

void TaskGroup::bind(Bind<TaskGroup>& b) { b.field("label", &TaskGroup::label).field("onDone", &TaskGroup::on_done); }

FD_REGISTER(TaskGroup);
