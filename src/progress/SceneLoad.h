// Loads the main menu directly from a control.
#pragma once

#include "platform/engine.h"

class SceneLoad : public fd::Component {
public:
    void LoadScene();
    static void bind(fd::Bind<SceneLoad>& b);
};
