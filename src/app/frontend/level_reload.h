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
    bool restarted();

    // A restart asked for and not yet seen through: saves meanwhile wait for it.
    struct Restart {
        ComponentId director;  // the one before: the new one resumes the chain
        bool walker = false;   // the walker was out (not at the wheel): where she stood
        Vec3 position{};
        Quat rotation{};
        int frames = 0;
    };
    FileWatch watch_;
    std::optional<Restart> restart_;
};

}  // namespace fd::frontend
