// What tests of the game add to the engine's fixture: the shipped scenes and the game's build table.
#pragma once

#include "app/game.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "support/fixture.h"

namespace fd::test {

// The shipped assets and the game's own build table, for tests that load real scenes.
inline void use_game_scenes() {
    Assets::set_root(FD_DEFAULT_ASSET_DIR);
    world().scenes().set_build_table(Game::build_table());
}

}  // namespace fd::test
