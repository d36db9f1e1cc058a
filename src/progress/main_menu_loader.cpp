// Direct load of build index 1.
#include "progress/main_menu_loader.h"

#include "engine/core/scenes.h"

using namespace fd;

void SceneLoad::LoadScene() { world().scenes().load(1); }

void SceneLoad::bind(Bind<SceneLoad>& b) { b.op("LoadScene", &SceneLoad::LoadScene); }
FD_REGISTER(SceneLoad);
