// What the view can see: world boxes against the frustum's planes, and what the walls of
// rooms hide from the eye.
#pragma once

#include <cstdint>
#include <vector>

#include "app/frontend/scene_view.h"

namespace fd::frontend {

// a x + b y + c z + d >= 0 on the side a plane keeps.
struct Plane {
    float a, b, c, d;
};
// False only when the box lies wholly on the side the plane drops.
bool box_in_planes(const Plane* planes, int count, const Bounds& box);

// What rooms hide from an eye (see Room): made once a frame from the rooms and their
// openings, it tells whether a world box is wholly behind walls that no opening sees
// through. An eye in a room's walls (a doorway) sees that room's both sides.
class RoomSight {
public:
    void look(const std::vector<RoomDraw>& rooms, const std::vector<OpeningDraw>& openings, Vec3 eye);
    bool hides(const Bounds& box) const;
    // Whether the shadow of `caster`, which can fall within `reach`, is hidden too.
    bool hides_shadow(const Bounds& caster, const Bounds& reach) const;

private:
    enum class Side : uint8_t { Inside, Outside, Walls };
    struct Portal {
        Plane planes[5];  // through the eye and the opening's edges, and the opening's own
        uint32_t room;
        bool everything;  // the eye is in the opening's plane
    };
    void add_portal(const Bounds& hole, uint32_t room, Vec3 eye);
    std::vector<RoomDraw> rooms_;
    std::vector<Side> sides_;
    std::vector<Portal> portals_;
    std::vector<OpeningDraw> openings_;  // of the rooms
};

// A world box against the frustum of a view-projection matrix: false only when the box
// is wholly outside one of its planes.
bool box_in_view(const Mat4& view_proj, const Bounds& world_box);

}  // namespace fd::frontend
