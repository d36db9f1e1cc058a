// LookAtCamera: turns its object to face a camera, once at scene start or every frame (labels, markers).
#pragma once

#include "engine/render/camera.h"
#include "engine/core/engine.h"

class LookAtCamera : public fd::Component {
public:
    fd::Ref<fd::Camera> lookAtCamera;  // none: the scene's main camera, taken at scene start
    bool lookOnlyOnAwake = false;

    void start() override;
    void update() override;
    // Points the object's forward axis at the camera, world up as up.
    void LookCam();

    static void bind(fd::Bind<LookAtCamera>& b);
};
