// Hiding the walking controls while the player drives.
#include "engine/actors/walking_controls.h"

#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/ui/onscreen_control.h"

namespace fd {

namespace {

// Acts once at each change between driving and walking: it switches the matching children off and
// remembers them, then switches just those back on, with hidden_ holding the state last applied.
bool walks_or_acts(const GameObject& obj) {
    if (obj.get_component<OnScreenStick>()) return true;
    const auto* c = obj.get_component<OnScreenControl>();
    return c && (c->key == Key::Action || c->key == Key::Sprint);
}

}  // namespace

void WalkingControls::update() {
    const bool driving = VehicleController::active() && !ThirdPersonInput::controlled();
    if (driving == hidden_) return;
    hidden_ = driving;
    if (driving) {
        put_away_.clear();
        // A child that is already inactive is passed over, so it stays inactive when walking
        // resumes.
        for (ObjectId id : game_object().children())
            if (GameObject* child = world().object(id); child && child->active_self() && walks_or_acts(*child)) {
                put_away_.push_back(GameObjectRef(child));
                child->set_active(false);
            }
        return;
    }
    // A remembered child that no longer exists gives a null pointer and is skipped.
    for (const GameObjectRef& r : put_away_)
        if (GameObject* child = r.get()) child->set_active(true);
    put_away_.clear();
}

void WalkingControls::bind(Bind<WalkingControls>&) {}
FD_REGISTER(WalkingControls);

}  // namespace fd
