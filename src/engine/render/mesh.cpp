// Mesh data, the merge, mesh assets, built-in shapes, and the filter, renderer and collider components.
#include "engine/render/mesh.h"

#include "engine/core/yaml_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "engine/core/log.h"

namespace fd {

FD_REGISTER_ASSET(Mesh, "mesh");

// ---- mesh data --------------------------------------------------------------------------

size_t Mesh::index_count() const {
    size_t n = 0;
    for (const SubMesh& s : sub_meshes) n += s.indices.size();
    return n;
}

void Mesh::recalculate_bounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = {lo, hi};
}

std::string Mesh::check() const {
    const size_t n = vertices.size();
    auto channel = [n](size_t size, const char* name) -> std::string {
        if (size == 0 || size == n) return {};
        return std::string(name) + " has " + std::to_string(size) + " entries for " + std::to_string(n) +
               " vertices";
    };
    for (std::string e : {channel(normals.size(), "normals"), channel(uv.size(), "uv"),
                          channel(uv2.size(), "uv2")})
        if (!e.empty()) return e;
    for (size_t s = 0; s < sub_meshes.size(); ++s) {
        const auto& idx = sub_meshes[s].indices;
        if (idx.size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " has " + std::to_string(idx.size()) +
                   " indices, not a whole number of triangles";
        for (uint32_t i : idx)
            if (i >= n)
                return "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " +
                       std::to_string(n);
    }
    if (index_format == IndexFormat::UInt16 && n > kMaxVertices16)
        return std::to_string(n) + " vertices need 32-bit indices (16-bit indices address " +
               std::to_string(kMaxVertices16) + ")";
    return {};
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    uv2.clear();
    sub_meshes.clear();
    index_format = IndexFormat::UInt16;
    bounds_ = {};
}

// ---- the merge --------------------------------------------------------------------------

namespace {

// The part of one entry that is copied: the vertex range its sub-mesh uses.
struct Piece {
    const CombineInstance* entry;
    const SubMesh* sub;
    uint32_t lo = 0, count = 0;
};

// The matrix's affine part, inlined into the vertex loops (a call per vertex costs more than the arithmetic).
struct Affine {
    float c[4][3];
    explicit Affine(const Mat4& m) {
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) c[col][row] = m.m[col][row];
    }
    Vec3 vector(Vec3 v) const {
        return {c[0][0] * v.x + c[1][0] * v.y + c[2][0] * v.z, c[0][1] * v.x + c[1][1] * v.y + c[2][1] * v.z,
                c[0][2] * v.x + c[1][2] * v.y + c[2][2] * v.z};
    }
    Vec3 point(Vec3 p) const { return vector(p) + Vec3{c[3][0], c[3][1], c[3][2]}; }
};

}  // namespace

