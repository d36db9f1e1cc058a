// What the renderer's passes share: the sun and moon, the mesh records on the card, the
// merged batches and the helpers more than one pass uses.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frontend/renderer.h"
#include "app/frontend/room_sight.h"
#include "engine/render/render_settings.h"

namespace fd::frontend::detail {

Color scaled(Color c, float k);
Color mixed(Color a, Color b, float t);
void set_color(int location, Color c);
// A program of the two sources; 0 with the driver's words in `error` when one fails.
unsigned link_program(const char* vs, const char* fs, std::string& error);

// The sun: fixed, high in the sky and slightly from the side, as the levels were lit.
// The moon lights the night from the other side of the sky.
inline const Vec3 kSunDir = (Quat::euler({50, -30, 0}) * Vec3{0, 0, 1}).normalized();
inline const Vec3 kMoonDir = (Quat::euler({40, 140, 0}) * Vec3{0, 0, 1}).normalized();
constexpr Color kSunColor{1, 0.97f, 0.92f, 1};
constexpr Color kMoonColor{0.22f, 0.27f, 0.4f, 1};
// The deep blue a night sky keeps when its exposure is down to nothing.
constexpr Color kNightZenith{0.01f, 0.015f, 0.05f, 1};
constexpr Color kNightHorizon{0.04f, 0.05f, 0.1f, 1};

uint64_t key_of(ObjectId id);
bool box_in_planes(const Plane planes[6], const Bounds& b);
// Rows of a column-major matrix: m[col][row].
void frustum_planes(const Mat4& m, Plane out[6]);
// A matrix that turns the world inside out (a negative scale) reverses the winding.
bool mirrors(const Mat4& m);
// A vertex on the card: position and normal; a mesh without normals gets upward ones.
void put_vertex(std::vector<float>& out, Vec3 p, Vec3 n);
// The sun's view of the shadow map, ahead of the eye.
Mat4 light_view_proj(Vec3 dir, Vec3 eye, Vec3 forward);

using Chunk = Renderer::Chunk;

}  // namespace fd::frontend::detail

namespace fd::frontend {

// A part of a merged mesh: the triangles of one patch of ground, together in its index list.
struct Renderer::Chunk {
    uint32_t first, count;  // indices
    Bounds box;
};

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
    unsigned used = 0;  // the last frame that asked for it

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
    unsigned since = 0;  // the frame its mesh or matrix last changed
};

// Still meshes of one material on one patch of ground, merged in world space. A member
// wider than the patch (a street merged whole) is cut into chunks of its own patches, so
// that the frustum leaves out what is not in view of it too.
struct Renderer::Batch {
    // Object keys and the frame each settled, in draw order: a member that moved and
    // settled again elsewhere is a new member, not the one merged where it stood before.
    std::vector<std::pair<uint64_t, unsigned>> members;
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
            if (!detail::box_in_planes(planes, c.box)) continue;
            if (run_count && run_first + run_count != c.first) flush();
            if (!run_count) run_first = c.first;
            run_count += c.count;
        }
        flush();
        return drawn;
    }
};

}  // namespace fd::frontend
