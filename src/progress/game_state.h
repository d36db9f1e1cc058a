// What the game keeps for the whole process (the live director, the ad managers, the
// checkpoint car, ...): held by the engine, so Engine::reset clears it with the rest.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/core/layer_hooks.h"

// The one T of the game, made on first use.
template <class T>
T& game_held() {
    return fd::Engine::held<T>(fd::Layer::Game);
}

// Called once from a static initialiser of the file that owns T: Engine::reset puts T
// back to T{} after the world is gone.
template <class T>
bool clear_on_reset(const char* name) {
    fd::layer_hooks::add_engine_reset(fd::Layer::Game, name, [] { game_held<T>() = T{}; });
    return true;
}
