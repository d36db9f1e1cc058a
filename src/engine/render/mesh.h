// Meshes (vertices, normals, two UV sets, sub-mesh index lists), their filters, renderers and colliders, and the merge.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace fd {

// How the renderer stores a mesh's indices. 16-bit indices address at most
// Mesh::kMaxVertices16 vertices (the last value stays free as a restart marker).
enum class IndexFormat { UInt16, UInt32 };

// One triangle list drawn with one material slot.
struct SubMesh {
    std::vector<uint32_t> indices;  // three per triangle, each < the mesh's vertex count
};

class Mesh;

// One piece of a merge: a sub-mesh of a mesh, placed by a matrix.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int sub_mesh_index = 0;
    Mat4 transform;
    // Lightmap coordinates become uv2 * scale + offset when the merge uses lightmaps.
    Vec2 lightmap_scale;
    Vec2 lightmap_offset;
};

// Plain vertex data in the mesh's local space. Channels other than `vertices` are
// either empty or hold one entry per vertex. Code that edits the arrays calls
// recalculate_bounds() afterwards; check() says whether the data is consistent.
class Mesh : public Asset {
public:
    static constexpr size_t kMaxVertices16 = 65535;

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;  // lightmap coordinates
    std::vector<SubMesh> sub_meshes;
    IndexFormat index_format = IndexFormat::UInt16;

    size_t vertex_count() const { return vertices.size(); }
    int sub_mesh_count() const { return static_cast<int>(sub_meshes.size()); }
    size_t index_count() const;

    // Local-space box around the vertices; a mesh without vertices has a zero box at its origin.
    const Bounds& bounds() const { return bounds_; }
    void recalculate_bounds();

    // Empty when consistent; otherwise what is wrong, for a log line.
    std::string check() const;
    void clear();

    // Replaces this mesh with the merged entries. With `merge_sub_meshes` every entry
    // lands in one sub-mesh, otherwise each entry becomes a sub-mesh of its own. Only the
    // vertices an entry's sub-mesh uses are copied. Positions go through the entry's
    // matrix, normals through its inverse transpose (renormalised), and with
    // `use_lightmaps` uv2 through the entry's lightmap scale and offset. A result beyond
    // the 16-bit limit gets 32-bit indices. Broken entries are skipped with an engine line.
    void combine(const std::vector<CombineInstance>& entries, bool merge_sub_meshes = true,
                 bool use_matrices = true, bool use_lightmaps = false);

    // assets/meshes/*.yaml:
    //   { vertices: [[x, y, z], ...], normals: [...], uv: [[u, v], ...], uv2: [...],
    //     subMeshes: [[i, i, i, ...], ...] }
    static std::shared_ptr<Mesh> load(const std::string& file, std::string& error);

private:
    Bounds bounds_;
};

enum class PrimitiveType { None, Box, Plane, Cylinder, Sphere };

// Built-in shapes centred on the origin, `size` being the extent along each axis: a box;
// a plane in XZ facing up (size.y unused); a Y-axis cylinder with caps; a sphere (an
// ellipsoid when the extents differ). One sub-mesh each, normals and uv filled.
std::shared_ptr<Mesh> make_primitive(PrimitiveType type, Vec3 size);
// The one mesh of that shape and size while anything holds it, made on first use; filters
// draw it. Shared, so never edited in place: an edit makes a mesh of its own.
std::shared_ptr<Mesh> shared_primitive(PrimitiveType type, Vec3 size);

// Holds the mesh an object draws. Scene files give either an asset
//     { type: MeshFilter, mesh: meshes/table.yaml }
// or a built-in shape
//     { type: MeshFilter, primitive: box, size: [1, 0.8, 2] }
// (the asset wins when both are given).
class MeshFilter : public Component {
public:
    // The mesh drawn; a scene's built-in shape is the shared one of its size (see
    // shared_primitive), found on first use. None when empty.
    const std::shared_ptr<Mesh>& shared_mesh() const;
    void set_shared_mesh(std::shared_ptr<Mesh> m);

    PrimitiveType primitive() const { return primitive_; }
    Vec3 size() const { return size_; }

    static void bind(Bind<MeshFilter>& b);

private:
    mutable std::shared_ptr<Mesh> mesh_;
    PrimitiveType primitive_ = PrimitiveType::None;
    Vec3 size_{1, 1, 1};
};

// Draws its object's filter mesh with one material while enabled and active.
class MeshRenderer : public Component {
public:
    AssetPtr<Material> material;
    // Off for what marks the world rather than stands in it (the path guide's dots).
    bool cast_shadows = true;
    // How much of it shows, 0..1, times its material's own: a figure the camera comes
    // too near fades rather than fill the view (set by the camera, not saved).
    float opacity = 1;
    static void bind(Bind<MeshRenderer>& b);
};

// A collider shaped like a mesh: its triangles, copied once when the mesh is set, are
// a triangle mesh in the collision world, and box queries test the triangles themselves,
// so a merged group blocks only where it has surfaces (a box wholly inside a closed mesh,
// touching no triangle, does not count). Without a mesh of its own it takes its object's
// filter mesh when it wakes.
class MeshCollider : public TriangleMeshCollider {
public:
    const std::shared_ptr<Mesh>& shared_mesh() const { return mesh_; }
    void set_shared_mesh(std::shared_ptr<Mesh> m);

    void awake() override;
    const std::shared_ptr<const TriangleSoup>& triangles() const override { return soup_; }

    static void bind(Bind<MeshCollider>& b);

private:
    void copy_triangles();
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<const TriangleSoup> soup_;
};

}  // namespace fd
