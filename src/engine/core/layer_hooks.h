// Passes of the layers above the core that the world runs without including them.
#pragma once

namespace fd::layer_hooks {

using Fn = void (*)();

// Registered from static initialisers of the higher layers (OBJECT libraries keep them).
// The contact pass runs once a frame, after the update pass; reset hooks run when the
// world is reset, in the order they were added.
void set_contact_pass(Fn fn);
void add_reset(Fn fn);

void run_contact_pass();
void run_resets();

}  // namespace fd::layer_hooks
