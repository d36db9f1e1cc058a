// Room and opening registration and the check of their scene values.
#include "engine/render/room.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/log.h"

namespace fd {

namespace {

// Checks the boxes of rooms and openings as they wake and registers the fields scene files may
// set. A box that fails is logged with its object's path and shrunk to zero, so later readers
// never meet the rejected extents.
bool is_size(Vec3 v) { return std::isfinite(v.x + v.y + v.z) && v.x >= 0 && v.y >= 0 && v.z >= 0; }

std::string text(Vec3 v) {
    std::ostringstream out;
    out << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return out.str();
}

std::string text(float f) {
    std::ostringstream out;
    out << f;
    return out.str();
}

}  // namespace

void Room::awake() {
    // Walls stand on both sides, so twice the thickness must stay below the shorter horizontal
    // side: 0.3 against 14.15 passes. The strict comparison also refuses a room with no width or
    // depth.
    const bool wall_fits = std::isfinite(wall) && wall >= 0 && 2 * wall < std::min(size.x, size.z);
    if (is_size(size) && wall_fits) return;
    Log::engine(LogLevel::Error, game_object().path() + " (Room): size " + text(size) + " with walls " +
                                     text(wall) + " thick is not a room; it hides nothing");
    // Cleared only after the message, which prints the rejected size.
    size = {0, 0, 0};
}

void Room::bind(Bind<Room>& b) {
    b.field("center", &Room::center).field("size", &Room::size).field("wall", &Room::wall).field("openTop", &Room::open_top);
}
FD_REGISTER(Room);

void Opening::awake() {
    if (is_size(size)) return;
    Log::engine(LogLevel::Error,
                game_object().path() + " (Opening): size " + text(size) + " is not a size; the opening is shut");
    size = {0, 0, 0};
}

void Opening::bind(Bind<Opening>& b) { b.field("center", &Opening::center).field("size", &Opening::size); }
FD_REGISTER(Opening);

}  // namespace fd
