// --watch: a saved level, world or prefab file is checked, and the level played starts
// again from the files at the step it was on, the walker where it stood.
#pragma once

#include <optional>
#include <string>

#include "app/frontend/file_watch.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace fd::frontend {

class LevelReload {
public:
    // Watches levels/, world/ and prefabs/ of the asset folder. False with why.
    bool start(std::string& error);
    // Once a frame, after the game's steps: a flag read, unless something was saved.
    void frame();

private:
    void reload();
    void place_walker();

    struct Pose {
        Vec3 position;
        Quat rotation;
        ComponentId director;  // the director before the reload: the new one places the walker
    };
    FileWatch watch_;
    std::optional<Pose> walker_;
};

}  // namespace fd::frontend
