// RouteFollower: moves its object round a closed loop of points at a steady pace (town traffic, birds).
#pragma once

#include <vector>

#include "engine/core/engine.h"

// The loop runs through the points in order and back to the first. Traffic keeps to its
// lane: `sideOffset` metres to the right of the way between two points. With `keepClear`,
// its solid body box looks ahead along its heading for anything moving in the world (the
// family car, a walker, a car in front going its way): it slows as that comes near and
// stands `keepClear` metres short of it until the way is free. A car coming the other
// way is passed. Held up a while by something coming at it (the family car turning in front
// of it), it backs off, so that one sees the way free; behind something standing in its
// lane (a parked car, a walker) it waits.
class RouteFollower : public fd::Component {
public:
    std::vector<fd::GameObjectRef> points;
    float speed = 36;        // km/h
    float side_offset = 0;    // metres, right of travel
    float height = 0;        // metres above each point
    int32_t start_point = 0;  // the point it sets out from
    float turn_rate = 180;    // degrees per second its heading follows the way
    float keep_clear = 0;     // metres it stops short of a body in its way; 0: it never looks

    float current_speed() const { return pace_; }  // km/h in the last frame

    void start() override;
    void update() override;
    static void bind(fd::Bind<RouteFollower>& b);

private:
    fd::Vec3 lane_point(size_t i) const;
    // Forwards (`oncoming` given: set when what it meets faces it) or backing (null).
    float clear_along(fd::Vec3 way, float look, bool* oncoming) const;
    size_t prev_ = 0, next_ = 0;
    float pace_ = 0;
    float waited_ = 0;  // seconds held up
    float backed_ = 0;  // metres backed off since its way was last clear
    bool facing_ = false;  // what held it up last faces it
    bool ready_ = false;
};
