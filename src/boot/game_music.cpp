// Keeps the first music object alive across scene loads.
#include "boot/game_music.h"

#include "progress/game_state.h"

using namespace fd;

namespace {
struct GameMusicState {
    Ref<GameMusic> instance;
};
const bool gamemusic_state_cleared = clear_on_reset<GameMusicState>("GameMusic");
}  // namespace

Ref<GameMusic>& GameMusic::instance() { return game_held<GameMusicState>().instance; }


void GameMusic::awake() {
    if (!instance()) {
        instance() = this;
        world().dont_destroy_on_load(&game_object());
        return;
    }
    // Switched off first, so the copy's own music never starts before it is gone.
    game_object().set_active(false);
    world().destroy(&game_object());
}

FD_REGISTER_AS(GameMusic, "gameMusicScript");
