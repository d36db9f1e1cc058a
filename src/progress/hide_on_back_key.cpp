// The back key closes the panel that carries this component.
#include "progress/hide_on_back_key.h"

#include "engine/core/input.h"

using namespace fd;

void HideOnBackKey::update() {
    if (Input::key_up(Key::Escape)) game_object().set_active(false);
}

FD_REGISTER_AS(HideOnBackKey, "GoAwayAtEscapeKey");
