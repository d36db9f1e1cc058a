// Facing the camera.
#include "world/look_at_camera.h"

#include "engine/core/log.h"

void LookAtCamera::start() {
    if (!lookAtCamera) lookAtCamera = fd::Camera::main();
    if (!lookAtCamera) {
        // Said once here rather than as a fault every frame; the object keeps its rotation.
        fd::Log::engine(fd::LogLevel::Error, "LookAtCamera on " + game_object().path() +
                                                 ": no camera assigned and no camera tagged \"" +
                                                 fd::Camera::kMainCameraTag + "\" in the scene; it will not turn");
        return;
    }
    if (lookOnlyOnAwake) LookCam();
}

void LookAtCamera::update() {
    if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
    if (fd::Camera* cam = lookAtCamera.get()) transform().look_at(cam->transform().position(), {0, 1, 0});
}

void LookAtCamera::bind(fd::Bind<LookAtCamera>& b) {
    b.field("lookAtCamera", &LookAtCamera::lookAtCamera)
        .field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake)
        .op("LookCam", &LookAtCamera::LookCam);
}

FD_REGISTER(LookAtCamera);
