// OpenGL 3.3 shadow, mesh, sky and object-id passes. Meshes are uploaded once and kept
// while alive; meshes that stand still are merged into one buffer per material and patch
// of ground.
#include "app/frontend/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <bit>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace fd::frontend {

namespace {

// Flat shading, lit per face: the face's light is worked out at its first corner and
// held across it, so the software renderer's per-pixel work is the shadow tap, the
// lamps and the fog. The shadow-map position and the view depth are affine in the
// world position, so interpolating them per vertex is exact.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_vp;
uniform mat4 u_model;
uniform mat3 u_normal;
uniform vec4 u_color;
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_eye;
uniform mat4 u_shadow_vp;
uniform vec2 u_fog;
uniform float u_glow;
out vec3 v_world;
out vec3 v_shadow;
out float v_fog;
flat out vec3 v_base;
flat out vec3 v_sun;
#if LAMPS > 0
uniform vec3 u_light_pos[4];
// How far the face stands turned towards each lamp: n.(lamp - p) is the same at every
// point of a flat face, so only its division by the distance is left to each pixel.
flat out vec4 v_facing;
flat out vec3 v_lamp_tint;  // what of the lamps' light the surface gives back
#endif
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    vec3 n = normalize(u_normal * a_normal);
    // Two-sided: the side facing the eye is lit.
    if (dot(n, u_eye - w.xyz) < 0.0) n = -n;
    v_world = w.xyz;
    // A glowing lamp shade shows its own colour, as much as it glows: mixed in here, not
    // at every pixel.
    v_base = mix(u_color.rgb * u_ambient * 0.55, u_color.rgb, u_glow);
    v_sun = u_color.rgb * u_sun_color * (0.65 * max(dot(n, -u_sun_dir), 0.0) * (1.0 - u_glow));
    // Pushed off the surface along its normal: no self-shadowing stripes.
    v_shadow = (u_shadow_vp * vec4(w.xyz + n * 0.05, 1.0)).xyz * 0.5 + 0.5;
#if LAMPS > 0
    v_facing = vec4(0.0);
    for (int i = 0; i < LAMPS; ++i) v_facing[i] = dot(n, u_light_pos[i] - w.xyz);
    v_lamp_tint = u_color.rgb * (1.0 - u_glow);
#endif
    gl_Position = u_vp * w;
    // 0 at the fog's start, 1 at its end; linear in the view depth, which is clip w (the
    // camera looks along +Z), so exact per vertex.
    v_fog = (gl_Position.w - u_fog.x) / (u_fog.y - u_fog.x);
}
)";

const char* kMeshFs = R"(#version 330 core
in vec3 v_world;
in vec3 v_shadow;
in float v_fog;
flat in vec3 v_base;
flat in vec3 v_sun;
uniform vec4 u_color;
uniform vec3 u_fog_color;
uniform sampler2DShadow u_shadow;
uniform vec3 u_light_pos[4];
uniform vec3 u_light_color[4];
uniform float u_light_range[4];  // one over the lamp's reach
#if LAMPS > 0
flat in vec4 v_facing;
flat in vec3 v_lamp_tint;
#endif
out vec4 o_color;

// The software renderer runs every step for every pixel (a branch saves nothing), so
// each step here is one that counts: a face turned from the sun has v_sun zero, a map
// edge reads the lit border, no fog is a mix by zero.
void main() {
    vec3 c = v_base;
#if SHADOWS
    // One filtered tap compares 2x2 texels: a soft edge at the cost of one look-up.
    c += v_sun * texture(u_shadow, v_shadow);
#else
    c += v_sun;
#endif
#if LAMPS > 0
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < LAMPS; ++i) {
        vec3 d = u_light_pos[i] - v_world;
        float dd = dot(d, d);
        float inv = inversesqrt(max(dd, 1e-8));
        float a = max(1.0 - dd * inv * u_light_range[i], 0.0);
        lamps += u_light_color[i] * (a * a * (0.3 + 0.7 * max(v_facing[i] * inv, 0.0)));
    }
    c += v_lamp_tint * lamps;
#endif
    c = min(c, vec3(1.0));
    o_color = vec4(mix(c, u_fog_color, clamp(v_fog, 0.0, 1.0)), u_color.a);
}
)";

// Stars: points at the far plane along fixed directions, added to the night sky where
// no mesh stands, fading towards the horizon.
const char* kStarVs = R"(#version 330 core
layout(location = 0) in vec4 a_star;  // direction, brightness
uniform mat4 u_sky_vp;
uniform float u_night;
out float v_light;
void main() {
    vec4 p = u_sky_vp * vec4(a_star.xyz, 1.0);
    gl_Position = p.xyww;
    gl_PointSize = 1.5 + a_star.w;
    v_light = a_star.w * u_night * smoothstep(0.02, 0.2, a_star.y);
}
)";

const char* kStarFs = R"(#version 330 core
in float v_light;
out vec4 o_color;
void main() { o_color = vec4(vec3(v_light), 1.0); }
)";

const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
uniform mat4 u_mvp;
void main() { gl_Position = u_mvp * vec4(a_pos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

const char* kIdFs = R"(#version 330 core
uniform vec4 u_id_color;
out vec4 o_color;
void main() { o_color = u_id_color; }
)";

const char* kSkyVs = R"(#version 330 core
uniform mat4 u_inv_vp;
out vec3 v_dir;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    // Seen from the eye at the origin, the far-plane point's xyz is the view ray scaled by
    // a positive w, and it is linear across the screen: interpolating it is exact.
    v_dir = (u_inv_vp * vec4(p, 1.0, 1.0)).xyz;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    float y = normalize(v_dir).y;
    vec3 sky = mix(u_horizon, u_zenith, smoothstep(0.0, 0.5, y));
    o_color = vec4(mix(u_ground, sky, smoothstep(-0.03, 0.03, y)), 1.0);
}
)";

// The moon and its halo: a square of sky around it, drawn over the night sky. The
// software renderer runs both sides of a branch, so the moon's work is done only here.
const char* kMoonVs = R"(#version 330 core
layout(location = 0) in vec3 a_dir;
uniform mat4 u_sky_vp;
out vec3 v_dir;
void main() {
    v_dir = a_dir;
    gl_Position = (u_sky_vp * vec4(a_dir, 1.0)).xyww;
}
)";

