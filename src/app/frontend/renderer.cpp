// OpenGL 3.3 sky pass and lit mesh pass; meshes are uploaded once and kept while alive.
#include "app/frontend/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"

namespace fd::frontend {

namespace {

// Lit per vertex: one directional light and flat ambient give the same result per pixel
// on flat faces, and the software renderer fills pixels far faster with nothing to do.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_mvp;
uniform mat3 u_normal;
uniform vec4 u_color;
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 v_color;
void main() {
    vec3 n = normalize(u_normal * a_normal);
    // Two-sided: meshes come with either winding.
    float ndl = abs(dot(n, -u_sun_dir));
    vec3 light = u_ambient * 0.55 + u_sun_color * 0.65 * ndl;
    v_color = vec4(min(u_color.rgb * light, vec3(1.0)), u_color.a);
    gl_Position = u_mvp * vec4(a_pos, 1.0);
}
)";

const char* kMeshFs = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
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

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }
Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Normal matrix: the inverse transpose of the model matrix's upper 3x3.
void normal_matrix(const Mat4& model, float out[9]) {
    Mat4 it = model.inverse().transposed();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.m[c][r];
}

// The sun: fixed, high in the sky and slightly from the side, as the levels were lit.
const Vec3 kSunDir = (Quat::euler({50, -30, 0}) * Vec3{0, 0, 1}).normalized();

}  // namespace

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

struct Renderer::GpuMesh {
    std::weak_ptr<const Mesh> source;
    unsigned vao = 0, vbo = 0, ebo = 0;
    // What the upload was made from: an edited mesh (a merge) is uploaded again.
    const void* data = nullptr;
    size_t vertex_count = 0, index_count = 0;
    struct Range {
        size_t first = 0, count = 0;
    };
    std::vector<Range> ranges;  // one per sub-mesh, into the index buffer

    ~GpuMesh() {
        if (ebo) glDeleteBuffers(1, &ebo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::init(std::string& error) {
    mesh_program_ = link(kMeshVs, kMeshFs, error);
    if (!mesh_program_) return false;
    sky_program_ = link(kSkyVs, kSkyFs, error);
    if (!sky_program_) return false;
    u_mvp_ = glGetUniformLocation(mesh_program_, "u_mvp");
    u_normal_ = glGetUniformLocation(mesh_program_, "u_normal");
    u_color_ = glGetUniformLocation(mesh_program_, "u_color");
    u_ambient_ = glGetUniformLocation(mesh_program_, "u_ambient");
    u_sun_dir_ = glGetUniformLocation(mesh_program_, "u_sun_dir");
    u_sun_color_ = glGetUniformLocation(mesh_program_, "u_sun_color");
    u_inv_vp_ = glGetUniformLocation(sky_program_, "u_inv_vp");
    u_zenith_ = glGetUniformLocation(sky_program_, "u_zenith");
    u_horizon_ = glGetUniformLocation(sky_program_, "u_horizon");
    u_ground_ = glGetUniformLocation(sky_program_, "u_ground");
    glGenVertexArrays(1, &sky_vao_);
    return true;
}

void Renderer::shutdown() {
    meshes_.clear();
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
    if (mesh_program_) glDeleteProgram(mesh_program_);
    if (sky_program_) glDeleteProgram(sky_program_);
    sky_vao_ = mesh_program_ = sky_program_ = 0;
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

    // Interleaved position and normal; a mesh without normals gets an upward one.
    std::vector<float> vertices;
    vertices.reserve(mesh->vertex_count() * 6);
    bool has_normals = mesh->normals.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertex_count(); ++i) {
        Vec3 p = mesh->vertices[i];
        Vec3 n = has_normals ? mesh->normals[i] : Vec3{0, 1, 0};
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<uint32_t> indices;
    indices.reserve(mesh->index_count());
    for (const SubMesh& s : mesh->sub_meshes) {
        GpuMesh::Range r{indices.size(), 0};
        for (uint32_t i : s.indices)
            if (i < mesh->vertex_count()) indices.push_back(i);  // a broken index is dropped, not drawn
        r.count = indices.size() - r.first;
        r.count -= r.count % 3;
        g.ranges.push_back(r);
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return g;
}

void Renderer::forget_dead_meshes() {
    std::erase_if(meshes_, [](const auto& kv) { return !kv.second || kv.second->source.expired(); });
}

void Renderer::draw_meshes(const SceneSnapshot& scene, const Mat4& vp, bool transparent) {
    if (!transparent) has_transparent_ = false;
    for (const MeshDraw& d : scene.meshes) {
        Color c = d.material ? d.material->color : Color{0.8f, 0.8f, 0.8f, 1};
        bool see_through = c.a < 0.999f;
        if (!transparent && see_through) has_transparent_ = true;
        if (see_through != transparent || c.a <= 0) continue;
        GpuMesh& g = upload(d.mesh);
        Mat4 mvp = vp * d.model;
        float nm[9];
        normal_matrix(d.model, nm);
        glUniformMatrix4fv(u_mvp_, 1, GL_FALSE, &mvp.m[0][0]);
        glUniformMatrix3fv(u_normal_, 1, GL_FALSE, nm);
        glUniform4f(u_color_, c.r, c.g, c.b, c.a);
        glBindVertexArray(g.vao);
        for (const auto& r : g.ranges)
            if (r.count)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(r.first * sizeof(uint32_t)));
    }
}

void Renderer::draw(const SceneSnapshot& scene, int width, int height) {
    if (++frames_ % 300 == 0) forget_dead_meshes();
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Every pixel gets a mesh or the sky: only depth needs clearing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    Mat4 view = view_matrix(scene.view);
    Mat4 proj = projection_matrix(scene.view, aspect);
    Mat4 vp = proj * view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(mesh_program_);
    Color amb = RenderSettings::ambient_light();
    glUniform3f(u_ambient_, amb.r, amb.g, amb.b);
    glUniform3f(u_sun_dir_, kSunDir.x, kSunDir.y, kSunDir.z);
    glUniform3f(u_sun_color_, 1, 0.97f, 0.92f);
    draw_meshes(scene, vp, false);

    // The sky at the far plane, only where no mesh stands: each pixel is shaded once.
    const AssetPtr<Material>& sky_material = RenderSettings::skybox();
    SkyColors sky = sky_colors(sky_material.get());
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    Mat4 rot_only = view;
    rot_only.m[3][0] = rot_only.m[3][1] = rot_only.m[3][2] = 0;
    Mat4 inv_vp = (proj * rot_only).inverse();
    glUniformMatrix4fv(u_inv_vp_, 1, GL_FALSE, &inv_vp.m[0][0]);
    glUniform3f(u_zenith_, sky.zenith.r, sky.zenith.g, sky.zenith.b);
    glUniform3f(u_horizon_, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    glUniform3f(u_ground_, sky.ground.r, sky.ground.g, sky.ground.b);
    glBindVertexArray(sky_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // See-through materials over both.
    if (has_transparent_) {
        glUseProgram(mesh_program_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_meshes(scene, vp, true);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace fd::frontend
