// Scripted world actions: doors, turning objects, walking and driving, delayed show and
// hide, in-level cut-scenes and clips, pedal tilt, mesh toggle.
#include "level/gameMan.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/animation/tween.h"
#include "engine/actors/vehicle.h"

using namespace fd;

namespace {
// Disables the component alone; the object's active state is a separate matter for the caller.
void stop_animator(GameObject& obj) {
    if (auto* animator = obj.get_component<Animator>()) animator->set_enabled(false);
}
}  // namespace

// ---- shared delayed routines --------------------------------------------------------------

Routine gameMan::disableGameObject(GameObjectRef obj, float wait) {
    // The reference is a by-value parameter, so the coroutine keeps its own copy during the wait.
    // The object is used after the delay and must still exist then.
    co_await fd::wait(wait);
    obj->set_active(false);
}

Routine gameMan::enableGameObject(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    obj->set_active(true);
}

// ---- doors and turning objects ------------------------------------------------------------

void gameMan::___rotateDoorRight(GameObjectRef door) {
    Tweens::play(door, "right");
    // The opening tween and this routine start together: "reset" plays 15 seconds from now and the
    // rewind follows at 16.2 seconds.
    start_routine(*this, reverseDoorRotation(door));
    Log::info("inRightRot");
}

void gameMan::___rotateDoorLeft(GameObjectRef door) {
    Tweens::play(door, "left");
    start_routine(*this, reverseDoorRotation(door));
    Log::info("inLeftRot");
}

Routine gameMan::reverseDoorRotation(GameObjectRef door) {
    co_await fd::wait(15.0);
    Tweens::play(door, "reset");
    // Gives the "reset" tween 1.2 seconds to run; without the pause the rewind would cut in at
    // once.
    co_await fd::wait(1.2);
    Tweens::rewind(door);
}

void gameMan::rotateObjectTween(GameObjectRef obj, bool right) {
    // Must be set before the routine starts, since rotateObjectAndThenReset takes its direction
    // from this member and not from a parameter.
    isRightRotateDoor = right;
    if (right) start_routine(*this, rotateObjectAndThenReset(obj, 0, -90, 0, 7));
    else start_routine(*this, rotateObjectAndThenReset(obj, 0, -180, 0, 7));
}

void gameMan::_rotateObjectRightTween(GameObjectRef obj) { rotateObjectTween(obj, true); }

void gameMan::_rotateObjectLeftTween(GameObjectRef obj) { rotateObjectTween(obj, false); }

// With the wait of 7 passed by rotateObjectTween, the first turn starts at once and takes 2
// seconds, and the second turn starts at 21 seconds.
Routine gameMan::rotateObjectAndThenReset(GameObjectRef obj, float x, float y, float z, float wait) {
    Log::info(obj->name());
    // Read once: a later request does not turn this routine the other way.
    const bool right = isRightRotateDoor;
    Log::info(right ? "inRightRotateFun" : "inLeftRotateFun");
    Tweens::rotate_to(obj, {x, y, z}, 2.0f);
    // The wait is tripled, so 7 means 21 seconds. It counts from the start of the 2-second turn,
    // which leaves the object at rest for about 19.
    co_await fd::wait(wait * 3.0);
    // The final angle is a constant chosen by direction, 90 or 180, not the rotation the object
    // had when the routine began.
    Tweens::rotate_to(obj, right ? Vec3{0, 90, 0} : Vec3{0, 180, 0}, 2.0f);
    Log::info("done_RotateFun_Reset");
}

void gameMan::_driverReverseAnimationDoTweenafterTenSECONDS(GameObjectRef obj) {
    start_routine(*this, revinfDotweenAnimation(obj));
}

Routine gameMan::revinfDotweenAnimation(GameObjectRef obj) {
    co_await fd::wait(10.0);
    Tweens::rewind(obj);
}

// The 15 seconds equal the time reverseDoorRotation waits before it plays "reset"; keep the two in
// step if a trigger belongs to such a door.
void gameMan::_enableTrigerDoorAfterTime(GameObjectRef obj) { start_routine(*this, enablerTriggerObject(obj, 15.0f)); }

Routine gameMan::enablerTriggerObject(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    // Enables the component alone, so a trigger on an inactive object still waits for that object
    // to be activated.
    if (auto* trigger = obj->get_component<GenericActionTrigger>()) trigger->set_enabled(true);
}

// ---- walking and driving ------------------------------------------------------------------

void gameMan::enableRccControls(GameObjectRef player) {
    // Raised at once and cleared half a second later by rccEnablerWaiter, so it marks the time
    // between the request and the actual switch.
    gettingIn_ = true;
    start_routine(*this, rccEnablerWaiter(player));
}

void gameMan::disableRccControls(GameObjectRef player) {
    // The counterpart of gettingIn_: it stays set until rccDisablerWaiter has waited its half
    // second.
    gettingOut_ = true;
    start_routine(*this, rccDisablerWaiter(player));
}

// playersArr and driversInCar are parallel: the same index is the same family member on foot and
// at the wheel. The match is by object identity. The result is null for a player not in the list
// or an empty driver slot, so callers test it.
GameObject* gameMan::driverInCarOf(const GameObject& player) const {
    // Stops at the shorter list, so a walker without a matching driver entry is simply not found.
    for (size_t i = 0; i < playersArr.size() && i < driversInCar.size(); ++i)
        if (playersArr[i].get() == &player) return driversInCar[i].get();
    return nullptr;
}

