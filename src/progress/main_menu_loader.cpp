// Direct load of build index 1.
#include "progress/main_menu_loader.h"

#include "engine/core/scenes.h"

using namespace fd;

void MainMenuLoader::load_scene() { world().scenes().load(1); }

// The string is the name the method is bound under, so it must survive a renaming.
void MainMenuLoader::bind(Bind<MainMenuLoader>& b) { b.op("LoadScene", &MainMenuLoader::load_scene); }
FD_REGISTER_AS(MainMenuLoader, "SceneLoad");