// At night the sky keeps a deep blue and shows the moon, lit from one side; the stars
// are points drawn over it.
const char* kMoonFs = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform float u_night;
uniform vec3 u_moon_dir;
out vec4 o_color;
void main() {
    vec3 d = normalize(v_dir);
    float y = d.y;
    vec3 sky = mix(u_horizon, u_zenith, smoothstep(0.0, 0.5, y));
    if (y > 0.0) {
        float m = dot(d, u_moon_dir);
        if (m > 0.9990) {
            // A bright disc, darker on the side away from the sun.
            vec3 side = normalize(cross(u_moon_dir, vec3(0.0, 1.0, 0.0)));
            float shade = 0.75 + 0.25 * clamp(dot(d - u_moon_dir * m, side) * 40.0, -1.0, 1.0);
            sky = mix(sky, vec3(0.95, 0.93, 0.82) * shade, smoothstep(0.9990, 0.9993, m) * u_night);
        } else if (m > 0.99) {
            sky += vec3(0.05, 0.06, 0.09) * u_night * smoothstep(0.99, 0.999, m);
        }
    }
    o_color = vec4(mix(u_ground, sky, smoothstep(-0.03, 0.03, y)), 1.0);
}
)";

// Whether a compile or link worked; if not, `error` gets `what` and the driver's log.
// Shaders and programs report alike through their own pair of calls.
bool built(unsigned id, GLenum status, PFNGLGETSHADERIVPROC get, PFNGLGETSHADERINFOLOGPROC info, const char* what,
           std::string& error) {
    int ok = 0;
    get(id, status, &ok);
    if (ok) return true;
    char log[1024];
    info(id, sizeof log, nullptr, log);
    error = std::string(what) + log;
    return false;
}

unsigned compile(unsigned kind, const char* src, std::string& error) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    if (built(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "shader does not compile: ", error)) return s;
    glDeleteShader(s);
    return 0;
}

unsigned link(const char* vs, const char* fs, std::string& error) {
    unsigned v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    if (built(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "shader program does not link: ", error)) return p;
    glDeleteProgram(p);
    return 0;
}

// The source with `defines` after its version line.
std::string variant(const char* src, const char* defines) {
    std::string s(src);
    size_t eol = s.find('\n') + 1;
    return s.substr(0, eol) + defines + s.substr(eol);
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }
Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The sun: fixed, high in the sky and slightly from the side, as the levels were lit.
// The moon lights the night from the other side of the sky.
const Vec3 kSunDir = (Quat::euler({50, -30, 0}) * Vec3{0, 0, 1}).normalized();
const Vec3 kMoonDir = (Quat::euler({40, 140, 0}) * Vec3{0, 0, 1}).normalized();
constexpr Color kSunColor{1, 0.97f, 0.92f, 1};
constexpr Color kMoonColor{0.22f, 0.27f, 0.4f, 1};
// The deep blue a night sky keeps when its exposure is down to nothing.
constexpr Color kNightZenith{0.01f, 0.015f, 0.05f, 1};
constexpr Color kNightHorizon{0.04f, 0.05f, 0.1f, 1};

// The shadow map covers a square this many metres across, ahead of the eye.
constexpr int kStars = 900;
constexpr int kShadowSize = 1024;
constexpr float kShadowSpan = 64;
// The box moves in steps this long (whole texels), so that the still world's shadows are
// drawn again only when the eye has gone some way.
constexpr float kShadowStep = 8;
constexpr float kShadowDepth = 150;
// A draw that kept its mesh and matrix this many frames joins its material's batch.
constexpr uint32_t kStillFrames = 30;
// Batches are made per patch of ground this many metres square, so that the frustum
// and the shadow map leave out the parts of the town not in them.
constexpr float kBatchCell = 40;
// Merged meshes are drawn in chunks of this many metres square, each only when in view.
constexpr float kChunkCell = 20;

uint64_t key_of(ObjectId id) { return uint64_t(id.index) << 32 | id.gen; }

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

