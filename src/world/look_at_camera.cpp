// Facing the camera.
#include "world/look_at_camera.h"

#include "engine/core/log.h"

// Turns the object towards a camera. start() settles which camera to use, falling back to the main
// one, and turns the object once if look_only_on_awake is set; otherwise update() does it every
// frame.
void LookAtCamera::start() {
    if (!look_at_camera) look_at_camera = fd::Camera::main();
    if (!look_at_camera) {
        // Said once here rather than as a fault every frame; the object keeps its rotation.
        fd::Log::engine(fd::LogLevel::Error, "LookAtCamera on " + game_object().path() +
                                                 ": no camera assigned and no camera tagged \"" +
                                                 fd::Camera::kMainCameraTag + "\" in the scene; it will not turn");
        return;
    }
    if (look_only_on_awake) look_cam();
}

void LookAtCamera::update() {
    if (!look_only_on_awake) look_cam();
}

void LookAtCamera::look_cam() {
    // The reference is resolved on each call; when it yields no camera, the object keeps its last
    // rotation.
    if (fd::Camera* cam = look_at_camera.get()) transform().look_at(cam->transform().position(), {0, 1, 0});
}

void LookAtCamera::bind(fd::Bind<LookAtCamera>& b) {
    b.field("lookAtCamera", &LookAtCamera::look_at_camera)
        .field("lookOnlyOnAwake", &LookAtCamera::look_only_on_awake)
        .op("LookCam", &LookAtCamera::look_cam);
}

FD_REGISTER(LookAtCamera);
