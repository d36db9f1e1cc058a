// A designer's helper component: show, hide or toggle objects from scene bindings.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace fd {

class SceneActions : public Component {
public:
    void show(GameObjectRef obj) { obj->set_active(true); }
    void hide(GameObjectRef obj) { obj->set_active(false); }
    void toggle(GameObjectRef obj) { obj->set_active(!obj->active_self()); }
    void log(std::string text) { Log::info(text); }
    static void bind(Bind<SceneActions>& b);
};

}  // namespace fd