// The sun's view: an orthographic box along its direction, centred ahead of the eye and
// moved in whole steps (whole texels too), so that shadow edges stay put while the
// camera moves and the still world's shadows can be kept from frame to frame.
Mat4 light_view_proj(Vec3 dir, Vec3 eye, Vec3 forward) {
    Vec3 f = dir.normalized();
    Vec3 up_hint = std::fabs(f.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Vec3 r = cross(up_hint, f).normalized();
    Vec3 u = cross(f, r);
    const float half = kShadowSpan * 0.5f;
    Vec3 centre = eye + forward * (half * 0.5f);
    float cx = std::round(dot(centre, r) / kShadowStep) * kShadowStep;
    float cy = std::round(dot(centre, u) / kShadowStep) * kShadowStep;
    float cz = std::round(dot(centre, f) / kShadowStep) * kShadowStep;
    Mat4 m;
    m.m[0][0] = r.x / half, m.m[1][0] = r.y / half, m.m[2][0] = r.z / half, m.m[3][0] = -cx / half;
    m.m[0][1] = u.x / half, m.m[1][1] = u.y / half, m.m[2][1] = u.z / half, m.m[3][1] = -cy / half;
    m.m[0][2] = f.x / kShadowDepth, m.m[1][2] = f.y / kShadowDepth, m.m[2][2] = f.z / kShadowDepth,
    m.m[3][2] = -cz / kShadowDepth;
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0, m.m[3][3] = 1;
    return m;
}

void set_color(int location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

// Normal matrix: the inverse transpose of the model matrix's upper 3x3.
void normal_matrix(const Mat4& model, float out[9]) {
    Mat4 it = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.m[c][r];
}
constexpr float kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const Mat4 kIdentity4;
// A merged part wider than this (square metres) is drawn after the rest.
constexpr float kGroundArea = 900;

}  // namespace

// A part of a merged mesh: the triangles of one patch of ground, together in its index list.
struct Renderer::Chunk {
    uint32_t first, count;  // indices
    Bounds box;
};

namespace {

using Chunk = Renderer::Chunk;

// Sorts the triangles of a merged mesh (vertices as put_vertex lays them) by the patch
// their middle stands on, and lists the patches.
void cut_into_chunks(const std::vector<float>& vertices, std::vector<uint32_t>& indices, std::vector<Chunk>& chunks) {
    auto at = [&](uint32_t i) { return Vec3{vertices[i * 6], vertices[i * 6 + 1], vertices[i * 6 + 2]}; };
    const size_t triangles = indices.size() / 3;
    std::vector<std::pair<uint64_t, uint32_t>> keyed(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        Vec3 mid = (at(indices[t * 3]) + at(indices[t * 3 + 1]) + at(indices[t * 3 + 2])) * (1.0f / 3);
        auto cell = [](float a) { return uint64_t(uint32_t(int32_t(std::floor(a / kChunkCell + 0.5f)))); };
        keyed[t] = {cell(mid.x) << 32 | cell(mid.z), uint32_t(t)};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> sorted;
    sorted.reserve(indices.size());
    chunks.clear();
    for (size_t k = 0; k < keyed.size(); ++k) {
        if (k == 0 || keyed[k].first != keyed[k - 1].first) chunks.push_back({uint32_t(sorted.size()), 0, Bounds::none()});
        Chunk& c = chunks.back();
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t i = indices[keyed[k].second * 3 + corner];
            sorted.push_back(i);
            c.box.add(at(i));
        }
        c.count += 3;
    }
    indices.swap(sorted);
}

// Outward faces wind clockwise on screen: the world and the view are left-handed.
constexpr GLenum kFrontFace = GL_CW;

// A matrix that turns the world inside out (a negative scale) reverses the winding.
bool mirrors(const Mat4& m) {
    float det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
                m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
                m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
    return det < 0;
}

// The view's far plane no farther than the fog's end: what stands beyond would be fog
// colour through and through, as the sky behind it is at the horizon.
ViewPose within_fog(ViewPose v) {
    const RenderSettings::Fog fog = RenderSettings::fog();
    v.far_clip = std::min(v.far_clip, std::max(fog.end, fog.start + 1));
    return v;
}

// The lowest a shadow falls: below the ground and the floors.
constexpr float kLowestReceiver = -1;

// Where a box's shadow can fall: the box swept along the light down to the lowest receiver.
Bounds shadow_reach(const Bounds& box, Vec3 light_dir) {
    if (light_dir.y >= -1e-3f) return {{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}};
    const Vec3 sweep = light_dir * ((box.max.y - kLowestReceiver) / -light_dir.y);
    Bounds reach = box;
    reach.add({box.min + sweep, box.max + sweep});
    return reach;
}

// The texels of the shadow map a world box covers, with a texel to spare around.
Renderer::TexelRect texels_of(const Mat4& light_vp, const Bounds& b) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z};
        const Vec3 q = light_vp.transform_point(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    auto texel = [](float ndc) { return (ndc * 0.5f + 0.5f) * kShadowSize; };
    Renderer::TexelRect r;
    r.x0 = std::clamp(int(std::floor(texel(x0))) - 1, 0, kShadowSize);
    r.y0 = std::clamp(int(std::floor(texel(y0))) - 1, 0, kShadowSize);
    r.x1 = std::clamp(int(std::ceil(texel(x1))) + 1, 0, kShadowSize);
    r.y1 = std::clamp(int(std::ceil(texel(y1))) + 1, 0, kShadowSize);
    return r;
}

// A vertex on the card: position and normal; a mesh without normals gets upward ones.
void put_vertex(std::vector<float>& out, Vec3 p, Vec3 n) { out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }

}  // namespace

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

SkyColors sky_colors(const Material* sky) {
    if (!sky) return {{0.12f, 0.13f, 0.16f, 1}, {0.12f, 0.13f, 0.16f, 1}, {0.12f, 0.13f, 0.16f, 1}};
    const Material::Sky& props = sky->sky();
    float e = std::max(0.0f, props.exposure);
    Color base = sky->color;
    if (props.tint) {
        // A tint of 0.5 grey leaves the colour as it is.
        Color t = *props.tint;
        base = {base.r * t.r * 2, base.g * t.g * 2, base.b * t.b * 2, 1};
    }
    Color ground = props.ground.value_or(Color{0.37f, 0.35f, 0.32f, 1});
    SkyColors s;
    s.zenith = scaled(base, e);
    s.horizon = scaled(mixed(base, {1, 1, 1, 1}, 0.35f), e);
    s.ground = scaled(ground, e);
    auto clamp01 = [](Color& c) {
        c.r = std::clamp(c.r, 0.0f, 1.0f), c.g = std::clamp(c.g, 0.0f, 1.0f), c.b = std::clamp(c.b, 0.0f, 1.0f);
    };
    clamp01(s.zenith), clamp01(s.horizon), clamp01(s.ground);
    return s;
}

float night_of(const Material* sky) {
    if (!sky) return 0;
    return std::clamp(1.0f - sky->sky().exposure / 0.5f, 0.0f, 1.0f);
}

bool box_in_view(const Mat4& view_proj, const Bounds& box) {
    Plane planes[6];
    frustum_planes(view_proj, planes);
    return box_in_planes(planes, box);
}

void pick_lights(const std::vector<LightDraw>& lights, const Mat4& view_proj, Vec3 eye, float night,
                 std::vector<int>& out) {
    out.clear();
    Plane planes[6];
    frustum_planes(view_proj, planes);
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightDraw& l = lights[i];
        float strength = l.intensity * (l.night_only ? night : 1.0f);
        if (strength < 0.01f || l.range <= 0.01f) continue;
        Vec3 reach{l.range, l.range, l.range};
        if (!box_in_planes(planes, {l.position - reach, l.position + reach})) continue;
        out.push_back(int(i));
    }
    auto nearness = [&](int i) { return (lights[size_t(i)].position - eye).length() - lights[size_t(i)].range; };
    size_t keep = std::min(out.size(), size_t(kMaxLights));
    std::partial_sort(out.begin(), out.begin() + std::ptrdiff_t(keep), out.end(),
                      [&](int a, int b) { return nearness(a) < nearness(b); });
    out.resize(keep);
}

// A mesh on the card: positions and normals, all its sub-meshes in one index list, as
// one material draws them.
struct Renderer::GpuMesh {
    std::weak_ptr<const Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    // What the upload was made from: an edited mesh (a merge) is uploaded again.
    const void* data = nullptr;
    size_t vertex_count = 0, index_count = 0;
    GLsizei count = 0;  // indices drawn
    Bounds bounds;

