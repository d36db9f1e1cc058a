// The engine: the one owner of the world and of every layer's process-wide state, and the
// order in which they are reset and destroyed, so a fresh start is one call, always alike.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/layer_hooks.h"

namespace fd {

class World;

// A layer's state kept by the engine; see Engine::held.
class EnginePart {
public:
    virtual ~EnginePart() = default;
};

class Engine {
public:
    static Engine& get();

    World& world() { return *world_; }

    // The one `T` of the process, kept by the engine for `layer`: made on first use (so
    // static initialisers may reach it), destroyed with the engine after the world, whose
    // last callbacks may still need it, the highest layer first, so that what a part's
    // destructor calls below it is still there. Each file keeps its state this way instead
    // of in a static of its own.
    template <class T>
    static T& held(Layer layer) {
        static T* const value = [layer] {
            auto part = std::make_unique<Held<T>>();
            T* v = &part->value;
            get().keep(layer, std::move(part));
            return v;
        }();
        return *value;
    }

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
    template <class T>
    struct Held final : EnginePart {
        T value;
    };

    Engine();
    ~Engine();
    void keep(Layer layer, std::unique_ptr<EnginePart> part);

    struct Kept {
        Layer layer;
        std::unique_ptr<EnginePart> part;
    };
    std::unique_ptr<World> world_;
    std::mutex parts_lock_;    // parts are made on whichever thread first reaches them
    std::vector<Kept> parts_;  // in the order they were made
};

}  // namespace fd
