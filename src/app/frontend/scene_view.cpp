// Gathers meshes, cameras and sound sources of the loaded scenes for the window.
#include "app/frontend/scene_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/highlight.h"
#include "engine/render/light.h"
#include "engine/render/room.h"
#include "engine/actors/car_camera.h"
#include "engine/actors/character.h"
#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "engine/core/scenes.h"
#include "engine/actors/vehicle.h"

namespace fd::frontend {

namespace {

// Turns the loaded scenes into one frame's SceneSnapshot and supplies the matrices that view it.
// gather_scene empties the snapshot, then sends the root objects through visit, which walks depth
// first, appends what it meets to the snapshot and notes camera candidates in a Found. When the
// walk is over, the view is picked from those candidates and take_pose copies it out. The snapshot
// keeps raw pointers to materials, audio sources and the follow camera, so it must not outlive
// them. The matrix functions work from a ViewPose alone, and project_point combines both matrices
// for a single point.
struct Found {
    CarCamera* car = nullptr;
    Camera* main = nullptr;
    Camera* any = nullptr;
    ThirdPersonCamera* follow = nullptr;
};

enum class Kind : uint8_t { Other, Filter, Renderer, Lamp, Room, Opening, Audio, CarCam, Follow, Cam, Highlight };

// The match is on the exact dynamic type: a class derived from Camera, say, comes out as Other.
// The static_casts in visit rely on this answer.
Kind kind_of(const std::type_info& t) {
    if (t == typeid(MeshFilter)) return Kind::Filter;
    if (t == typeid(MeshRenderer)) return Kind::Renderer;
    if (t == typeid(Light)) return Kind::Lamp;
    if (t == typeid(Room)) return Kind::Room;
    if (t == typeid(Opening)) return Kind::Opening;
    if (t == typeid(AudioSource)) return Kind::Audio;
    if (t == typeid(CarCamera)) return Kind::CarCam;
    if (t == typeid(ThirdPersonCamera)) return Kind::Follow;
    if (t == typeid(Camera)) return Kind::Cam;
    if (t == typeid(Highlight)) return Kind::Highlight;
    return Kind::Other;
}

// Told apart by the address of their type first: a scene holds a few dozen component
// types, and each failed comparison of two types is a comparison of their names, several
// per component of every object every frame.
struct Kinds {
    // Parallel arrays: slot i of both describes one type, so they must be written and swapped
    // together. They fill from the front, and a null type marks the end of the used slots.
    std::array<const std::type_info*, 64> type{};
    std::array<Kind, 64> kind{};
    size_t next = 0;