    void fill(const std::vector<float>& vertices, const std::vector<uint32_t>& indices) {
        if (!vao) {
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &vbo);
            glGenBuffers(1, &ebo);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        count = GLsizei(indices.size());
    }
    void draw() const {
        glBindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    }
    ~GpuMesh() {
        if (ebo) glDeleteBuffers(1, &ebo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

struct Renderer::Track {
    const Mesh* mesh = nullptr;
    const void* data = nullptr;
    size_t vertex_count = 0;
    Mat4 model;
    uint32_t still = 0;  // frames without a change
    unsigned seen = 0;   // last frame drawn
};

// Still meshes of one material on one patch of ground, merged in world space. A member
// wider than the patch (a street merged whole) is cut into chunks of its own patches, so
// that the frustum leaves out what is not in view of it too.
struct Renderer::Batch {
    std::vector<uint64_t> members;  // object keys, in draw order
    GpuMesh gpu;
    std::vector<Chunk> chunks;
    unsigned seen = 0;

    // The chunks inside the planes, neighbours in one call; the triangles drawn.
    size_t draw(const Plane planes[6], int& calls) const {
        size_t drawn = 0;
        uint32_t run_first = 0, run_count = 0;
        auto flush = [&] {
            if (!run_count) return;
            glDrawElements(GL_TRIANGLES, GLsizei(run_count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(run_first) * sizeof(uint32_t)));
            ++calls;
            drawn += run_count / 3;
            run_count = 0;
        };
        glBindVertexArray(gpu.vao);
        for (const Chunk& c : chunks) {
            if (!box_in_planes(planes, c.box)) continue;
            if (run_count && run_first + run_count != c.first) flush();
            if (!run_count) run_first = c.first;
            run_count += c.count;
        }
        flush();
        return drawn;
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    auto load = [&](MeshProgram& m, const std::string& vs, const std::string& fs) {
        m.id = link(vs.c_str(), fs.c_str(), error);
        if (!m.id) return false;
        auto at = [&](const char* name) { return glGetUniformLocation(m.id, name); };
        m.vp = at("u_vp"), m.model = at("u_model"), m.normal = at("u_normal");
        m.color = at("u_color"), m.glow = at("u_glow"), m.ambient = at("u_ambient"), m.sun_dir = at("u_sun_dir");
        m.sun_color = at("u_sun_color"), m.eye = at("u_eye"), m.fog = at("u_fog"), m.fog_color = at("u_fog_color");
        m.shadow_vp = at("u_shadow_vp"), m.shadow = at("u_shadow");
        m.light_pos = at("u_light_pos"), m.light_color = at("u_light_color"), m.light_range = at("u_light_range");
        return true;
    };
    for (int lamps = 0; lamps <= kMaxLights; ++lamps)
        for (int shadows = 0; shadows < 2; ++shadows) {
            std::string defines = "#define SHADOWS " + std::to_string(shadows) + "\n#define LAMPS " +
                                  std::to_string(lamps) + "\n";
            if (!load(mesh_[lamps][shadows], variant(kMeshVs, defines.c_str()), variant(kMeshFs, defines.c_str())))
                return false;
        }
    for (int v = 0; v < 2; ++v) {
        SkyProgram& k = sky_[v];
        k.id = v ? link(kMoonVs, kMoonFs, error) : link(kSkyVs, kSkyFs, error);
        if (!k.id) return false;
        k.sky_vp = glGetUniformLocation(k.id, v ? "u_sky_vp" : "u_inv_vp");
        k.zenith = glGetUniformLocation(k.id, "u_zenith");
        k.horizon = glGetUniformLocation(k.id, "u_horizon");
        k.ground = glGetUniformLocation(k.id, "u_ground");
        k.night = glGetUniformLocation(k.id, "u_night");
        k.moon_dir = glGetUniformLocation(k.id, "u_moon_dir");
    }
    make_sky();
    star_program_ = link(kStarVs, kStarFs, error);
    if (!star_program_) return false;
    u_star_vp_ = glGetUniformLocation(star_program_, "u_sky_vp");
    u_star_night_ = glGetUniformLocation(star_program_, "u_night");
    make_stars();
    depth_program_ = link(kDepthVs, kDepthFs, error);
    if (!depth_program_) return false;
    id_program_ = link(kDepthVs, kIdFs, error);
    if (!id_program_) return false;
    u_depth_mvp_ = glGetUniformLocation(depth_program_, "u_mvp");
    u_id_mvp_ = glGetUniformLocation(id_program_, "u_mvp");
    u_id_color_ = glGetUniformLocation(id_program_, "u_id_color");
    return true;
}

void Renderer::shutdown() {
    meshes_.clear();
    batches_.clear();
    tracks_.clear();
    for (unsigned* a : {&star_vao_, &sky_vao_, &moon_vao_})
        if (*a) glDeleteVertexArrays(1, a), *a = 0;
    for (unsigned* b : {&star_vbo_, &moon_vbo_})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (auto& lamps : mesh_)
        for (MeshProgram& m : lamps)
            if (m.id) glDeleteProgram(m.id), m.id = 0;
    for (unsigned* p : {&sky_[0].id, &sky_[1].id, &star_program_, &depth_program_, &id_program_})
        if (*p) glDeleteProgram(*p), *p = 0;
    for (unsigned* f : {&shadow_fbo_, &still_fbo_})
        if (*f) glDeleteFramebuffers(1, f);
    for (unsigned* t : {&shadow_tex_, &still_tex_})
        if (*t) glDeleteTextures(1, t);
    still_fbo_ = still_tex_ = 0;
    still_valid_ = false;
    if (id_fbo_) glDeleteFramebuffers(1, &id_fbo_);
    if (id_color_) glDeleteRenderbuffers(1, &id_color_);
    if (id_depth_) glDeleteRenderbuffers(1, &id_depth_);
    shadow_fbo_ = shadow_tex_ = id_fbo_ = id_color_ = id_depth_ = 0;
}

Renderer::GpuMesh& Renderer::upload(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    if (slot && !slot->source.expired() && slot->data == mesh->vertices.data() &&
        slot->vertex_count == mesh->vertex_count() && slot->index_count == mesh->index_count())
        return *slot;
    slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    g.source = mesh;
    g.data = mesh->vertices.data();
    g.vertex_count = mesh->vertex_count();
    g.index_count = mesh->index_count();
    g.bounds = mesh->bounds();
    std::vector<float> vertices;
    vertices.reserve(mesh->vertex_count() * 6);
    const bool has_normals = mesh->normals.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertex_count(); ++i)
        put_vertex(vertices, mesh->vertices[i], has_normals ? mesh->normals[i] : Vec3{0, 1, 0});
    std::vector<uint32_t> indices;
    indices.reserve(mesh->index_count());
    for (const SubMesh& s : mesh->sub_meshes) {
        size_t first = indices.size();
        for (uint32_t i : s.indices)
            if (i < mesh->vertex_count()) indices.push_back(i);  // a broken index is dropped, not drawn
        indices.resize(first + (indices.size() - first) / 3 * 3);
    }
    g.fill(vertices, indices);
    return g;
}

void Renderer::forget_unused() {
    std::erase_if(meshes_, [](const auto& kv) { return !kv.second || kv.second->source.expired(); });
    std::erase_if(tracks_, [&](const auto& kv) { return frames_ - kv.second.seen > 60; });
    std::erase_if(batches_, [&](const auto& kv) { return frames_ - kv.second->seen > 60; });
}

size_t Renderer::group_end(const SceneSnapshot& scene, size_t first) const {
    const uint32_t a = order_[first];
    size_t last = first + 1;
    while (last < order_.size() && scene.meshes[order_[last]].material == scene.meshes[a].material &&
           cells_[order_[last]] == cells_[a])
        ++last;
    return last;
}

void Renderer::sort_and_batch(const SceneSnapshot& scene) {
    const size_t n = scene.meshes.size();
    // Last frame's order holds while each draw keeps its material, mesh, object and patch:
    // a world that stands still is not sorted again every frame.
    bool same_order = n == order_.size() && n == sort_keys_.size();
    sort_keys_.resize(n);
    cells_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = scene.meshes[i];
        Bounds b = world_box(d.mesh->bounds(), d.model);
        // Patches centred on the origin, where a scene's middle usually is.
        auto cell = [](float a, float b) { return uint32_t(int32_t(std::floor((a + b) * 0.5f / kBatchCell + 0.5f))); };
        const SortKey key{d.material, d.mesh.get(), key_of(d.object),
                          uint64_t(cell(b.min.x, b.max.x)) << 32 | cell(b.min.z, b.max.z)};
        same_order = same_order && key == sort_keys_[i];
        sort_keys_[i] = key;
        cells_[i] = key.cell;
    }
    if (same_order) {
        batch_draws(scene);
        return;
    }
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
    // State sorting: one material's draws together, by patch of ground, one mesh's draws
    // next to each other.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const MeshDraw &x = scene.meshes[a], &y = scene.meshes[b];
        if (x.material != y.material) return std::less<>()(x.material, y.material);
        if (cells_[a] != cells_[b]) return cells_[a] < cells_[b];
        if (x.mesh != y.mesh) return std::less<>()(x.mesh.get(), y.mesh.get());
        return key_of(x.object) < key_of(y.object);
    });
    batch_draws(scene);
}