void Mesh::combine(const std::vector<CombineInstance>& entries, bool merge_sub_meshes, bool use_matrices,
                   bool use_lightmaps) {
    std::vector<Piece> pieces;
    pieces.reserve(entries.size());
    size_t total_vertices = 0, total_indices = 0;
    bool has_normals = false, has_uv = false, has_uv2 = false;

    for (size_t i = 0; i < entries.size(); ++i) {
        const CombineInstance& e = entries[i];
        auto skip = [i](const std::string& why) {
            Log::engine(LogLevel::Error, "mesh combine: entry " + std::to_string(i) + " skipped: " + why);
        };
        if (!e.mesh) {
            skip("it has no mesh");
            continue;
        }
        const Mesh& m = *e.mesh;
        if (e.sub_mesh_index < 0 || e.sub_mesh_index >= m.sub_mesh_count()) {
            skip("sub-mesh " + std::to_string(e.sub_mesh_index) + " does not exist (the mesh has " +
                 std::to_string(m.sub_mesh_count()) + ")");
            continue;
        }
        const size_t n = m.vertices.size();
        if ((!m.normals.empty() && m.normals.size() != n) || (!m.uv.empty() && m.uv.size() != n) ||
            (!m.uv2.empty() && m.uv2.size() != n)) {
            skip("its mesh's normals or uv sets do not match its " + std::to_string(n) + " vertices");
            continue;
        }
        const SubMesh& sub = m.sub_meshes[static_cast<size_t>(e.sub_mesh_index)];
        if (sub.indices.size() % 3 != 0) {
            skip("its sub-mesh is not a whole number of triangles");
            continue;
        }
        Piece p{&e, &sub};
        if (!sub.indices.empty()) {
            auto [lo, hi] = std::minmax_element(sub.indices.begin(), sub.indices.end());
            if (*hi >= n) {
                skip("its sub-mesh uses vertex " + std::to_string(*hi) + " of " + std::to_string(n));
                continue;
            }
            p.lo = *lo;
            p.count = *hi - *lo + 1;
        }
        pieces.push_back(p);
        total_vertices += p.count;
        total_indices += sub.indices.size();
        has_normals |= !m.normals.empty();
        has_uv |= !m.uv.empty();
        has_uv2 |= !m.uv2.empty();
    }

    // Built aside: an entry may name this very mesh.
    std::vector<Vec3> out_v(total_vertices), out_n(has_normals ? total_vertices : 0);
    std::vector<Vec2> out_uv(has_uv ? total_vertices : 0), out_uv2(has_uv2 ? total_vertices : 0);
    std::vector<SubMesh> out_sub(merge_sub_meshes ? 1 : pieces.size());
    if (merge_sub_meshes) out_sub[0].indices.reserve(total_indices);

    size_t base = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        const Mesh& m = *p.entry->mesh;
        const Affine mat(p.entry->transform);
        const Vec3* src = m.vertices.data() + p.lo;
        Vec3* dst = out_v.data() + base;
        if (use_matrices)
            for (uint32_t j = 0; j < p.count; ++j) dst[j] = mat.point(src[j]);
        else
            std::copy(src, src + p.count, dst);
        if (has_normals && !m.normals.empty()) {
            const Vec3* ns = m.normals.data() + p.lo;
            Vec3* nd = out_n.data() + base;
            if (use_matrices) {
                // Normals stay perpendicular to surfaces under non-uniform scale this way.
                const Affine nm(p.entry->transform.inverse().transposed());
                for (uint32_t j = 0; j < p.count; ++j) nd[j] = nm.vector(ns[j]).normalized();
            } else {
                std::copy(ns, ns + p.count, nd);
            }
        }
        if (has_uv && !m.uv.empty()) std::copy(m.uv.begin() + p.lo, m.uv.begin() + p.lo + p.count, out_uv.begin() + base);
        if (has_uv2 && !m.uv2.empty()) {
            const Vec2* us = m.uv2.data() + p.lo;
            Vec2* ud = out_uv2.data() + base;
            if (use_lightmaps) {
                Vec2 s = p.entry->lightmap_scale, o = p.entry->lightmap_offset;
                for (uint32_t j = 0; j < p.count; ++j) ud[j] = {us[j].x * s.x + o.x, us[j].y * s.y + o.y};
            } else {
                std::copy(us, us + p.count, ud);
            }
        }
        std::vector<uint32_t>& dst_idx = out_sub[merge_sub_meshes ? 0 : k].indices;
        const uint32_t shift = static_cast<uint32_t>(base) - p.lo;  // wraps as intended when lo > base
        for (uint32_t i : p.sub->indices) dst_idx.push_back(i + shift);
        base += p.count;
    }

    vertices = std::move(out_v);
    normals = std::move(out_n);
    uv = std::move(out_uv);
    uv2 = std::move(out_uv2);
    sub_meshes = std::move(out_sub);
    index_format = IndexFormat::UInt16;
    if (total_vertices > kMaxVertices16) {
        index_format = IndexFormat::UInt32;
        Log::engine(LogLevel::Info, "mesh combine: " + std::to_string(total_vertices) +
                                        " vertices are more than 16-bit indices address (" +
                                        std::to_string(kMaxVertices16) + "); the merged mesh uses 32-bit indices");
    }
    recalculate_bounds();
}

