// The window front-end: the game drawn, heard and played with keyboard and mouse.
#pragma once

#include "app/options.h"

namespace fd::frontend {

// A window can be opened: there is a display, or SDL_VIDEODRIVER names a driver.
bool display_available();

// Plays the game in a window; with --screenshot writes a frame and exits, with
// --bench-frames times frames of the gameplay scene. Screenshots and timing draw off
// screen when there is no display. A plain game whose window cannot open runs
// headless instead. Returns the exit status.
int run_window(const Options& opt);

}  // namespace fd::frontend
