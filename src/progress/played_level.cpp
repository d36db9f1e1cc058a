// The level being played, and whether a level scene is running.
#include "progress/played_level.h"

#include <string>

#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "progress/game_state.h"
#include "progress/keys.h"

using namespace fd;

namespace {

struct State {
    Ref<Component> director;
    bool range_reported = false;
};
State& state() { return game_held<State>(); }
const bool registered = clear_on_reset<State>("played level");

}  // namespace

namespace played_level {

int32_t current() {
    int32_t stored = PlayerPrefs::GetInt(keys::curr_level);
    if (stored >= 0 && stored < kLevelCount) return stored;
    // Why: an edited store must not index past the per-level lists; the whole scene
    // then plays level 0, and the store is left as it is. Said on the engine's channel,
    // which the game's log switch does not silence.
    if (!state().range_reported) {
        state().range_reported = true;
        Log::engine(LogLevel::Error,
                    "gameMan: saved level " + std::to_string(stored) + " is outside 0-15; playing level 0");
    }
    return 0;
}

bool in_play() { return state().director.get() != nullptr; }

void set_director(Component& director) {
    state().director = Ref<Component>(&director);
    state().range_reported = false;
}

}  // namespace played_level