// ---- mesh assets ------------------------------------------------------------------------

namespace {

class MeshReader {
public:
    MeshReader(const std::string& file, std::string& error) : file_(file), error_(error) {}

    bool fail(const YAML::Node& n, const std::string& msg) {
        if (error_.empty())
            error_ = file_ + ":" + std::to_string(n.Mark().line + 1) + ":" + std::to_string(n.Mark().column + 1) +
                     ": " + msg;
        return false;
    }

    bool floats(const YAML::Node& n, float* out, size_t count, const char* what) {
        if (!n.IsSequence() || n.size() != count) return fail(n, std::string("expected ") + what);
        for (size_t i = 0; i < count; ++i) {
            const YAML::Node& e = n[i];
            char* end = nullptr;
            std::string s = e.IsScalar() ? e.Scalar() : "";
            out[i] = std::strtof(s.c_str(), &end);
            if (s.empty() || *end != '\0' || !std::isfinite(out[i])) return fail(e, std::string("expected ") + what);
        }
        return true;
    }

    template <class V, size_t N>
    bool list(const YAML::Node& n, std::vector<V>& out, const char* what) {
        if (!n.IsSequence()) return fail(n, std::string("expected a list of ") + what);
        out.reserve(n.size());
        for (const YAML::Node& e : n) {
            float f[N];
            if (!floats(e, f, N, what)) return false;
            if constexpr (N == 3) out.push_back({f[0], f[1], f[2]});
            else out.push_back({f[0], f[1]});
        }
        return true;
    }

    bool indices(const YAML::Node& n, std::vector<SubMesh>& out, size_t vertex_count) {
        if (!n.IsSequence()) return fail(n, "expected a list of sub-meshes, each a list of vertex indices");
        for (const YAML::Node& s : n) {
            if (!s.IsSequence()) return fail(s, "expected a sub-mesh: a list of vertex indices, three per triangle");
            if (s.size() % 3 != 0)
                return fail(s, "a sub-mesh lists three indices per triangle; this one has " + std::to_string(s.size()));
            SubMesh sub;
            sub.indices.reserve(s.size());
            for (const YAML::Node& e : s) {
                uint32_t v = 0;
                const std::string t = e.IsScalar() ? e.Scalar() : "";
                auto r = std::from_chars(t.data(), t.data() + t.size(), v);
                if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                    return fail(e, "expected a vertex index (a whole number from 0)");
                if (v >= vertex_count)
                    return fail(e, "vertex index " + t + " is past the last vertex (" +
                                       std::to_string(vertex_count) + " vertices)");
                sub.indices.push_back(v);
            }
            out.push_back(std::move(sub));
        }
        return true;
    }

private:
    const std::string& file_;
    std::string& error_;
};

}  // namespace

std::shared_ptr<Mesh> Mesh::load(const std::string& file, std::string& error) {
    auto doc = read_yaml_file(file, error);
    if (!doc) return nullptr;
    const YAML::Node& root = *doc;
    MeshReader r(file, error);
    if (!root.IsMap()) {
        r.fail(root, "a mesh is a mapping (vertices, normals, uv, uv2, subMeshes)");
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it->first.Scalar();
        if (!seen.insert(key).second) {
            r.fail(it->first, "duplicate key \"" + key + "\" in a mesh");
            return nullptr;
        }
        if (key != "vertices" && key != "normals" && key != "uv" && key != "uv2" && key != "subMeshes") {
            r.fail(it->first, "unknown key \"" + key + "\" in a mesh (expected vertices, normals, uv, uv2, subMeshes)");
            return nullptr;
        }
    }
    if (!root["vertices"]) {
        r.fail(root, "a mesh needs \"vertices\"");
        return nullptr;
    }
    if (!r.list<Vec3, 3>(root["vertices"], m->vertices, "a position [x, y, z]")) return nullptr;
    const size_t n = m->vertices.size();
    struct Channel {
        const char* key;
        std::vector<Vec3>* v3;
        std::vector<Vec2>* v2;
    };
    for (Channel c : {Channel{"normals", &m->normals, nullptr}, Channel{"uv", nullptr, &m->uv},
                      Channel{"uv2", nullptr, &m->uv2}}) {
        const YAML::Node node = root[c.key];
        if (!node) continue;
        bool good = c.v3 ? r.list<Vec3, 3>(node, *c.v3, "a normal [x, y, z]")
                         : r.list<Vec2, 2>(node, *c.v2, "a texture coordinate [u, v]");
        if (!good) return nullptr;
        size_t got = c.v3 ? c.v3->size() : c.v2->size();
        if (got != n) {
            r.fail(node, std::string(c.key) + " lists " + std::to_string(got) + " entries for " + std::to_string(n) +
                             " vertices");
            return nullptr;
        }
    }
    if (root["subMeshes"] && !r.indices(root["subMeshes"], m->sub_meshes, n)) return nullptr;
    if (n > kMaxVertices16) m->index_format = IndexFormat::UInt32;
    m->recalculate_bounds();
    return m;
}

