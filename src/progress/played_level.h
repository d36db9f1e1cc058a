// The level being played: the stored "currLevel", kept inside the catalogue's range.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"

namespace played_level {

inline constexpr int32_t kLevelCount = 16;

// "currLevel" as stored, or level 0 when the store holds something outside 0-15 (said
// once per level scene).
int32_t current();
// A level scene is running: its director is awake and alive. Outside one, every level's
// props show.
bool in_play();
// Called by the director when it wakes: it is the level scene from now on.
void set_director(fd::Component& director);

}  // namespace played_level
