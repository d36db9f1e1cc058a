// The checkpoint record: taken from the chain before the reload, laid back on it after.
#include "tasks/checkpoint.h"

#include <utility>

#include "progress/game_state.h"
#include "tasks/hiding_place.h"
#include "tasks/task_group.h"
#include "tasks/task_step.h"

using namespace fd;

namespace {

// Visits the object itself before its children, depth first, so an unchanged tree gives the same
// order each time; the record's `hidden` list is matched by that order alone.
template <class F>
void each_hiding_place(const GameObject& obj, F&& fn) {
    if (HidingPlace* h = obj.get_component<HidingPlace>()) fn(*h);
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) each_hiding_place(*child, fn);
}

CheckpointProgress& kept() { return game_held<CheckpointProgress>(); }
const bool kept_cleared = clear_on_reset<CheckpointProgress>("checkpoint progress");

}  // namespace

namespace checkpoint {

CheckpointProgress record(GameObject& chain, int32_t level, int32_t step) {
    CheckpointProgress p;
    p.held = true;
    p.level = level;
    p.step = step;
    if (GameObject* on = chain.child(step))
        for (ObjectId id : on->children()) {
            GameObject* part = world().object(id);
            const TaskStep* s = part ? part->get_component<TaskStep>() : nullptr;
            // A child without a TaskStep still adds false, so entry i stays child i's for
            // resume(): a done step, a sign and an open step give true, false, false.
            p.parts.push_back(s && s->done());
        }
    // A place that has hidden nothing adds its -1 too, which keeps the order; hide_at() ignores it
    // later.
    each_hiding_place(chain, [&](HidingPlace& h) { p.hidden.push_back(h.chosen()); });
    return p;
}

void keep(CheckpointProgress progress) { kept() = std::move(progress); }

// Leaves a default record behind, so a second take() gets one with `held` false.
CheckpointProgress take() { return std::exchange(kept(), CheckpointProgress{}); }

void resume(GameObject& chain, int32_t step, const CheckpointProgress* progress) {
    // Hidden first: a thing put away since is moved on from its hiding place by the restore.
    if (progress) {
        size_t i = 0;
        each_hiding_place(chain, [&](HidingPlace& h) {
            // Places beyond the end of the record are left as they are.
            if (i < progress->hidden.size()) h.hide_at(progress->hidden[i]);
            ++i;
        });
    }
    // Runs with or without a record, and covers children 0 to step - 1 only.
    TaskStep::restore_passed(chain, step);
    GameObject* on = chain.child(step);
    if (!on || !progress) return;
    for (size_t i = 0; i < progress->parts.size() && i < on->children().size(); ++i) {
        if (!progress->parts[i]) continue;
        if (GameObject* part = world().object(on->children()[i]))
            if (TaskStep* s = part->get_component<TaskStep>()) s->restore();
    }
}

}  // namespace checkpoint
