// What a checkpoint restart carries over the reload of the gameplay scene besides its three
// saved keys: how far the step that was on had come, and where the dice hid things.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

struct CheckpointProgress {
    bool held = false;
    int32_t level = -1;
    int32_t step = -1;            // the child of the level's chain that was on
    std::vector<bool> parts;      // per child of that step: done (a gathering group's things)
    std::vector<int32_t> hidden;  // each hiding place under the chain, in tree order: its place
};

namespace checkpoint {

// Taken just before the reload, from the level's chain with child `step` on.
CheckpointProgress record(fd::GameObject& chain, int32_t level, int32_t step);

// The record kept for the next start of the gameplay scene; taking it leaves none, so a
// record never outlives the start that follows it.
void keep(CheckpointProgress progress);
CheckpointProgress take();

// After the reload, before child `step` is switched on again: the dice's things where they
// were hidden, the passed steps' lasting state, and the parts of `step` that were done.
// `progress` is the record of this level and step, or nullptr when there is none.
void resume(fd::GameObject& chain, int32_t step, const CheckpointProgress* progress);

}  // namespace checkpoint
