// The dice hide the thing: it becomes a child of the chosen place.
#include "tasks/hiding_place.h"

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "tasks/level_props.h"

using namespace fd;

void HidingPlace::start() {
    if (!LevelProps::played_here(game_object())) return;  // another level's: the dice stay untouched
    if (!thing.get() || places.empty()) {
        Log::info("HidingPlace on " + game_object().path() + ": nothing to hide or nowhere to hide it");
        return;
    }
    chosen_ = Random::range(0, static_cast<int>(places.size()));
    GameObject* place = places[chosen_].get();
    if (!place) return;
    thing->set_parent(place, false);
    thing->transform().local_position = Vec3{};
    thing->transform().local_rotation = Quat{};
    Log::info("HidingPlace: " + thing->name() + " hidden at " + place->name());
}

void HidingPlace::bind(Bind<HidingPlace>& b) { b.field("thing", &HidingPlace::thing).field("places", &HidingPlace::places); }

FD_REGISTER(HidingPlace);
