// Where the player hears from: the walker's head while one walks, the car while it is
// driven, else the camera; facing the way the view faces.
#pragma once

#include "app/frontend/scene_view.h"
#include "app/frontend/sound.h"

namespace fd::frontend {

void place_ear(Sound& sound, const SceneSnapshot& scene);

}  // namespace fd::frontend
