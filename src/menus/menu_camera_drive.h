// The slow drive behind the main menu: the camera glides from stop to stop through the
// house and the garden, each stop an object whose first child is the point it looks at.
#pragma once

#include <vector>

#include "engine/core/engine.h"

class MenuCameraDrive : public fd::Component {
public:
    std::vector<fd::GameObjectRef> stops;
    float seconds_per_stop = 14;  // from one stop to the next, in real time

    void start() override;
    void update() override;
    static void bind(fd::Bind<MenuCameraDrive>& b);

private:
    struct Stop {
        fd::Vec3 eye, look;
    };
    std::vector<Stop> path_;  // read once at start: the stops do not move
    double t_ = 0;
};
