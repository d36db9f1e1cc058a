// Passes of the layers above the core that the world and the engine run without including them.
#pragma once

#include <vector>

namespace fd {

class GameObject;

// The engine's folders, lowest first; a higher layer's state is reset before a lower one's.
enum class Layer { Core, Services, Physics, Render, Ui, Audio, Animation, Actors, Nav, Sdk, Game };

}  // namespace fd

namespace fd::layer_hooks {

using Fn = void (*)();
using ObjectFn = void (*)(GameObject&);

// Registered from static initialisers of the higher layers (OBJECT libraries keep them).
// The contact pass runs once a frame, after the update pass; reset hooks run when the
// world is reset, in the order they were added.
void set_contact_pass(Fn fn);
void add_reset(Fn fn);
// Runs after an object took a new parent: what it carries may move with another object now.
void set_reparented(ObjectFn fn);

// State a layer keeps for the whole process (the preference store, the platform services,
// the sandbox SDKs): untouched by a world reset, reset by `Engine::reset` after the world,
// the highest layer first.
void add_engine_reset(Layer layer, const char* name, Fn fn);

struct EngineReset {
    Layer layer;
    const char* name;
    Fn fn;
};

void run_contact_pass();
void run_resets();
void run_reparented(GameObject& obj);
// The engine resets in the order they run.
const std::vector<EngineReset>& engine_resets();

}  // namespace fd::layer_hooks
