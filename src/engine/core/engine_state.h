// The engine: the one owner of the world, and the order in which the engine's state is
// reset, so that a fresh start is one call and always happens the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fd {

class World;

class Engine {
public:
    static Engine& get();

    World& world() { return *world_; }

    // Back to how a fresh process starts, in one fixed order:
    //   1. the world: its objects are destroyed (their last callbacks still reach every
    //      service), then routines, timers, hooks, scenes, the world's layer parts
    //      (physics, render settings), input and the clock;
    //   2. each layer's process state (layer_hooks::add_engine_reset), the highest layer
    //      first: the sandbox SDKs (the ad sandboxes forget everything with the world
    //      already, when it drops their pump), then the platform services and the
    //      preference store;
    //   3. the log: captured lines dropped, the game's switch on. Where lines go (terminal,
    //      file) is the host's choice and stays.
    void reset();
    // The steps of reset() in order ("world", "sdk: ad sandboxes", ..., "log").
    std::vector<std::string> reset_order() const;

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

private:
    Engine();
    ~Engine();
    std::unique_ptr<World> world_;
};

}  // namespace fd
