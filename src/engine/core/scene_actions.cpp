// Registration of the designer's helper component.
#include "engine/core/scene_actions.h"

namespace fd {

void SceneActions::bind(Bind<SceneActions>& b) {
    b.op("show", &SceneActions::show)
        .op("hide", &SceneActions::hide)
        .op("toggle", &SceneActions::toggle)
        .op("log", &SceneActions::log);
}
FD_REGISTER(SceneActions);

}  // namespace fd