    Kind of(const std::type_info& t) {
        for (size_t i = 0; i < type.size() && type[i]; ++i)
            if (type[i] == &t) {
                // Copied before the swap, after which slot i holds the neighbour's kind.
                const Kind k = kind[i];
                // The commoner a type, the nearer the front: a world is mostly meshes.
                if (i > 0) std::swap(type[i], type[i - 1]), std::swap(kind[i], kind[i - 1]);
                return k;
            }
        const Kind k = kind_of(t);
        type[next] = &t;
        kind[next] = k;
        // Once all 64 slots are taken this wraps and overwrites from the front; a type pushed out
        // merely goes through kind_of again when next met.
        next = (next + 1) % type.size();
        return k;
    }
};

// A box about `center` of `size` in the frame of `t`, in the world.
Bounds box_of(const Transform& t, Vec3 center, Vec3 size) {
    return world_box({center - size * 0.5f, center + size * 0.5f}, t.local_to_world());
}

// Whether a matrix turns its axes onto the world's (by quarter turns, if at all): a box
// in its frame is then the same box in the world.
bool square_to_world(const Mat4& m) {
    // An axis passes when its image has one dominant component and the other two add up to at most
    // a thousandth of it, so scale does not matter. A turn of 1 degree gives about 1 and 0.017,
    // and fails.
    for (int c = 0; c < 3; ++c) {
        float big = 0, sum = 0;
        for (int r = 0; r < 3; ++r) big = std::max(big, std::fabs(m.m[c][r])), sum += std::fabs(m.m[c][r]);
        if (sum - big > 1e-3f * big) return false;
    }
    return true;
}

// Sets `room` to the new room's index, or leaves it as it was when the room is not gathered. A
// size of 6 x 3 x 4 with walls of 0.2 gives an inner box of 5.6 x 3 x 3.6.
void add_room(const Room& r, SceneSnapshot& out, int& room) {
    const Transform& t = r.transform();
    if (r.size.x <= 0 || !square_to_world(t.local_to_world())) return;
    // The floor and the top are the outer box's: only the walls have a thickness.
    const Vec3 inside = r.size - Vec3{2 * r.wall, 0, 2 * r.wall};
    // Taken before the push, so it is the index the new entry gets.
    room = int(out.rooms.size());
    out.rooms.push_back({box_of(t, r.center, r.size), box_of(t, r.center, inside), r.open_top});
}

// `room` and `flash` are passed by value: what an object changes reaches its own children but not
// its siblings. An inactive object hides its whole subtree, while a disabled component is skipped
// alone.
void visit(GameObject& obj, SceneSnapshot& out, Found& found, int room, float flash) {
    if (!obj.active_self()) return;
    MeshFilter* filter = nullptr;
    const Light* lamp = nullptr;
    MeshRenderer* renderer = nullptr;
    for (const auto& cp : obj.components()) {
        Component* c = cp.get();
        if (!c->enabled()) continue;
        // Lives on between calls, so the learned order carries over from frame to frame; one per
        // thread needs no lock.
        thread_local Kinds kinds;
        const Kind k = kinds.of(typeid(*c));
        if (k == Kind::Filter) filter = static_cast<MeshFilter*>(c);
        else if (k == Kind::Renderer) renderer = static_cast<MeshRenderer*>(c);
        else if (k == Kind::Lamp) {
            auto* l = static_cast<Light*>(c);
            lamp = l;
            out.lights.push_back({obj.transform().position(), l->color, l->range, l->intensity, l->night_only});
        } else if (k == Kind::Highlight) {
            flash = std::max(flash, static_cast<Highlight*>(c)->amount());
        } else if (k == Kind::Room) {
            add_room(*static_cast<Room*>(c), out, room);
        } else if (k == Kind::Opening) {
            auto* o = static_cast<Opening*>(c);
            // Below 0 no gathered room stands on or above this object, and the opening is dropped.
            // On a shared object the Room must come before its Opening in the component list to be
            // the one used.
            if (room >= 0) out.openings.push_back({box_of(o->transform(), o->center, o->size), uint32_t(room)});
        } else if (k == Kind::Audio) out.sources.push_back(static_cast<AudioSource*>(c));
        else if (k == Kind::CarCam && !found.car) found.car = static_cast<CarCamera*>(c);
        else if (k == Kind::Follow && !found.follow) found.follow = static_cast<ThirdPersonCamera*>(c);
        else if (k == Kind::Cam) {
            auto* cam = static_cast<Camera*>(c);
            // The first camera met wins, and the active scene is walked before the persistent one.
            if (!found.any) found.any = cam;
            if (!found.main && obj.tag() == Camera::kMainCameraTag) found.main = cam;
        }
    }
    // Done after the loop because filter, renderer, light and highlight may come in any order.
    if (filter && renderer) {
        const std::shared_ptr<Mesh>& mesh = filter->shared_mesh();
        if (mesh && !mesh->vertices.empty())
            out.meshes.push_back({mesh, renderer->material.get(), obj.transform().local_to_world(), obj.id(),
                                  !lamp || lamp->intensity <= 0 ? MeshDraw::Glow::None
                                  : lamp->night_only        ? MeshDraw::Glow::AtNight
                                                            : MeshDraw::Glow::Always,
                                  flash, renderer->cast_shadows, renderer->opacity});
    }
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) visit(*child, out, found, room, flash);
}

// Without an enabled Camera on the same object, the field of view and clip distances stay as `v`
// had them.
void take_pose(ViewPose& v, const Transform& t) {
    v.position = t.position();
    v.rotation = t.rotation();
    if (auto* cam = t.game_object().get_component<Camera>(); cam && cam->enabled()) {
        v.fov = cam->field_of_view;
        v.near_clip = cam->near_clip;
        v.far_clip = cam->far_clip;
    }
}

}  // namespace

