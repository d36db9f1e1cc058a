// Passes of the layers above the core that the world runs without including them.
#pragma once

namespace fd {
class GameObject;
}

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

void run_contact_pass();
void run_resets();
void run_reparented(GameObject& obj);

}  // namespace fd::layer_hooks
