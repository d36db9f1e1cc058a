// Hides its own object when the back key is released.
#pragma once

#include "engine/core/engine.h"

class HideOnBackKey : public fd::Component {
public:
    void update() override;
    static void bind(fd::Bind<HideOnBackKey>&) {}
};
