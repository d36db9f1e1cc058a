// The self-hiding object.
#include "progress/hide_after_start.h"

using namespace fd;

void HideAfterStart::start() { start_routine(*this, hide_later()); }

Routine HideAfterStart::hide_later() {
    // The coroutine suspends here for four seconds, so start() returns without waiting for the
    // hiding.
    co_await wait(4.0);
    game_object().set_active(false);
}

FD_REGISTER_AS(HideAfterStart, "load");
