// Reading the named views file, and how much of a picture an object covers.
#include "app/frontend/named_views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/args.h"
#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "engine/core/yaml_read.h"

namespace fd::frontend {

namespace {

// True only for a scalar that `read_float` accepts, so a list or map given where a number belongs
// fails here and the caller can report it.
bool read_number(const YAML::Node& n, float& out) { return n.IsScalar() && read_float(n.Scalar(), out); }

// Exactly three numbers are taken. The checks stop at the first bad one, so on failure `out` may
// already hold x or y; callers must go by the result, not by the point.
bool read_point(const YAML::Node& n, Vec3& out) {
    return n.IsSequence() && n.size() == 3 && read_number(n[0], out.x) && read_number(n[1], out.y) &&
           read_number(n[2], out.z);
}

bool good_name(const std::string& s) {
    if (s.empty()) return false;
    // `isalnum` is undefined for negative values, which a plain `char` above 127 can be, hence the
    // cast.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Levels run from 0 to one below this. The error text in `load_views` spells out 15 and must
// change along with it.
constexpr int kLevels = 16;

}  // namespace

// Roll is always 0. From (0, 2, 0) towards (0, 0, 2) the direction is about (0, -0.71, 0.71),
// which gives yaw 0 and pitch 45; looking along +x gives yaw 90.
ViewPose NamedView::pose() const {
    ViewPose v;
    v.position = position;
    Vec3 d = (look_at - position).normalized();
    float yaw = std::atan2(d.x, d.z) * kRadToDeg;
    // Rounding can leave a unit vector's y just past 1, where `asin` would return NaN; the clamp
    // prevents that.
    float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;  // positive looks down
    v.rotation = Quat::euler({pitch, yaw, 0});
    v.fov = fov;
    return v;
}

// All or nothing: a mistake doesn't stop the reading, so one run reports the mistakes of every
// view, but a single one empties `out` at the end.
bool load_views(const std::string& file, std::vector<NamedView>& out, std::vector<std::string>& errors) {
    out.clear();
    std::string error;
    auto doc = read_yaml_file(file, error);
    if (!doc) {
        errors.push_back(error);
        return false;
    }
    // `errors` is appended to and may arrive with messages in it, so success is judged by growth,
    // not by emptiness.
    const size_t errors_before = errors.size();
    auto fail = [&](const YAML::Node& n, const std::string& what) { errors.push_back(yaml_where(file, n) + what); };
    const YAML::Node& root = *doc;
    if (!root.IsMap() || !root["views"] || !root["views"].IsSequence()) {
        fail(root, "expected { views: [ {name, level, position, lookAt, shows}, ... ] }");
        return false;
    }
    std::set<std::string> names;
    for (const YAML::Node& v : root["views"]) {
        if (!v.IsMap()) {
            fail(v, "expected a view { name, level, position, lookAt, fov, scene, shows }");
            continue;
        }
        NamedView view;
        bool has_position = false, has_look = false;
        std::set<std::string> seen;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string key = it->first.Scalar();
            const YAML::Node value = it->second;
            float x = 0;
            // The first value of a repeated key stands; the second is reported and not read.
            if (!seen.insert(key).second) {
                fail(it->first, "duplicate key \"" + key + "\" in a view");
            } else if (key == "name") {
                view.name = value.IsScalar() ? value.Scalar() : "";
                if (!good_name(view.name)) fail(value, "a view's name is letters, digits, '_' and '-'");
                else if (!names.insert(view.name).second) fail(value, "a second view named \"" + view.name + "\"");
            } else if (key == "level") {
                // Read as a float first, so 3.5 is refused by the `floor` test instead of being
                // cut to 3.
                if (!read_number(value, x) || x != std::floor(x) || x < 0 || x >= kLevels)
                    fail(value, "expected a level from 0 to 15");
                else view.level = int(x);
            } else if (key == "position") {
                if (!(has_position = read_point(value, view.position))) fail(value, "expected a point [x, y, z]");
            } else if (key == "lookAt") {
                if (!(has_look = read_point(value, view.look_at))) fail(value, "expected a point [x, y, z]");
            } else if (key == "fov") {
                if (!read_number(value, x) || x < 10 || x > 120)
                    fail(value, "expected a vertical field of view from 10 to 120 degrees");
                else view.fov = x;
            } else if (key == "scene") {
                if (!value.IsScalar() || value.Scalar().empty()) fail(value, "expected the path of a scene file");
                else view.scene = (std::filesystem::path(file).parent_path() / value.Scalar()).lexically_normal().string();
            } else if (key == "shows") {
                if (!value.IsSequence()) {
                    fail(value, "expected a list of object paths");
                    continue;
                }
                for (const YAML::Node& p : value)
                    if (!p.IsScalar() || p.Scalar().empty()) fail(p, "expected an object path such as House/Sofa");
                    else {
                        view.shows.push_back(p.Scalar());
                        // Pushed together with the path, so index i in both lists means the same
                        // object.
                        view.shows_where.push_back(yaml_where(file, p));
                    }
            } else {
                fail(it->first, "unknown key \"" + key + "\" in a view (expected name, level, position, lookAt, fov, "
                                "scene, shows)");
            }
        }
        // A name that is present but bad was reported at its key; only a missing one is reported
        // here.
        if (view.name.empty() && !seen.count("name")) fail(v, "a view needs a name");
        if (!seen.count("position") || !seen.count("lookAt")) fail(v, "a view needs a position and a lookAt point");
        else if (has_position && has_look && (view.look_at - view.position).length() < 1e-3f)
            fail(v, "the view looks at its own position");
        out.push_back(std::move(view));
    }
    if (errors.size() != errors_before) {
        out.clear();
        return false;
    }
    return true;
}

namespace {

// The screen box around the meshes of `obj` and below it (pixels, y down); false when
// none is in front of the eye.
bool mesh_screen_box(const GameObject& obj, const ViewPose& view, float w, float h, float box[4]) {
    bool any = false;
    if (!obj.active_self()) return false;
    if (auto* f = obj.get_component<MeshFilter>(); f && f->shared_mesh() && !f->shared_mesh()->vertices.empty()) {
        const Bounds& b = f->shared_mesh()->bounds();
        Mat4 m = obj.transform().local_to_world();
        for (int c = 0; c < 8; ++c) {
            // The three bits of `c` choose max or min for x, y and z: 5 is binary 101, so max x,
            // min y, max z.
            Vec3 p{c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z};
            float sx, sy;
            if (!project_point(view, w, h, m.transform_point(p), sx, sy)) continue;
            // The first projected corner seeds both ends of the box, which holds nothing
            // meaningful before.
            if (!any) box[0] = box[2] = sx, box[1] = box[3] = sy;
            box[0] = std::min(box[0], sx), box[1] = std::min(box[1], sy);
            box[2] = std::max(box[2], sx), box[3] = std::max(box[3], sy);
            any = true;
        }
    }
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) {
            float cb[4];
            if (!mesh_screen_box(*child, view, w, h, cb)) continue;
            if (!any) std::copy(cb, cb + 4, box);
            box[0] = std::min(box[0], cb[0]), box[1] = std::min(box[1], cb[1]);
            box[2] = std::max(box[2], cb[2]), box[3] = std::max(box[3], cb[3]);
            any = true;
        }
    return any;
}

// Whether some mesh of `obj` or below it is drawn by another object: its renderer is
// off while its object is active.
bool has_merged_meshes(const GameObject& obj) {
    // An inactive object hides its whole subtree, so a disabled renderer below it doesn't count as
    // merged.
    if (!obj.active_self()) return false;
    auto* r = obj.get_component<MeshRenderer>();
    if (r && !r->enabled() && obj.get_component<MeshFilter>()) return true;
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id); child && has_merged_meshes(*child)) return true;
    return false;
}

}  // namespace

