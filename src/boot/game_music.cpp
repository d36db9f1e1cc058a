// Keeps the first music object alive across scene loads.
#include "boot/game_music.h"

using namespace fd;

Ref<GameMusic> GameMusic::instance;

void GameMusic::awake() {
    if (!instance) {
        instance = this;
        world().dont_destroy_on_load(&game_object());
        return;
    }
    // Switched off first, so the copy's own music never starts before it is gone.
    game_object().set_active(false);
    world().destroy(&game_object());
}

FD_REGISTER_AS(GameMusic, "gameMusicScript");
