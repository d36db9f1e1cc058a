// The self-hiding object.
#include "progress/hide_after_start.h"

using namespace fd;

void load::start() { start_routine(*this, hideLater()); }

Routine load::hideLater() {
    co_await wait(4.0);
    game_object().set_active(false);
}

FD_REGISTER(load);