float picture_share(const std::vector<int32_t>& ids, int w, int h, const SceneSnapshot& scene, ObjectId object,
                    bool& by_bounds) {
    by_bounds = false;
    // Also keeps the divisions below from dividing by zero.
    if (ids.empty() || ids.size() != size_t(w) * size_t(h)) return 0;
    // Which draws belong to the object: decided once per draw, not per pixel.
    std::vector<uint8_t> under(scene.meshes.size(), 0);
    // Walks from each draw's object up through its parents, so the object itself and any depth
    // below it match.
    for (size_t i = 0; i < scene.meshes.size(); ++i)
        for (const GameObject* o = world().object(scene.meshes[i].object); o; o = o->parent())
            if (o->id() == object) {
                under[i] = 1;
                break;
            }
    size_t n = 0;
    // An id is an index into `scene.meshes`; negative ones are pixels without a draw and count for
    // nothing.
    for (int32_t id : ids) n += id >= 0 && size_t(id) < under.size() && under[size_t(id)];
    const GameObject* obj = world().object(object);
    if (!obj || !has_merged_meshes(*obj)) return float(n) / float(ids.size());
    // Some of it is drawn merged into another object's mesh: measured by its meshes' bounds.
    n = 0;
    float box[4];
    if (!mesh_screen_box(*obj, scene.view, float(w), float(h), box)) return 0;
    by_bounds = true;
    // Rounded outwards and clamped to the picture: x from 10.4 to 20.2 covers columns 10 to 20. A
    // box wholly off one side clamps to an empty range and a share of 0.
    int x0 = std::clamp(int(box[0]), 0, w), x1 = std::clamp(int(std::ceil(box[2])), 0, w);
    int y0 = std::clamp(int(box[1]), 0, h), y1 = std::clamp(int(std::ceil(box[3])), 0, h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += ids[size_t(h - 1 - y) * size_t(w) + size_t(x)] >= 0;
    return float(n) / float(ids.size());
}

}  // namespace fd::frontend
