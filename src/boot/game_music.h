// The one persistent music object: the first survives every scene, later copies go.
#pragma once

#include "engine/core/engine.h"

class GameMusic : public fd::Component {
public:
    void awake() override;
    static void bind(fd::Bind<GameMusic>&) {}

private:
    static fd::Ref<GameMusic>& instance();
};
