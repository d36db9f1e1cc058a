// The renderer's GLSL programs: their sources, how they are built, and where their
// uniforms are.
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frontend/render_parts.h"

namespace fd::frontend {

namespace {


// Lit per corner: the sun's light is worked out at the corners and blended across the
// face (a round head shades evenly rather than in dark bands), the lamps' turn at its
// first corner and held across it, so the software renderer's per-pixel work is the
// shadow tap, the lamps and the fog. The shadow-map position and the view depth are affine in the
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
out vec3 v_sun;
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
in vec3 v_sun;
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

}  // namespace

unsigned detail::link_program(const char* vs, const char* fs, std::string& error) {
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

namespace {

// The source with `defines` after its version line.
std::string variant(const char* src, const char* defines) {
    std::string s(src);
    size_t eol = s.find('\n') + 1;
    return s.substr(0, eol) + defines + s.substr(eol);
}

}  // namespace

namespace detail {

void set_color(int location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace detail

bool Renderer::init(std::string& error) {
    auto load = [&](MeshProgram& m, const std::string& vs, const std::string& fs) {
        m.id = detail::link_program(vs.c_str(), fs.c_str(), error);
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
        k.id = v ? detail::link_program(kMoonVs, kMoonFs, error) : detail::link_program(kSkyVs, kSkyFs, error);
        if (!k.id) return false;
        k.sky_vp = glGetUniformLocation(k.id, v ? "u_sky_vp" : "u_inv_vp");
        k.zenith = glGetUniformLocation(k.id, "u_zenith");
        k.horizon = glGetUniformLocation(k.id, "u_horizon");
        k.ground = glGetUniformLocation(k.id, "u_ground");
        k.night = glGetUniformLocation(k.id, "u_night");
        k.moon_dir = glGetUniformLocation(k.id, "u_moon_dir");
    }
    make_sky();
    star_program_ = detail::link_program(kStarVs, kStarFs, error);
    if (!star_program_) return false;
    u_star_vp_ = glGetUniformLocation(star_program_, "u_sky_vp");
    u_star_night_ = glGetUniformLocation(star_program_, "u_night");
    make_stars();
    depth_program_ = detail::link_program(kDepthVs, kDepthFs, error);
    if (!depth_program_) return false;
    id_program_ = detail::link_program(kDepthVs, kIdFs, error);
    if (!id_program_) return false;
    u_depth_mvp_ = glGetUniformLocation(depth_program_, "u_mvp");
    u_id_mvp_ = glGetUniformLocation(id_program_, "u_mvp");
    u_id_color_ = glGetUniformLocation(id_program_, "u_id_color");
    software_ = software_rasteriser();
    return true;
}

bool Renderer::software_rasteriser() {
    // FD_SOFTWARE_ECONOMY=0 or 1 overrides the guess, to measure what they save.
    if (const char* e = std::getenv("FD_SOFTWARE_ECONOMY"); e && (e[0] == '0' || e[0] == '1') && !e[1])
        return e[0] == '1';
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace fd::frontend