void Renderer::batch_draws(const SceneSnapshot& scene) {
    const size_t n = scene.meshes.size();
    batched_.assign(n, 0);
    still_.assign(n, 0);
    frame_batches_.clear();
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = scene.meshes[i];
        Track& t = tracks_[key_of(d.object)];
        bool same = t.mesh == d.mesh.get() && t.data == d.mesh->vertices.data() &&
                    t.vertex_count == d.mesh->vertex_count() && std::equal(&t.model.m[0][0], &t.model.m[0][0] + 16, &d.model.m[0][0]);
        if (same && t.seen + 1 >= frames_) {
            if (t.still < kStillFrames) ++t.still;
        } else {
            t = {d.mesh.get(), d.mesh->vertices.data(), d.mesh->vertex_count(), d.model, 0, frames_};
        }
        t.seen = frames_;
        bool opaque = !d.material || d.material->color.a >= 0.999f;
        // A lamp's glow comes and goes with the night: it is drawn on its own.
        still_[i] = t.still >= kStillFrames;
        batched_[i] = still_[i] && opaque && d.glow == MeshDraw::Glow::None;
    }
    // One batch per material and patch, rebuilt when the still draws it holds change.
    for (size_t first = 0; first < n;) {
        size_t last = group_end(scene, first);
        keys_.clear();
        for (size_t k = first; k < last; ++k)
            if (batched_[order_[k]]) keys_.push_back(key_of(scene.meshes[order_[k]].object));
        if (!keys_.empty()) {
            auto& slot = batches_[{scene.meshes[order_[first]].material, cells_[order_[first]]}];
            if (!slot) slot = std::make_unique<Batch>();
            Batch& b = *slot;
            if (b.members != keys_) rebuild(b, scene, first, last);
            b.seen = frames_;
            frame_batches_.push_back(&b);
        } else {
            frame_batches_.push_back(nullptr);
        }
        first = last;
    }
}