// The walker goes and the same member shows at the wheel, moving with the car.
void gameMan::getInCar(GameObject& player) {
    // This inactive state is what rccDisablerWaiter later tests to decide whether the walker must
    // be placed beside the car.
    player.set_active(false);
    if (GameObject* driver = driverInCarOf(player)) driver->set_active(true);
    rccCanvas->set_active(true);
    rccCamera->set_active(true);
    VthirdPersonCamera->set_active(false);
}

// The driver's door, on the car's own source.
void gameMan::carDoorSound() {
    // A missing car or audio source only means silence; getting in or out goes on regardless.
    if (GameObject* car = carPlayer.get())
        if (auto* door = car->get_component<AudioSource>()) door->play();
}

Routine gameMan::rccEnablerWaiter(GameObjectRef player) {
    carDoorSound();
    co_await fd::wait(0.5);
    // Cleared just before the switch, so the flag is already down when the driving view comes on.
    gettingIn_ = false;
    getInCar(*player);
    faderEndLevel->set_active(false);
    // The animator is disabled as well as the object hidden, so showing the fader again doesn't by
    // itself restart its animation.
    stop_animator(*faderEndLevel);
}

// The order matters: door sound, half a second's pause, driving view off, walker placed, seated
// driver hidden, walker shown, walking camera on.
Routine gameMan::rccDisablerWaiter(GameObjectRef player) {
    carDoorSound();
    co_await fd::wait(0.5);
    gettingOut_ = false;
    rccCanvas->set_active(false);
    rccCamera->set_active(false);
    // Out of the car: beside the driver's door, where the parked car is not in the way.
    if (!player->active_self())
        if (GameObject* car = carPlayer.get())
            if (auto* controller = car->get_component<VehicleController>()) controller->place_beside_driver_door(*player);
    // Hidden before the walker is shown, so the same member is not present twice.
    if (GameObject* driver = driverInCarOf(*player)) driver->set_active(false);
    // Activated after the placement, so the walker appears at the door and not where the car was
    // entered.
    player->set_active(true);
    VthirdPersonCamera->set_active(true);
    faderEndLevel->set_active(false);
    stop_animator(*faderEndLevel);
}

// Moves the transform only. The car's speed isn't touched here; __stopCarSpeed is the separate
// call for that.
void gameMan::_changeCarPos(GameObjectRef pos) {
    carPlayer->transform().set_position(pos->transform().position());
    carPlayer->transform().set_rotation(pos->transform().rotation());
}

void gameMan::__stopCarSpeed(GameObjectRef car) {
    if (auto* controller = car->get_component<VehicleController>()) controller->stop_car();
}

// ---- delayed show and hide ----------------------------------------------------------------

void gameMan::_disableActionBtn() { start_routine(*this, disableGameObject(actionBtn, 0.2f)); }

void gameMan::_disableGameObject(GameObjectRef obj) { start_routine(*this, disableGameObject(obj, 5.0f)); }

// The delay is 2.5 seconds, half that of _disableGameObject.
void gameMan::_disableGameobjAfetrTwoSec(GameObjectRef obj) { start_routine(*this, disableGameObject(obj, 2.5f)); }

void gameMan::_driverActivateControlsAfetrTime(GameObjectRef obj) {
    start_routine(*this, activaateDeactivateControlsAfterTime(obj));
}

Routine gameMan::activaateDeactivateControlsAfterTime(GameObjectRef obj) {
    // After three seconds just the Image is enabled, so the object itself must already be active
    // for it to appear.
    co_await fd::wait(3.0);
    if (auto* image = obj->get_component<Image>()) image->set_enabled(true);
}

// ---- in-level cut-scenes and clips --------------------------------------------------------

void gameMan::_playTimeline(int32_t timeline) {
    // Cleared immediately, 0.8 seconds before the clip starts.
    isTesting = false;
    start_routine(*this, activateTimeline(timeline));
}

Routine gameMan::activateTimeline(int32_t timeline) {
    co_await fd::wait(0.8);
    // An index outside the list ends the routine quietly: with three clips, -1 and 3 both play
    // nothing.
    if (timeline < 0 || timeline >= static_cast<int32_t>(timelineClipsArrInLevel.size())) co_return;
    directorTimelineMan->play(timelineClipsArrInLevel[timeline]);
}

void gameMan::__playAudioTimeline(AssetPtr<AudioClip> clip) { start_routine(*this, playClipTimeline(std::move(clip))); }

Routine gameMan::playClipTimeline(AssetPtr<AudioClip> clip) {
    co_await fd::wait(0.2);
    // The source is looked up after the delay, on this component's own object.
    if (auto* source = get_component<AudioSource>()) {
        source->clip = clip;
        source->play();
    }
}

// ---- pedals and meshes --------------------------------------------------------------------

void gameMan::__carUiPresses(GameObjectRef obj) { obj->transform().rotate({30, 0, 0}); }

// Cancels the +30 degrees of __carUiPresses. Both are relative turns, so each press needs exactly
// one release or the pedal stays tilted.
void gameMan::__carUiReleased(GameObjectRef obj) { obj->transform().rotate({-30, 0, 0}); }

// Flips the current state, so a second call restores the first. The object stays active and only
// its drawing changes.
void gameMan::invertMeshRenderer(GameObjectRef obj) {
    if (auto* renderer = obj->get_component<MeshRenderer>()) renderer->set_enabled(!renderer->enabled());
}
