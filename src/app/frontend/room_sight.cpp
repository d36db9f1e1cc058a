// What the view can see: boxes against the frustum, and what the walls of rooms hide.
#include "app/frontend/room_sight.h"

#include <algorithm>
#include <cmath>

#include "app/frontend/render_parts.h"

namespace fd::frontend {

namespace detail {

// Rows of a column-major matrix: m[col][row].
void frustum_planes(const Mat4& m, Plane out[6]) {
    auto row = [&](int r) { return Plane{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Plane p, Plane q, float s) { return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d}; };
    out[0] = add(r3, r0, 1), out[1] = add(r3, r0, -1);
    out[2] = add(r3, r1, 1), out[3] = add(r3, r1, -1);
    out[4] = add(r3, r2, 1), out[5] = add(r3, r2, -1);
}

bool box_in_planes(const Plane planes[6], const Bounds& b) { return frontend::box_in_planes(planes, 6, b); }

}  // namespace detail

bool box_in_planes(const Plane* planes, int count, const Bounds& b) {
    for (int i = 0; i < count; ++i) {
        const Plane& p = planes[i];
        // The box corner farthest along the plane's normal.
        float x = p.a >= 0 ? b.max.x : b.min.x, y = p.b >= 0 ? b.max.y : b.min.y, z = p.c >= 0 ? b.max.z : b.min.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0) return false;
    }
    return true;
}

namespace {

// The plane through three points, keeping the side `inside` is on.
Plane plane_through(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    Vec3 n = cross(b - a, c - a);
    Plane p{n.x, n.y, n.z, -dot(n, a)};
    if (dot(n, inside) + p.d < 0) p = {-p.a, -p.b, -p.c, -p.d};
    return p;
}

}  // namespace

void RoomSight::look(const std::vector<RoomDraw>& rooms, const std::vector<OpeningDraw>& openings, Vec3 eye) {
    rooms_.assign(rooms.begin(), rooms.end());
    sides_.clear();
    portals_.clear();
    for (const RoomDraw& r : rooms_)
        sides_.push_back(r.inner.contains(eye) ? Side::Inside : r.outer.contains(eye) ? Side::Walls : Side::Outside);
    openings_.clear();
    for (const OpeningDraw& o : openings) {
        if (o.room >= rooms_.size()) continue;
        openings_.push_back(o);
        if (sides_[o.room] != Side::Walls) add_portal(o.box, o.room, eye);
    }
    for (uint32_t r = 0; r < rooms_.size(); ++r) {
        if (!rooms_[r].open_top || sides_[r] == Side::Walls) continue;
        // No roof: the space over the walls, as wide as the room inside them.
        const Bounds& in = rooms_[r].inner;
        add_portal({{in.min.x, rooms_[r].outer.max.y, in.min.z}, {in.max.x, rooms_[r].outer.max.y, in.max.z}}, r, eye);
    }
}

// The opening as the square across its thinnest side through its middle: a sight line
// through the whole hole passes through that square.
void RoomSight::add_portal(const Bounds& hole, uint32_t room, Vec3 eye) {
    const Vec3 size = hole.max - hole.min, mid = (hole.min + hole.max) * 0.5f;
    const int across = size.x <= size.y && size.x <= size.z ? 0 : size.y <= size.z ? 1 : 2;
    auto axis = [](int i) { return Vec3{i == 0 ? 1.0f : 0, i == 1 ? 1.0f : 0, i == 2 ? 1.0f : 0}; };
    const Vec3 n = axis(across), u = axis((across + 1) % 3), v = axis((across + 2) % 3);
    auto along = [](Vec3 p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; };
    const float hu = along(size, (across + 1) % 3) * 0.5f, hv = along(size, (across + 2) % 3) * 0.5f;
    Portal p{};
    p.room = room;
    const float from_eye = dot(mid - eye, n);
    p.everything = std::fabs(from_eye) < 0.05f;
    if (!p.everything) {
        const Vec3 corners[4] = {mid - u * hu - v * hv, mid + u * hu - v * hv, mid + u * hu + v * hv, mid - u * hu + v * hv};
        // Beyond the square, seen from the eye...
        const Vec3 ahead = eye + (mid - eye) * 2.0f;
        p.planes[0] = plane_through(corners[0], corners[1], corners[2], ahead);
        // ...and within the lines from the eye past its edges.
        for (int k = 0; k < 4; ++k) p.planes[k + 1] = plane_through(eye, corners[k], corners[(k + 1) % 4], mid);
    }
    portals_.push_back(p);
}

bool RoomSight::hides_shadow(const Bounds& caster, const Bounds& reach) const {
    for (uint32_t r = 0; r < rooms_.size(); ++r) {
        const Bounds& in = rooms_[r].inner;
        // From inside a room its shadows fall down onto its own floor and things, or out
        // through its openings: the walls stop the rest.
        if (sides_[r] != Side::Outside || !in.contains(caster)) continue;
        auto out_through = [&](const OpeningDraw& o) { return o.room == r && o.box.overlaps(reach); };
        if (std::any_of(openings_.begin(), openings_.end(), out_through)) continue;
        const Bounds inside{{std::max(reach.min.x, in.min.x), std::max(reach.min.y, in.min.y), std::max(reach.min.z, in.min.z)},
                            {std::min(reach.max.x, in.max.x), std::min(reach.max.y, in.max.y), std::min(reach.max.z, in.max.z)}};
        if (hides(inside)) return true;
    }
    return hides(reach);
}

bool RoomSight::hides(const Bounds& box) const {
    for (uint32_t r = 0; r < rooms_.size(); ++r) {
        const Side side = sides_[r];
        const bool behind = side == Side::Inside ? !box.overlaps(rooms_[r].outer)
                            : side == Side::Outside ? rooms_[r].inner.contains(box)
                                                    : false;
        if (!behind) continue;
        bool seen = false;
        for (const Portal& p : portals_)
            if (p.room == r && (p.everything || box_in_planes(p.planes, 5, box))) {
                seen = true;
                break;
            }
        if (!seen) return true;
    }
    return false;
}

bool box_in_view(const Mat4& view_proj, const Bounds& box) {
    Plane planes[6];
    detail::frustum_planes(view_proj, planes);
    return detail::box_in_planes(planes, box);
}

}  // namespace fd::frontend
