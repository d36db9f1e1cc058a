// MaterialBatch: merges the static meshes under its object into one mesh per material, drawn by holder objects.
#pragma once

#include <vector>

#include "engine/core/engine.h"

// Each holder is an object with an empty MeshFilter and a MeshRenderer wearing one
// material; every active, drawn mesh under the batch's object that wears that material
// is merged into it, and its own renderer is switched off (the object, its colliders and
// its spots stay). Subtrees tagged "movable" (doors, windows, things the errands take)
// are left to draw on their own, so they can still move, switch or disappear; such a
// subtree may carry a batch of its own, whose holders then move with it.
class MaterialBatch : public fd::Component {
public:
    static constexpr const char* kMovableTag = "movable";

    std::vector<fd::GameObjectRef> holders;

    void awake() override;

    static void bind(fd::Bind<MaterialBatch>& b);
};