// ---- built-in shapes --------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kSegments = 24;  // around the Y axis
constexpr int kRings = 12;     // pole to pole

// Triangles wind so that cross(b - a, c - a) points out of the shape.
void quad(Mesh& m, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    uint32_t b = static_cast<uint32_t>(m.vertices.size());
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.sub_meshes[0].indices.push_back(b + i);
}

void add_box(Mesh& m, Vec3 h) {
    // Each face: outward normal n and in-face axes u, v with cross(u, v) = n.
    const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    struct Face {
        Vec3 n, u, v;
        float hn, hu, hv;
    };
    const Face faces[6] = {{X, Y, Z, h.x, h.y, h.z},  {-X, Z, Y, h.x, h.z, h.y}, {Y, Z, X, h.y, h.z, h.x},
                           {-Y, X, Z, h.y, h.x, h.z}, {Z, X, Y, h.z, h.x, h.y},  {-Z, Y, X, h.z, h.y, h.x}};
    for (const Face& f : faces) quad(m, f.n * f.hn, f.n, f.u * f.hu, f.v * f.hv);
}

// Surface normal of the axis-aligned ellipsoid or elliptic cylinder with half extents h at unit direction d.
Vec3 stretched_normal(Vec3 d, Vec3 h) {
    auto div = [](float a, float b) { return b > 0 ? a / b : 0.0f; };
    return Vec3{div(d.x, h.x), div(d.y, h.y), div(d.z, h.z)}.normalized();
}

void add_cylinder(Mesh& m, Vec3 h) {
    auto& idx = m.sub_meshes[0].indices;
    uint32_t side = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i <= kSegments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / kSegments;
        Vec3 d{std::cos(a), 0, std::sin(a)};
        Vec3 n = stretched_normal(d, {h.x, 1, h.z});
        float u = static_cast<float>(i) / kSegments;
        m.vertices.push_back({d.x * h.x, -h.y, d.z * h.z});
        m.normals.push_back(n);
        m.uv.push_back({u, 0});
        m.vertices.push_back({d.x * h.x, h.y, d.z * h.z});
        m.normals.push_back(n);
        m.uv.push_back({u, 1});
    }
    for (uint32_t i = 0; i < kSegments; ++i) {
        uint32_t b0 = side + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        for (uint32_t k : {b0, t0, t1, b0, t1, b1}) idx.push_back(k);
    }
    for (float y : {h.y, -h.y}) {
        Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        uint32_t centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({0, y, 0});
        m.normals.push_back(n);
        m.uv.push_back({0.5f, 0.5f});
        for (int i = 0; i <= kSegments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / kSegments;
            m.vertices.push_back({std::cos(a) * h.x, y, std::sin(a) * h.z});
            m.normals.push_back(n);
            m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (uint32_t i = 0; i < kSegments; ++i) {
            uint32_t r0 = centre + 1 + i, r1 = r0 + 1;
            if (y > 0) idx.insert(idx.end(), {centre, r1, r0});
            else idx.insert(idx.end(), {centre, r0, r1});
        }
    }
}

