// The one persistent music object: the first survives every scene, later copies go.
#pragma once

#include "engine/core/engine.h"

class gameMusicScript : public fd::Component {
public:
    void awake() override;
    static void bind(fd::Bind<gameMusicScript>&) {}

private:
    static fd::Ref<gameMusicScript> instance;
};
