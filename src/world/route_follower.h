// RouteFollower: moves its object round a closed loop of points at a steady pace (town traffic, birds).
#pragma once

#include <vector>

#include "engine/core/engine.h"

// The loop runs through the points in order and back to the first. Traffic keeps to its
// lane: `sideOffset` metres to the right of the way between two points.
class RouteFollower : public fd::Component {
public:
    std::vector<fd::GameObjectRef> points;
    float speed = 36;        // km/h
    float side_offset = 0;    // metres, right of travel
    float height = 0;        // metres above each point
    int32_t start_point = 0;  // the point it sets out from
    float turn_rate = 180;    // degrees per second its heading follows the way

    void start() override;
    void update() override;
    static void bind(fd::Bind<RouteFollower>& b);

private:
    fd::Vec3 lane_point(size_t i) const;
    size_t prev_ = 0, next_ = 0;
    bool ready_ = false;
};
