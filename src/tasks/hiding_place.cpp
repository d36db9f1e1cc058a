// The dice hide the thing: it becomes a child of the chosen place.
#include "tasks/hiding_place.h"

#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"
#include "tasks/level_props.h"

using namespace fd;

void HidingPlace::start() {
    // A checkpoint restart hides it where the level's start did: the level director lays its
    // record back, before or after this start.
    if (chosen_ >= 0 || PlayerPrefs::GetInt(keys::is_restart_scene) == 1) return;
    if (!LevelProps::played_here(game_object())) return;  // another level's: the dice stay untouched
    if (!thing.get() || places.empty()) {
        Log::info("HidingPlace on " + game_object().path() + ": nothing to hide or nowhere to hide it");
        return;
    }
    hide_at(Random::range(0, static_cast<int>(places.size())));
}

void HidingPlace::hide_at(int32_t choice) {
    if (choice < 0 || choice >= static_cast<int32_t>(places.size()) || !thing.get()) return;
    GameObject* place = places[choice].get();
    if (!place) return;
    chosen_ = choice;
    thing->set_parent(place, false);
    thing->transform().local_position = Vec3{};
    thing->transform().local_rotation = Quat{};
    Log::info("HidingPlace: " + thing->name() + " hidden at " + place->name());
}

void HidingPlace::bind(Bind<HidingPlace>& b) { b.field("thing", &HidingPlace::thing).field("places", &HidingPlace::places); }

FD_REGISTER(HidingPlace);
