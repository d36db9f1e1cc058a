// The engine's one instance, the world it owns and the fixed order of a reset.
#include "engine/core/engine_state.h"

#include "engine/core/engine.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/log.h"

namespace fd {
namespace {

const char* layer_name(Layer l) {
    switch (l) {
        case Layer::Core: return "core";
        case Layer::Services: return "services";
        case Layer::Physics: return "physics";
        case Layer::Render: return "render";
        case Layer::Ui: return "ui";
        case Layer::Audio: return "audio";
        case Layer::Animation: return "animation";
        case Layer::Actors: return "actors";
        case Layer::Nav: return "nav";
        case Layer::Sdk: return "sdk";
        case Layer::Game: return "game";
    }
    return "?";
}

}  // namespace

Engine& Engine::get() {
    static Engine engine;
    return engine;
}

// Made on first use, so static initialisers of any file may reach the world.
Engine::Engine() : world_(std::make_unique<World>()) {}

Engine::~Engine() {
    world_.reset();
    // Highest layer first; within a layer, the newest first.
    while (!parts_.empty()) {
        auto last = parts_.end() - 1;
        for (auto it = parts_.begin(); it != parts_.end(); ++it)
            if (it->layer >= last->layer) last = it;
        std::unique_ptr<EnginePart> part = std::move(last->part);
        parts_.erase(last);  // out of the list first: its destructor may make another part
    }
}

// A part may first be reached on a worker (the scene reader loads the first asset, and the
// asset cache with it) while the main thread makes another.
void Engine::keep(Layer layer, std::unique_ptr<EnginePart> part) {
    std::lock_guard hold(parts_lock_);
    parts_.push_back({layer, std::move(part)});
}

// The reference is taken once: every handle lookup comes through here.
World& world() {
    static World& w = Engine::get().world();
    return w;
}

void Engine::reset() {
    world_->reset();
    for (const layer_hooks::EngineReset& r : layer_hooks::engine_resets()) r.fn();
    Log::reset();
}

std::vector<std::string> Engine::reset_order() const {
    std::vector<std::string> order{"world"};
    for (const layer_hooks::EngineReset& r : layer_hooks::engine_resets())
        order.push_back(std::string(layer_name(r.layer)) + ": " + r.name);
    order.push_back("log");
    return order;
}

}  // namespace fd