void add_sphere(Mesh& m, Vec3 h) {
    auto& idx = m.sub_meshes[0].indices;
    const uint32_t row = kSegments + 1;
    for (int j = 0; j <= kRings; ++j) {
        float th = kPi * static_cast<float>(j) / kRings;
        for (int i = 0; i <= kSegments; ++i) {
            float ph = 2 * kPi * static_cast<float>(i) / kSegments;
            Vec3 d{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m.vertices.push_back(scale(d, h));
            m.normals.push_back(stretched_normal(d, h));
            m.uv.push_back({static_cast<float>(i) / kSegments, 1.0f - static_cast<float>(j) / kRings});
        }
    }
    for (uint32_t j = 0; j < kRings; ++j)
        for (uint32_t i = 0; i < kSegments; ++i) {
            uint32_t u0 = j * row + i, u1 = u0 + 1, l0 = u0 + row, l1 = l0 + 1;
            // The triangle that would collapse onto a pole is left out.
            if (j != 0) idx.insert(idx.end(), {l0, u0, u1});
            if (j != kRings - 1) idx.insert(idx.end(), {l0, u1, l1});
        }
}

}  // namespace

std::shared_ptr<Mesh> make_primitive(PrimitiveType type, Vec3 size) {
    if (type == PrimitiveType::None) return nullptr;
    auto m = std::make_shared<Mesh>();
    m->sub_meshes.resize(1);
    Vec3 h = size * 0.5f;
    switch (type) {
        case PrimitiveType::Box: add_box(*m, h); break;
        case PrimitiveType::Plane: quad(*m, {}, {0, 1, 0}, {0, 0, h.z}, {h.x, 0, 0}); break;
        case PrimitiveType::Cylinder: add_cylinder(*m, h); break;
        case PrimitiveType::Sphere: add_sphere(*m, h); break;
        case PrimitiveType::None: break;
    }
    m->recalculate_bounds();
    return m;
}

// ---- components -------------------------------------------------------------------------

const std::shared_ptr<Mesh>& MeshFilter::shared_mesh() const {
    if (!mesh_ && primitive_ != PrimitiveType::None) mesh_ = make_primitive(primitive_, size_);
    return mesh_;
}

void MeshFilter::set_shared_mesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    primitive_ = PrimitiveType::None;  // an explicit mesh, even none, replaces the scene's shape
}

void MeshFilter::bind(Bind<MeshFilter>& b) {
    b.field("mesh", &MeshFilter::mesh_)
        .field("primitive", &MeshFilter::primitive_,
               {{"none", 0}, {"box", 1}, {"plane", 2}, {"cylinder", 3}, {"sphere", 4}})
        .field("size", &MeshFilter::size_);
}
FD_REGISTER(MeshFilter);

void MeshRenderer::bind(Bind<MeshRenderer>& b) { b.field("material", &MeshRenderer::material); }
FD_REGISTER(MeshRenderer);

void MeshCollider::awake() {
    if (!mesh_)
        if (const MeshFilter* f = get_component<MeshFilter>()) mesh_ = f->shared_mesh();
    copy_triangles();
}

void MeshCollider::set_shared_mesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    copy_triangles();
    reshaped();
}

void MeshCollider::copy_triangles() {
    if (!mesh_ || mesh_->vertices.empty()) {
        soup_.reset();
        return;
    }
    std::vector<uint32_t> indices;
    for (const SubMesh& s : mesh_->sub_meshes)  // whole triangles only, so one list's rest never shifts the next
        indices.insert(indices.end(), s.indices.begin(), s.indices.begin() + s.indices.size() / 3 * 3);
    soup_ = make_triangle_soup(mesh_->vertices, std::move(indices));
}

void MeshCollider::bind(Bind<MeshCollider>& b) {
    b.base<Collider>().field("mesh", &MeshCollider::mesh_).field("isTrigger", &MeshCollider::is_trigger);
}
FD_REGISTER(MeshCollider);

}  // namespace fd
