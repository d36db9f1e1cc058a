// LookAtCamera: turns its object to face a camera, once at scene start or every frame (labels, markers).
#pragma once

#include "engine/render/camera.h"
#include "engine/core/engine.h"

class LookAtCamera : public fd::Component {
public:
    fd::Ref<fd::Camera> look_at_camera;  // none: the scene's main camera, taken at scene start
    bool look_only_on_awake = false;

    void start() override;
    void update() override;
    // Points the object's forward axis at the camera, world up as up.
    void look_cam();

    static void bind(fd::Bind<LookAtCamera>& b);
};