void gather_scene(SceneSnapshot& out) {
    // Clearing keeps the vectors' storage, so a reused snapshot seldom allocates.
    out.meshes.clear();
    out.sources.clear();
    out.lights.clear();
    out.rooms.clear();
    out.openings.clear();
    out.view = ViewPose{};
    out.look = nullptr;
    Found found;
    World& w = world();
    for (int scene : {w.scenes().active_scene(), Scenes::kPersistent}) {
        if (scene < 0) continue;
        for (GameObject* root : w.roots(scene)) visit(*root, out, found, -1, 0);
        // When the active scene is itself the persistent one, stopping here keeps it from being
        // gathered twice.
        if (scene == Scenes::kPersistent) break;
    }
    if (found.car) {
        take_pose(out.view, found.car->transform());
    } else if (Camera* cam = found.main ? found.main : found.any) {
        take_pose(out.view, cam->transform());
        // The mouse gets a follow camera here only if it sits enabled on the very object that
        // gives the view.
        if (auto* f = cam->get_component<ThirdPersonCamera>(); f && f->enabled()) out.look = f;
    } else if (found.follow) {
        take_pose(out.view, found.follow->transform());
        out.look = found.follow;
    } else if (VehicleController* car = VehicleController::active()) {
        // Built just to read the default chase distances.
        CarCamera defaults;
        CameraPose p = CarCamera::chase_pose(car->transform(), defaults.distance, defaults.height, defaults.look_height);
        out.view.position = p.position;
        out.view.rotation = p.rotation;
    }
    Vec3 f = out.view.rotation * Vec3{0, 0, 1};
    // x comes first so that 0 lies along +Z and 90 along +X.
    out.view_yaw = std::atan2(f.x, f.z) * kRadToDeg;
}

// The centre moves as a point; the half extents go through the absolute values of the matrix,
// which gives the tightest axis-aligned box around the turned one. Half extents of 1, 1, 1 turned
// 45 degrees about Y become 1.414, 1, 1.414.
Bounds world_box(const Bounds& local, const Mat4& model) {
    Vec3 c = (local.min + local.max) * 0.5f, e = (local.max - local.min) * 0.5f;
    Vec3 wc = model.transform_point(c);
    Vec3 we{std::fabs(model.m[0][0]) * e.x + std::fabs(model.m[1][0]) * e.y + std::fabs(model.m[2][0]) * e.z,
            std::fabs(model.m[0][1]) * e.x + std::fabs(model.m[1][1]) * e.y + std::fabs(model.m[2][1]) * e.z,
            std::fabs(model.m[0][2]) * e.x + std::fabs(model.m[1][2]) * e.y + std::fabs(model.m[2][2]) * e.z};
    return {wc - we, wc + we};
}

// Unit scale on purpose: the scale of the camera's object must not stretch the view.
Mat4 view_matrix(const ViewPose& v) { return Mat4::trs(v.position, v.rotation, {1, 1, 1}).inverse(); }

Mat4 projection_matrix(const ViewPose& v, float aspect) {
    // These three lines replace unusable values, so that f - n stays above zero and the tangent
    // below is finite and not zero.
    float n = v.near_clip > 1e-4f ? v.near_clip : 0.01f;
    float f = v.far_clip > n ? v.far_clip : n + 1;
    float fov = v.fov > 1 && v.fov < 179 ? v.fov : 60;
    float t = 1.0f / std::tan(fov * 0.5f * kDegToRad);
    Mat4 p;
    p.m[0][0] = t / (aspect > 0 ? aspect : 1);
    p.m[1][1] = t;
    // The camera looks along +Z: clip w is the view depth itself.
    p.m[2][2] = (f + n) / (f - n);
    p.m[2][3] = 1;
    // With the line for m[2][2], this maps depth n to -1 and depth f to 1 after the division by w.
    p.m[3][2] = -2 * f * n / (f - n);
    p.m[3][3] = 0;
    return p;
}

// `sx` and `sy` are left untouched on false. True does not mean on screen: a point off to the side
// gives coordinates outside the window.
bool project_point(const ViewPose& v, float w, float h, Vec3 p, float& sx, float& sy) {
    Vec3 local = view_matrix(v).transform_point(p);
    // Must come before the divisions by local.z.
    if (local.z <= 1e-3f) return false;
    Mat4 proj = projection_matrix(v, h > 0 ? w / h : 1);
    float ndc_x = proj.m[0][0] * local.x / local.z, ndc_y = proj.m[1][1] * local.y / local.z;
    sx = (ndc_x * 0.5f + 0.5f) * w;
    // Flipped, as y runs down in the window: ndc 1 lands at 0, ndc -1 at h.
    sy = (0.5f - ndc_y * 0.5f) * h;
    return true;
}

}  // namespace fd::frontend