void Renderer::rebuild(Batch& b, const SceneSnapshot& scene, size_t first, size_t last) {
    ++batch_version_;
    b.members = keys_;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    Bounds box = Bounds::none();
    for (size_t k = first; k < last; ++k) {
        if (!batched_[order_[k]]) continue;
        const MeshDraw& d = scene.meshes[order_[k]];
        const Mesh& mesh = *d.mesh;
        auto base = uint32_t(vertices.size() / 6);
        const Mat4 nm = d.model.inverse().transposed();
        const bool has_normals = mesh.normals.size() == mesh.vertices.size();
        for (size_t v = 0; v < mesh.vertex_count(); ++v) {
            Vec3 w = d.model.transform_point(mesh.vertices[v]);
            put_vertex(vertices, w, nm.transform_vector(has_normals ? mesh.normals[v] : Vec3{0, 1, 0}).normalized());
            box.add(w);
        }
        const bool mirrored = mirrors(d.model);
        for (const SubMesh& s : mesh.sub_meshes) {
            size_t start = indices.size();
            for (uint32_t i : s.indices)
                if (i < mesh.vertex_count()) indices.push_back(base + i);
            indices.resize(start + (indices.size() - start) / 3 * 3);
            // Merged in world space: a mirrored member's triangles are turned back outwards.
            if (mirrored)
                for (size_t t = start; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
        }
    }
    b.gpu.bounds = box;
    cut_into_chunks(vertices, indices, b.chunks);
    b.gpu.fill(vertices, indices);
}

namespace {

// A depth texture of the shadow map's size on a framebuffer of its own.
bool make_depth_target(unsigned& tex, unsigned& fbo, bool compare) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, compare ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, compare ? GL_LINEAR : GL_NEAREST);
    // Beyond the map's square is sunlit.
    const float lit[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

}  // namespace

bool Renderer::ensure_shadow_map() {
    if (shadow_fbo_) return true;
    return make_depth_target(shadow_tex_, shadow_fbo_, true) && make_depth_target(still_tex_, still_fbo_, false);
}

// Two maps: the still world's, drawn again only when its batches or the sun's box
// change, and this frame's: a copy of it with what moves drawn on top.
void Renderer::draw_shadow_map(const SceneSnapshot& scene, const Mat4& light_vp, Vec3 light_dir, const Mat4& view_vp) {
    Plane planes[6], seen[6];
    frustum_planes(light_vp, planes);
    frustum_planes(view_vp, seen);
    glUseProgram(depth_program_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    auto casts = [&](uint32_t i) {
        const MeshDraw& d = scene.meshes[i];
        return !batched_[i] && !(d.material && d.material->color.a < 0.999f);
    };
    auto draw_one = [&](const MeshDraw& d, const GpuMesh& g) {
        Mat4 mvp = light_vp * d.model;
        glUniformMatrix4fv(u_depth_mvp_, 1, GL_FALSE, &mvp.m[0][0]);
        g.draw();
        ++stats_.shadow_draw_calls;
    };
    // The still map holds the batches and what keeps still on its own (a lamp's shade).
    uint64_t still = batch_version_;
    for (Batch* b : frame_batches_) still = still * 31 + reinterpret_cast<uintptr_t>(b);
    for (uint32_t i : order_)
        if (still_[i] && casts(i)) still = still * 31 + key_of(scene.meshes[i].object);
    const bool same_box = std::equal(&light_vp.m[0][0], &light_vp.m[0][0] + 16, &still_light_vp_.m[0][0]);
    if (!still_valid_ || still != still_signature_ || !same_box) {
        glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(u_depth_mvp_, 1, GL_FALSE, &light_vp.m[0][0]);
        for (Batch* b : frame_batches_)
            if (b && box_in_planes(planes, b->gpu.bounds)) b->draw(planes, stats_.shadow_draw_calls);
        for (uint32_t i : order_) {
            if (!still_[i] || !casts(i)) continue;
            const MeshDraw& d = scene.meshes[i];
            GpuMesh& g = upload(d.mesh);
            if (box_in_planes(planes, world_box(g.bounds, d.model))) draw_one(d, g);
        }
        still_valid_ = true;
        still_signature_ = still;
        still_light_vp_ = light_vp;
        frame_dirty_ = {0, 0, kShadowSize, kShadowSize};  // the frame's map is all to copy again
    }
    // What moves, and the texels it covers in the map.
    casting_.clear();
    TexelRect now;
    for (uint32_t i : order_) {
        if (still_[i] || !casts(i)) continue;
        const MeshDraw& d = scene.meshes[i];
        GpuMesh& g = upload(d.mesh);
        const Bounds box = world_box(g.bounds, d.model), reach = shadow_reach(box, light_dir);
        // A thing whose shadow falls out of view, or only where walls hide it from the eye
        // (a sleeper in a room, seen from the street), changes nothing seen.
        if (!box_in_planes(planes, box) || !box_in_planes(seen, reach) || sight_.hides_shadow(box, reach)) continue;
        casting_.push_back(i);
        now.add(texels_of(light_vp, box));
    }
    // The frame's map is the still one but where last frame's movers were: those texels
    // and this frame's are copied back before the movers are drawn again.
    TexelRect copy = frame_dirty_;
    copy.add(now);
    if (!copy.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo_);
        glBlitFramebuffer(copy.x0, copy.y0, copy.x1, copy.y1, copy.x0, copy.y0, copy.x1, copy.y1, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (!casting_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        for (uint32_t i : casting_) draw_one(scene.meshes[i], upload(scene.meshes[i].mesh));
    }
    frame_dirty_ = now;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_opaque(const SceneSnapshot& scene, const Mat4& vp, Vec3 eye) {
    Plane planes[6];
    frustum_planes(vp, planes);
    has_transparent_ = false;
    chunks_in_view_.clear();
    size_t group = 0;
    for (size_t first = 0; first < order_.size(); ++group) {
        const size_t last = group_end(scene, first);
        const Material* m = scene.meshes[order_[first]].material;
        Color c = m ? m->color : Color{0.8f, 0.8f, 0.8f, 1};
        if (c.a < 0.999f) {
            has_transparent_ = has_transparent_ || c.a > 0;
            first = last;
            continue;
        }
        // What moves is drawn first, each on its own; the merged still world after it.
        for (size_t k = first; k < last; ++k) {
            uint32_t i = order_[k];
            if (batched_[i]) continue;
            const MeshDraw& d = scene.meshes[i];
            GpuMesh& g = upload(d.mesh);
            const Bounds box = world_box(g.bounds, d.model);
            if (!box_in_planes(planes, box) || sight_.hides(box)) continue;
            use(lamps_reaching(box), c, d.glow == MeshDraw::Glow::None ? 0 : d.glow == MeshDraw::Glow::Always ? 1 : night_);
            draw_placed(g, d.model);
        }
        if (const Batch* b = frame_batches_[group]; b && box_in_planes(planes, b->gpu.bounds)) {
            const size_t batch_first = chunks_in_view_.size();
            for (const Chunk& chunk : b->chunks) {
                if (!box_in_planes(planes, chunk.box) || sight_.hides(chunk.box)) continue;
                const Bounds& box = chunk.box;
                // A part wider than a patch is a few great triangles (the ground) that the
                // rest stands on: it comes last.
                const Vec3 across = box.max - box.min;
                const bool ground = across.x * across.z > kGroundArea;
                chunks_in_view_.push_back({(box.nearest(eye) - eye).length() + (ground ? 1e9f : 0), 0, b, &chunk, c,
                                           lamps_reaching(box)});
            }
            float nearest = 1e30f;
            for (size_t k = batch_first; k < chunks_in_view_.size(); ++k)
                nearest = std::min(nearest, chunks_in_view_[k].distance);
            for (size_t k = batch_first; k < chunks_in_view_.size(); ++k) chunks_in_view_[k].batch_distance = nearest;
        }
        first = last;
    }
    // The batch with the nearest part first, so that what stands in front hides what is
    // behind before it is shaded (the software renderer skips hidden pixels); a batch's
    // parts in their own order, neighbours with the same lamps in one call.
    std::sort(chunks_in_view_.begin(), chunks_in_view_.end(), [](const ChunkInView& a, const ChunkInView& b) {
        if (a.batch_distance != b.batch_distance) return a.batch_distance < b.batch_distance;
        if (a.batch != b.batch) return std::less<>()(a.batch, b.batch);
        return a.chunk->first < b.chunk->first;
    });
    for (size_t k = 0; k < chunks_in_view_.size();) {
        const ChunkInView& v = chunks_in_view_[k];
        uint32_t count = v.chunk->count;
        size_t next = k + 1;
        while (next < chunks_in_view_.size() && chunks_in_view_[next].batch == v.batch &&
               chunks_in_view_[next].lamps == v.lamps && chunks_in_view_[next].chunk->first == v.chunk->first + count)
            count += chunks_in_view_[next++].chunk->count;
        use(v.lamps, v.color, 0);
        glUniformMatrix4fv(mesh_program_->model, 1, GL_FALSE, &kIdentity4.m[0][0]);
        glUniformMatrix3fv(mesh_program_->normal, 1, GL_FALSE, kIdentity3);
        glBindVertexArray(v.batch->gpu.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(v.chunk->first) * sizeof(uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += count / 3;
        k = next;
    }
}

void Renderer::draw_transparent(const SceneSnapshot& scene, const Mat4& vp) {
    Plane planes[6];
    frustum_planes(vp, planes);
    for (uint32_t i : order_) {
        const MeshDraw& d = scene.meshes[i];
        Color c = d.material ? d.material->color : Color{0.8f, 0.8f, 0.8f, 1};
        if (c.a >= 0.999f || c.a <= 0) continue;
        GpuMesh& g = upload(d.mesh);
        const Bounds box = world_box(g.bounds, d.model);
        if (!box_in_planes(planes, box) || sight_.hides(box)) continue;
        use(lamps_reaching(box), c, 0);
        draw_placed(g, d.model);
    }
}

uint32_t Renderer::lamps_reaching(const Bounds& box) const {
    uint32_t bits = 0;
    for (size_t k = 0; k < picked_.size(); ++k)
        if ((box.nearest(lamps_[k].at) - lamps_[k].at).length() < lamps_[k].reach) bits |= 1u << k;
    return bits;
}

void Renderer::use(uint32_t lamps, Color c, float glow) {
    MeshProgram& m = mesh_[std::popcount(lamps)][shadows_];
    if (&m != mesh_program_) {
        glUseProgram(m.id);
        mesh_program_ = &m;
    }
    if (m.set_lamps != lamps) {
        float pos[3 * kMaxLights], col[3 * kMaxLights], range[kMaxLights];
        int n = 0;
        for (int k = 0; k < kMaxLights; ++k) {
            if (!(lamps >> k & 1)) continue;
            const Lamp& l = lamps_[k];
            pos[3 * n] = l.at.x, pos[3 * n + 1] = l.at.y, pos[3 * n + 2] = l.at.z;
            col[3 * n] = l.light.r, col[3 * n + 1] = l.light.g, col[3 * n + 2] = l.light.b;
            range[n++] = 1.0f / l.reach;
        }
        if (n) {
            glUniform3fv(m.light_pos, n, pos);
            glUniform3fv(m.light_color, n, col);
            glUniform1fv(m.light_range, n, range);
        }
        m.set_lamps = lamps;
    }
    if (c.r != m.set_color.r || c.g != m.set_color.g || c.b != m.set_color.b || c.a != m.set_color.a) {
        glUniform4f(m.color, c.r, c.g, c.b, c.a);
        m.set_color = c;
    }
    if (glow != m.set_glow) {
        glUniform1f(m.glow, glow);
        m.set_glow = glow;
    }
}

void Renderer::draw_placed(const GpuMesh& g, const Mat4& model) {
    glUniformMatrix4fv(mesh_program_->model, 1, GL_FALSE, &model.m[0][0]);
    float nm[9];
    normal_matrix(model, nm);
    glUniformMatrix3fv(mesh_program_->normal, 1, GL_FALSE, nm);
    const bool mirrored = mirrors(model);
    if (mirrored) glFrontFace(kFrontFace == GL_CW ? GL_CCW : GL_CW);
    g.draw();
    if (mirrored) glFrontFace(kFrontFace);
    ++stats_.draw_calls;
    stats_.triangles += size_t(g.count) / 3;
}

void Renderer::draw_sky(const Mat4& view, const Mat4& proj, float night) {
    SkyColors sky = sky_colors(RenderSettings::skybox().get());
    sky.zenith = mixed(sky.zenith, {std::max(sky.zenith.r, kNightZenith.r), std::max(sky.zenith.g, kNightZenith.g),
                                    std::max(sky.zenith.b, kNightZenith.b), 1}, night);
    sky.horizon = mixed(sky.horizon, {std::max(sky.horizon.r, kNightHorizon.r), std::max(sky.horizon.g, kNightHorizon.g),
                                      std::max(sky.horizon.b, kNightHorizon.b), 1}, night);
    Mat4 rot_only = view;
    rot_only.m[3][0] = rot_only.m[3][1] = rot_only.m[3][2] = 0;
    Mat4 sky_vp = proj * rot_only, inv_vp = sky_vp.inverse();
    for (int v = 0; v < (night > 0 ? 2 : 1); ++v) {
        const SkyProgram& k = sky_[v];
        glUseProgram(k.id);
        glUniformMatrix4fv(k.sky_vp, 1, GL_FALSE, v ? &sky_vp.m[0][0] : &inv_vp.m[0][0]);
        set_color(k.zenith, sky.zenith);
        set_color(k.horizon, sky.horizon);
        set_color(k.ground, sky.ground);
        if (v) {
            glUniform1f(k.night, night);
            glUniform3f(k.moon_dir, -kMoonDir.x, -kMoonDir.y, -kMoonDir.z);
            glBindVertexArray(moon_vao_);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        } else {
            glBindVertexArray(sky_vao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        ++stats_.draw_calls;
    }
    if (night <= 0) return;
    glUseProgram(star_program_);
    glUniformMatrix4fv(u_star_vp_, 1, GL_FALSE, &sky_vp.m[0][0]);
    glUniform1f(u_star_night_, night);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindVertexArray(star_vao_);
    glDrawArrays(GL_POINTS, 0, kStars);
    glDisable(GL_BLEND);
    ++stats_.draw_calls;
}

void Renderer::make_sky() {
    glGenVertexArrays(1, &sky_vao_);
    // The moon's square: wide enough for its halo (about 8 degrees from its middle).
    const Vec3 m = -kMoonDir;
    const Vec3 side = cross(m, Vec3{0, 1, 0}).normalized(), up = cross(side, m);
    const float half = 0.16f;
    float quad[12];
    int k = 0;
    for (Vec3 c : {m - side * half - up * half, m + side * half - up * half, m - side * half + up * half,
                   m + side * half + up * half})
        quad[k++] = c.x, quad[k++] = c.y, quad[k++] = c.z;
    glGenVertexArrays(1, &moon_vao_);
    glBindVertexArray(moon_vao_);
    glGenBuffers(1, &moon_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, moon_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void Renderer::make_stars() {
    // The same sky every run: a fixed sequence spreads them evenly over the upper half.
    std::vector<float> stars;
    stars.reserve(kStars * 4);
    uint32_t seed = 12345;
    auto next = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1u << 24); };
    for (int i = 0; i < kStars; ++i) {
        float y = 0.04f + 0.96f * next(), a = next() * 6.2831853f, r = std::sqrt(1 - y * y);
        float light = 0.35f + 0.65f * next() * next();
        stars.insert(stars.end(), {r * std::cos(a), y, r * std::sin(a), light});
    }
    glGenVertexArrays(1, &star_vao_);
    glBindVertexArray(star_vao_);
    glGenBuffers(1, &star_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, star_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stars.size() * sizeof(float)), stars.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

void Renderer::draw(const SceneSnapshot& scene, int width, int height) {
    ++frames_;
    if (frames_ % 300 == 0) forget_unused();
    stats_ = {};
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Mat4 view = view_matrix(scene.view);
    Mat4 proj = projection_matrix(within_fog(scene.view), aspect);
    Mat4 vp = proj * view;
    Vec3 eye = scene.view.position, forward = scene.view.rotation * Vec3{0, 0, 1};

    const Material* sky_material = RenderSettings::skybox().get();
    const float night = night_ = night_of(sky_material);
    // The key light: the sun by day, the moon once night has mostly fallen.
    const Vec3 key_dir = night < 0.5f ? kSunDir : kMoonDir;
    const Color key = mixed(kSunColor, kMoonColor, night);

    sort_and_batch(scene);
    stats_.batches = int(std::count_if(frame_batches_.begin(), frame_batches_.end(), [](Batch* b) { return b; }));
    Mat4 light_vp = light_view_proj(key_dir, eye, forward);
    sight_.look(scene.rooms, scene.openings, eye);
    // The moon is too faint to cast shadows worth their cost.
    bool shadows = night < 0.5f && ensure_shadow_map();
    if (shadows) {
        glDepthFunc(GL_LESS);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        draw_shadow_map(scene, light_vp, key_dir, vp);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    glViewport(0, 0, width, height);
    // Every pixel gets a mesh or the sky: only depth needs clearing.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    pick_lights(scene.lights, vp, eye, night, picked_);
    for (size_t k = 0; k < picked_.size(); ++k) {
        const LightDraw& l = scene.lights[size_t(picked_[k])];
        const float s = l.intensity * (l.night_only ? night : 1.0f);
        lamps_[k] = {l.position, l.range, {l.color.r * s, l.color.g * s, l.color.b * s, 1}};
    }
    // Each draw takes the program for the lamps that reach it: every one gets the frame's own.
    shadows_ = shadows ? 1 : 0;
    Color amb = RenderSettings::ambient_light();
    SkyColors sky = sky_colors(sky_material);
    Color fog_color = mixed(sky.horizon, kNightHorizon, night);
    RenderSettings::Fog fog = RenderSettings::fog();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    for (auto& lamps : mesh_) {
        MeshProgram& m = lamps[shadows_];
        glUseProgram(m.id);
        glUniformMatrix4fv(m.vp, 1, GL_FALSE, &vp.m[0][0]);
        set_color(m.ambient, amb);
        glUniform3f(m.sun_dir, key_dir.x, key_dir.y, key_dir.z);
        set_color(m.sun_color, key);
        glUniform3f(m.eye, eye.x, eye.y, eye.z);
        glUniform2f(m.fog, fog.start, std::max(fog.end, fog.start + 1));
        set_color(m.fog_color, fog_color);
        glUniformMatrix4fv(m.shadow_vp, 1, GL_FALSE, &light_vp.m[0][0]);
        glUniform1i(m.shadow, 0);
        m.set_lamps = ~0u;
        m.set_color = {-1, -1, -1, -1};
        m.set_glow = -1;
        mesh_program_ = &m;
    }
    // Every shape is closed and wound outwards, the ground seen only from above: faces
    // turned away are left out before they are rasterised.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(kFrontFace);
    draw_opaque(scene, vp, eye);
    glDisable(GL_CULL_FACE);

    // The sky at the far plane, only where no mesh stands: each pixel is shaded once.
    glDepthMask(GL_FALSE);
    draw_sky(view, proj, night);

    // See-through materials over both.
    if (has_transparent_) {
        glUseProgram(mesh_program_->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_transparent(scene, vp);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::draw_ids(const SceneSnapshot& scene, int width, int height, std::vector<int32_t>& out) {
    if (!id_fbo_ || id_w_ != width || id_h_ != height) {
        if (!id_fbo_) {
            glGenFramebuffers(1, &id_fbo_);
            glGenRenderbuffers(1, &id_color_);
            glGenRenderbuffers(1, &id_depth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, id_color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, id_depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, id_fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, id_color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, id_depth_);
        id_w_ = width, id_h_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, id_fbo_);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Mat4 vp = projection_matrix(within_fog(scene.view), aspect) * view_matrix(scene.view);
    glUseProgram(id_program_);
    // What the walls of rooms hide is left out, as in the picture.
    sight_.look(scene.rooms, scene.openings, scene.view.position);
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const MeshDraw& d = scene.meshes[i];
        if (d.material && d.material->color.a < 0.999f) continue;
        if (sight_.hides(world_box(d.mesh->bounds(), d.model))) continue;
        // The draw's index plus one in 24 bits of colour: zero stays the sky.
        auto id = uint32_t(i + 1);
        glUniform4f(u_id_color_, float(id & 0xff) / 255.0f, float((id >> 8) & 0xff) / 255.0f,
                    float((id >> 16) & 0xff) / 255.0f, 1);
        Mat4 mvp = vp * d.model;
        glUniformMatrix4fv(u_id_mvp_, 1, GL_FALSE, &mvp.m[0][0]);
        upload(d.mesh).draw();
    }
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    out.resize(size_t(width) * size_t(height));
    for (size_t p = 0; p < out.size(); ++p)
        out[p] = int32_t(px[p * 4] | px[p * 4 + 1] << 8 | px[p * 4 + 2] << 16) - 1;
}

}  // namespace fd::frontend

