// Loads the main menu directly from a control.
#pragma once

#include "engine/core/engine.h"

class SceneLoad : public fd::Component {
public:
    void LoadScene();
    static void bind(fd::Bind<SceneLoad>& b);
};
