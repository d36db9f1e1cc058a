// MeshCombinerScript: merges the meshes of its object and active descendants into one mesh when it is created.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/material.h"

class MeshCombinerScript : public fd::Component {
public:
    bool needMeshcollider = true;
    fd::AssetPtr<fd::Material> objectMaterial;

    void awake() override;

    static void bind(fd::Bind<MeshCombinerScript>& b);
};
