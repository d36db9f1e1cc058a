// MeshCombiner: merges the meshes of its object and active descendants into one mesh when it is created.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/material.h"

class MeshCombiner : public fd::Component {
public:
    bool need_mesh_collider = true;
    fd::AssetPtr<fd::Material> object_material;

    void awake() override;

    static void bind(fd::Bind<MeshCombiner>& b);
};
