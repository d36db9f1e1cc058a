/*
 * Gives the sound one listener a call, placed at the first of walker, car and camera that is
 * there, each lifted off its origin except the camera.
 */
#include "app/frontend/ear.h"

#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"

namespace fd::frontend {

void place_ear(Sound& sound, const SceneSnapshot& scene) {
    Vec3 at = scene.view.position;
    if (ThirdPersonInput* walker = ThirdPersonInput::controlled())
        at = walker->transform().position() + Vec3{0, 1.5f, 0};
    else if (VehicleController* car = VehicleController::active())
        at = car->transform().position() + Vec3{0, 1.2f, 0};
    sound.set_listener(at, scene.view.rotation * Vec3{1, 0, 0});
}

}  // namespace fd::frontend
