// Loads the main menu directly from a control.
#pragma once

#include "engine/core/engine.h"

class MainMenuLoader : public fd::Component {
public:
    void load_scene();
    static void bind(fd::Bind<MainMenuLoader>& b);
};
