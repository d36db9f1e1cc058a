// Mesh merge arithmetic, index formats, broken entries, mesh files, built-in shapes, meshes shared by instances and mesh colliders.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/fixture.h"

namespace fd::test {
namespace {

using Tri = std::array<Vec3, 3>;

// Compares each axis with an absolute tolerance and does not stop the test, so one call can report
// all three axes. A failure is placed in this helper, so callers in loops over cases add
// SCOPED_TRACE to name their row.
void expect_near(Vec3 a, Vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Gives corner positions instead of indices, so meshes that number their vertices differently can
// still be compared. The order of triangles and of corners within each one counts. The caller must
// pass a sub-mesh that exists, and a tail shorter than three indices is left out.
std::vector<Tri> triangles(const Mesh& m, int sub) {
    std::vector<Tri> out;
    const auto& idx = m.sub_meshes[static_cast<size_t>(sub)].indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        out.push_back({m.vertices[idx[i]], m.vertices[idx[i + 1]], m.vertices[idx[i + 2]]});
    return out;
}

// A null mesh and a sub-mesh number out of range are let through on purpose, as the tests of
// skipped entries need them. The default matrix is the identity.
CombineInstance entry(std::shared_ptr<const Mesh> m, int sub = 0, Mat4 matrix = {}) {
    CombineInstance e;
    e.mesh = std::move(m);
    e.sub_mesh_index = sub;
    e.transform = matrix;
    return e;
}

// One sloped triangle with its normal, both uv sets filled.
std::shared_ptr<Mesh> sloped_triangle() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    // The edges (1,0,0) and (0,1,1) give (0,-1,1) before normalising. The normal leans over two
    // axes, so an uneven scale along them bends it; one lying along a single axis would hide a
    // wrong normal matrix.
    Vec3 n = cross(m->vertices[1] - m->vertices[0], m->vertices[2] - m->vertices[0]).normalized();
    m->normals = {n, n, n};
    m->uv = {{0, 0}, {1, 0}, {0, 1}};
    m->uv2 = {{0.2f, 0.4f}, {0.6f, 0.4f}, {0.2f, 0.8f}};
    m->sub_meshes = {{{0, 1, 2}}};
    // The vertices were assigned directly, so the box has to be worked out by hand.
    m->recalculate_bounds();
    return m;
}

class MeshTest : public WorldTest {};

TEST_F(MeshTest, MergeMovesPointsByTheMatrixAndKeepsNormalsPerpendicularUnderUnevenScale) {
    auto src = sloped_triangle();
    // Leaving the turn aside, the scale takes the edge (0,1,1) to (0,1,0.5). The normal (0,-1,1)
    // moved like a point becomes (0,-1,0.5), whose dot product with that edge is -0.75. Divided by
    // the scale instead it becomes (0,-1,2), and the product is 0.
    const Mat4 mat = Mat4::trs({1, 2, 3}, Quat::euler({20, 90, 0}), {2, 1, 0.5f});
    CombineInstance e = entry(src, 0, mat);
    e.lightmap_scale = {0.5f, 0.25f};
    e.lightmap_offset = {0.1f, 0.2f};

    Mesh out;
    // The flags ask for one sub-mesh, for the matrices and for the lightmap placement, in that
    // order. With the placement above, the first corner's uv2 goes from (0.2, 0.4) to (0.2, 0.3).
    out.combine({e}, true, true, true);
    ASSERT_EQ(out.vertex_count(), 3u);
    ASSERT_EQ(out.check(), "");
    for (size_t i = 0; i < 3; ++i) {
        expect_near(out.vertices[i], mat.transform_point(src->vertices[i]));
        EXPECT_FLOAT_EQ(out.uv[i].x, src->uv[i].x);
        EXPECT_FLOAT_EQ(out.uv[i].y, src->uv[i].y);
        EXPECT_FLOAT_EQ(out.uv2[i].x, src->uv2[i].x * 0.5f + 0.1f);
        EXPECT_FLOAT_EQ(out.uv2[i].y, src->uv2[i].y * 0.25f + 0.2f);
    }
    // The edges come from the merged points, so the normals are held against the surface that
    // really came out and not against a second calculation of the matrix.
    Vec3 e1 = out.vertices[1] - out.vertices[0], e2 = out.vertices[2] - out.vertices[0];
    for (const Vec3& n : out.normals) {
        EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(n, e1), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(n, e2), 0.0f, 1e-5f);
        EXPECT_GT(dot(n, cross(e1, e2)), 0.0f);  // still the front side
    }
    Bounds b = out.bounds();
    for (const Vec3& v : out.vertices) {
        EXPECT_LE(b.min.x, v.x);
        EXPECT_GE(b.max.x, v.x);
    }

    // Without matrices and lightmaps the data passes unchanged.
    out.combine({e}, true, false, false);
    // The entry still carries its matrix and lightmap values, so the flags alone must switch them
    // off. Plain copies involve no arithmetic, which is why positions and normals are compared
    // exactly.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.vertices[i], src->vertices[i]);
        EXPECT_EQ(out.normals[i], src->normals[i]);
        EXPECT_FLOAT_EQ(out.uv2[i].x, src->uv2[i].x);
    }
}

// The merge tells translations and uniform scales apart from other matrices and takes
// shortcuts there; every row must give what the plain arithmetic gives (points by the
// matrix, normals by its inverse transpose, renormalised), for unit and other normals.
TEST_F(MeshTest, EveryKindOfMatrixGivesWhatThePlainArithmeticGives) {
    auto src = std::make_shared<Mesh>();
    for (int i = 0; i < 9; ++i) {
        float f = static_cast<float>(i);
        // These points all lie on one line, so the triangles have no area. That does no harm here,
        // because the merge takes normals from the source and does not derive them from the faces.
        src->vertices.push_back({f, f * 0.5f - 2, 3 - f});
        src->normals.push_back(Vec3{f - 4, 1, 0.5f * f}.normalized());
    }
    src->normals[4] = {0, 3, 0};  // not of unit length: it comes out renormalised
    // Every vertex is used once and in order, so vertex i of the result can be compared with
    // vertex i of the source.
    src->sub_meshes = {{{0, 1, 2, 3, 4, 5, 6, 7, 8}}};
    // Copied after the long normal is set, so the two meshes differ in that one normal only. A
    // shortcut that passed normals through untouched would look right on this mesh and fail on the
    // other.
    auto unit_only = std::make_shared<Mesh>(*src);
    unit_only->normals[4] = {0, 1, 0};
    struct Case {
        const char* what;
        Mat4 matrix;
    };
    const Quat turn = Quat::euler({15, 40, -70});
    // The last row guards the test for uniform scale: treating 1.001 as 1 can tilt a normal by
    // about 0.0005, far more than the 1e-6 allowed below. The mirrored rows catch a shortcut that
    // loses the sign, since a scale of -2 must turn every normal round.
    const Case cases[] = {
        {"identity", Mat4{}},
        {"translation", Mat4::trs({3, -1, 7}, {}, {1, 1, 1})},
        {"turn", Mat4::trs({3, -1, 7}, turn, {1, 1, 1})},
        {"uniform scale and turn", Mat4::trs({0, 2, 0}, turn, {2.5f, 2.5f, 2.5f})},
        {"uniform scale mirrored", Mat4::trs({0, 2, 0}, turn, {-2, -2, -2})},
        {"uneven scale", Mat4::trs({1, 1, 1}, turn, {1, 3, 0.5f})},
        {"one mirrored axis", Mat4::trs({}, {}, {-1, 1, 1})},
        {"almost uniform", Mat4::trs({}, turn, {1, 1.001f, 1})},
    };
    for (const Case& c : cases)
        for (const auto& mesh : {src, unit_only}) {
            SCOPED_TRACE(std::string(c.what) + (mesh == src ? ", one normal of length 3" : ", unit normals"));
            Mesh out;
            out.combine({entry(mesh, 0, c.matrix)});
            ASSERT_EQ(out.vertex_count(), mesh->vertex_count());
            const Mat4 nm = c.matrix.inverse().transposed();
            for (size_t i = 0; i < mesh->vertex_count(); ++i) {
                expect_near(out.vertices[i], c.matrix.transform_point(mesh->vertices[i]));
                const Vec3 n = mesh->normals[i];
                // The first index of m is the column, so this is the upper 3 x 3 part of the
                // matrix times n. The translation takes no part, as a normal is a direction.
                const Vec3 want = Vec3{nm.m[0][0] * n.x + nm.m[1][0] * n.y + nm.m[2][0] * n.z,
                                       nm.m[0][1] * n.x + nm.m[1][1] * n.y + nm.m[2][1] * n.z,
                                       nm.m[0][2] * n.x + nm.m[1][2] * n.y + nm.m[2][2] * n.z}
                                      .normalized();
                expect_near(out.normals[i], want, 1e-6f);
            }
        }
}

// Merging again into a mesh keeps its memory, never its contents: what the last merge
// left, or what only a skipped entry had, must not show. The box is the result's, and
// skipped entries are told in their order whatever made them wrong.
TEST_F(MeshTest, AMeshMergedAgainHoldsOnlyTheNewResult) {
    auto lit = sloped_triangle();
    auto bare = std::make_shared<Mesh>();  // positions only
    bare->vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    bare->sub_meshes = {{{0, 1, 2}}};
    // A copy, so that giving it a bad index leaves the mesh it came from whole for the first
    // merge.
    auto stray = std::make_shared<Mesh>(*lit);
    stray->sub_meshes = {{{0, 1, 9}}};

    Mesh out;
    // This first merge leaves nine vertices, three sub-meshes, normals and both uv sets behind, so
    // anything the second merge fails to clear will show.
    out.combine({entry(lit), entry(lit, 0, Mat4::trs({0, 5, 0}, {}, {1, 1, 1})), entry(lit)}, false);
    ASSERT_EQ(out.sub_mesh_count(), 3);
    Log::clear_capture();
    // The two bad entries fail for different reasons and stand on either side of the good one.
    // Looking for missing meshes in a pass of its own would report entry 2 before entry 0.
    out.combine({entry(stray), entry(bare, 0, Mat4::trs({2, 0, 0}, {}, {1, 1, 1})), entry(nullptr)}, false);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"mesh combine: entry 0 skipped: its sub-mesh uses vertex 9 of 3",
                                                     "mesh combine: entry 2 skipped: it has no mesh"}));
    EXPECT_EQ(out.check(), "");
    EXPECT_EQ(out.vertex_count(), 3u);
    EXPECT_TRUE(out.normals.empty() && out.uv.empty() && out.uv2.empty());  // only the stray entry had them
    ASSERT_EQ(out.sub_mesh_count(), 1);
    EXPECT_EQ(out.sub_meshes[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    // Kept before the recalculation overwrites it, so the box the merge made itself can be
    // compared with one worked out from the vertices.
    const Bounds merged = out.bounds();
    out.recalculate_bounds();
    EXPECT_EQ(merged.min, out.bounds().min);
    EXPECT_EQ(merged.max, out.bounds().max);
    // The bare mesh starts at the origin and is moved by 2 along x. A box still holding the first
    // merge or the skipped entry would start at x = 0.
    EXPECT_EQ(merged.min, (Vec3{2, 0, 0}));
}

// A merge of several megabytes of indices is split over threads, a channel each: the
// result must be the same vertex for vertex and index for index as the arithmetic says.
TEST_F(MeshTest, ABigMergeOnSeveralThreadsGivesEveryVertexAndIndex) {
    auto src = std::make_shared<Mesh>();
    // Each entry has 450000 indices, which at four bytes each makes 1.8 MB, so the three together
    // come to 5.4 MB.
    constexpr uint32_t kVerts = 100000, kTris = 150000;
    for (uint32_t v = 0; v < kVerts; ++v) {
        float f = static_cast<float>(v);
        src->vertices.push_back({f * 0.001f, std::sin(f), -f * 0.002f});
        src->normals.push_back(Vec3{std::cos(f), 1, 0.5f}.normalized());
        src->uv.push_back({f / kVerts, 0.5f});
    }
    src->sub_meshes.resize(1);
    // The remainder keeps every index in range, and the largest product, about 4.6 million, fits
    // 32 bits. As 7 shares no factor with 100000, the first corners alone reach every vertex, so
    // the merge has none to leave out and the vertex count below holds.
    for (uint32_t t = 0; t < kTris; ++t) src->sub_meshes[0].indices.insert(src->sub_meshes[0].indices.end(), {(t * 7) % kVerts, (t * 13 + 1) % kVerts, (t * 31 + 2) % kVerts});
    // A translation, a uniform scale with a turn and an uneven scale, so the threaded merge meets
    // each of the kinds of matrix it treats differently.
    const std::vector<Mat4> places = {Mat4::trs({1, 2, 3}, {}, {1, 1, 1}), Mat4::trs({0, 1, 0}, Quat::euler({0, 30, 0}), {2, 2, 2}),
                                      Mat4::trs({-5, 0, 0}, Quat::euler({10, 0, 40}), {1, 2, 0.5f})};
    std::vector<CombineInstance> entries;
    for (const Mat4& m : places) entries.push_back(entry(src, 0, m));
    for (bool one : {true, false}) {
        SCOPED_TRACE(one ? "one sub-mesh" : "a sub-mesh each");
        Mesh out;
        out.combine(entries, one);
        ASSERT_EQ(out.vertex_count(), size_t(kVerts) * places.size());
        ASSERT_EQ(out.index_count(), src->index_count() * places.size());
        ASSERT_EQ(out.uv.size(), out.vertex_count());
        for (size_t e = 0; e < places.size(); ++e) {
            for (uint32_t v = 0; v < kVerts; v += 997) {
                // Coordinates reach several hundred here, where neighbouring floats are about 3e-5
                // apart, so the default tolerance of 1e-5 would be finer than the numbers
                // themselves.
                expect_near(out.vertices[e * kVerts + v], places[e].transform_point(src->vertices[v]), 1e-3f);
                EXPECT_TRUE(out.uv[e * kVerts + v].x == src->uv[v].x && out.uv[e * kVerts + v].y == src->uv[v].y);
            }
            const auto& got = out.sub_meshes[one ? 0 : e].indices;
            // In one sub-mesh the entries follow each other, so entry 2 starts at index 900000.
            // With a sub-mesh each, every list starts at 0.
            const size_t at = one ? e * src->index_count() : 0;
            bool same = true;
            // All entries share one vertex array in both layouts, so the shift by e * kVerts
            // applies either way: index 5 of entry 2 must come out as 200005. The results are
            // gathered in one flag to give one assertion per entry.
            for (size_t i = 0; i < src->index_count(); ++i) same &= got[at + i] == src->sub_meshes[0].indices[i] + e * kVerts;
            EXPECT_TRUE(same) << "entry " << e;
        }
        const Bounds merged = out.bounds();
        out.recalculate_bounds();
        EXPECT_EQ(merged.min, out.bounds().min);
        EXPECT_EQ(merged.max, out.bounds().max);
    }
}

TEST_F(MeshTest, SubMeshesMergeIntoOneOrStayApartAndOnlyUsedVerticesAreCopied) {
    // Two sub-meshes on vertex ranges 1..3 and 4..6; vertex 0 is used by neither.
    auto src = std::make_shared<Mesh>();
    src->vertices = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    // The second list starts with its highest vertex, so a merge that took the first index as the
    // start of the range would go wrong.
    src->sub_meshes = {{{1, 2, 3}}, {{6, 4, 5}}};
    src->recalculate_bounds();

    Mesh merged;
    merged.combine({entry(src, 0), entry(src, 1)}, true);
    EXPECT_EQ(merged.vertex_count(), 6u);
    ASSERT_EQ(merged.sub_mesh_count(), 1);
    // Compared by position because the numbers change: the source's vertices 1, 2, 3 become 0, 1,
    // 2 once the unused vertex 0 is dropped.
    std::vector<Tri> want = triangles(*src, 0);
    for (const Tri& t : triangles(*src, 1)) want.push_back(t);
    EXPECT_EQ(triangles(merged, 0), want);

    Mesh apart;
    // The entries are given in reverse, so sub-meshes must follow the order of the entries and not
    // that of the source.
    apart.combine({entry(src, 1), entry(src, 0)}, false);
    ASSERT_EQ(apart.sub_mesh_count(), 2);
    EXPECT_EQ(triangles(apart, 0), triangles(*src, 1));
    EXPECT_EQ(triangles(apart, 1), triangles(*src, 0));

    // A mesh merged into itself reads its old data, not the half-written new one.
    Mat4 up = Mat4::trs({0, 10, 0}, {}, {1, 1, 1});
    // The mesh lives on the stack, so these pointers get a deleter that does nothing; the usual
    // one would delete it when the entries go.
    merged.combine({entry(std::shared_ptr<const Mesh>(&merged, [](const Mesh*) {})),
                    entry(std::shared_ptr<const Mesh>(&merged, [](const Mesh*) {}), 0, up)});
    ASSERT_EQ(merged.vertex_count(), 12u);
    // Vertices 0 to 5 are the unmoved copy, so number 6 is the first of the raised copy: (0,0,0)
    // moved up by 10.
    EXPECT_EQ(merged.vertices[6], (Vec3{0, 10, 0}));
    EXPECT_EQ(merged.bounds().max.y, 11.0f);
}

TEST_F(MeshTest, MergesBeyondTheSixteenBitLimitSwitchToThirtyTwoBitIndices) {
    struct Case {
        std::vector<uint32_t> sizes;  // vertices of each entry's mesh
        IndexFormat format;
    };
    // The total decides, not the size of any one mesh: 30000 + 30000 + 5535 is exactly 65535 and
    // stays at 16 bits, while 65536 already switches.
    const Case cases[] = {
        {{65535}, IndexFormat::UInt16},
        {{65536}, IndexFormat::UInt32},
        {{40000, 40000}, IndexFormat::UInt32},
        {{30000, 30000, 5535}, IndexFormat::UInt16},
    };
    for (const Case& c : cases) {
        Log::clear_capture();
        std::vector<CombineInstance> entries;
        size_t total = 0;
        for (uint32_t n : c.sizes) {
            auto m = std::make_shared<Mesh>();
            m->vertices.resize(n);
            m->vertices.back() = {static_cast<float>(total + n), 0, 0};  // marks the last vertex
            // The merge copies the whole span from the lowest to the highest vertex used, so
            // naming 0 and n - 1 brings all n vertices along, though one triangle uses only three.
            m->sub_meshes = {{{0, 1, n - 1}}};
            entries.push_back(entry(m));
            total += n;
        }
        Mesh out;
        out.combine(entries);
        SCOPED_TRACE(total);
        EXPECT_EQ(out.index_format, c.format);
        EXPECT_EQ(out.check(), "");
        ASSERT_EQ(out.vertex_count(), total);
        // The last triangle's far corner is the last vertex, so no index wrapped.
        uint32_t last = out.sub_meshes[0].indices.back();
        EXPECT_EQ(last, total - 1);
        EXPECT_EQ(out.vertices[last].x, static_cast<float>(total));
        // Switching to 32 bits is told in one log line, and staying at 16 bits says nothing.
        EXPECT_EQ(Log::captured().size(), c.format == IndexFormat::UInt32 ? 1u : 0u);
    }
}

TEST_F(MeshTest, BrokenEntriesAreSkippedWithALineAndTheRestMerge) {
    auto good = sloped_triangle();
    auto stray = std::make_shared<Mesh>(*good);
    stray->sub_meshes = {{{0, 1, 7}}};
    auto ragged = std::make_shared<Mesh>(*good);
    ragged->sub_meshes = {{{0, 1}}};
    auto short_normals = std::make_shared<Mesh>(*good);
    short_normals->normals.pop_back();

    struct Case {
        CombineInstance bad;
        const char* says;
    };
    const Case cases[] = {
        {entry(nullptr), "entry 1 skipped: it has no mesh"},
        {entry(good, 3), "entry 1 skipped: sub-mesh 3 does not exist (the mesh has 1)"},
        {entry(good, -1), "entry 1 skipped: sub-mesh -1 does not exist (the mesh has 1)"},
        {entry(stray), "entry 1 skipped: its sub-mesh uses vertex 7 of 3"},
        {entry(ragged), "entry 1 skipped: its sub-mesh is not a whole number of triangles"},
        {entry(short_normals), "entry 1 skipped: its mesh's normals or uv sets do not match its 3 vertices"},
    };
    for (const Case& c : cases) {
        Log::clear_capture();
        Mesh out;
        // The bad entry stands between two good ones, so its number in the message is 1, and the
        // entry after it proves that the merge went on: 3 + 3 vertices remain.
        out.combine({entry(good), c.bad, entry(good, 0, Mat4::trs({0, 0, 4}, {}, {1, 1, 1}))});
        EXPECT_EQ(log_lines(), (std::vector<std::string>{std::string("mesh combine: ") + c.says}));
        EXPECT_EQ(out.vertex_count(), 6u) << c.says;
        EXPECT_EQ(out.index_count(), 6u) << c.says;
        EXPECT_EQ(out.check(), "") << c.says;
    }
}

TEST_F(MeshTest, EveryBuiltInShapeFillsItsSizeAndFacesOutward) {
    // Three different lengths, so swapped axes would show in the bounds.
    const Vec3 size{2, 1, 3};
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Plane, PrimitiveType::Cylinder, PrimitiveType::Sphere}) {
        SCOPED_TRACE(static_cast<int>(t));
        auto m = make_primitive(t, size);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->check(), "");
        ASSERT_EQ(m->sub_mesh_count(), 1);
        EXPECT_EQ(m->uv.size(), m->vertex_count());
        // A plane has no thickness, so the height asked for is ignored and its box is flat at y =
        // 0.
        float height = t == PrimitiveType::Plane ? 0 : size.y;
        expect_near(m->bounds().min, Vec3{-size.x / 2, -height / 2, -size.z / 2}, 1e-4f);
        expect_near(m->bounds().max, Vec3{size.x / 2, height / 2, size.z / 2}, 1e-4f);
        const auto& idx = m->sub_meshes[0].indices;
        ASSERT_FALSE(idx.empty());
        for (size_t i = 0; i < idx.size(); i += 3) {
            Vec3 a = m->vertices[idx[i]], b = m->vertices[idx[i + 1]], c = m->vertices[idx[i + 2]];
            Vec3 face = cross(b - a, c - a);
            // Only the sign of the dot product matters, so the sum of the corner normals needs no
            // normalising. It ties the winding of each triangle to the side its normals point to.
            Vec3 n = m->normals[idx[i]] + m->normals[idx[i + 1]] + m->normals[idx[i + 2]];
            ASSERT_GT(face.length(), 0.0f) << "triangle " << i / 3 << " has no area";
            ASSERT_GT(dot(face, n), 0.0f) << "triangle " << i / 3 << " faces inward";
        }
    }
    EXPECT_EQ(make_primitive(PrimitiveType::None, size), nullptr);
}

// ---- shared meshes --------------------------------------------------------------------------

class SharedMeshTest : public FixtureAssetsTest {
protected:
    // The pointer serves to compare identity and owns nothing, so it is good only while something
    // else holds the mesh. A missing object, filter or mesh gives null.
    const Mesh* mesh_of(const std::string& path) {
        GameObject* obj = find(path);
        auto* f = obj ? obj->get_component<MeshFilter>() : nullptr;
        return f ? f->shared_mesh().get() : nullptr;
    }
};

TEST_F(SharedMeshTest, EveryInstanceOfAShapeOrMeshFileDrawsTheOneMesh) {
    load(R"(
objects:
  - { prefab: prefabs/stool.yaml, name: First }
  - { prefab: prefabs/stool.yaml, name: Second, transform: { position: [2, 0, 0] } }
  - prefab: prefabs/stool.yaml
    name: Tall
    overrides:
      - { path: LegA, type: MeshFilter, size: [0.04, 0.8, 0.04] }
  - name: Ball
    components: [{ type: MeshFilter, primitive: sphere, size: [0.04, 0.4, 0.04] }]
)");
    struct Case {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {
        {"First", "Second", true},             // the seat of two instances
        {"First/LegA", "First/LegB", true},    // legs of one size in one instance
        {"First/LegA", "Second/LegC", true},   // and across instances
        {"Tall/LegB", "First/LegA", true},     // the override leaves the other legs alone
        {"First/Cushion", "Tall/Cushion", true},  // a mesh file is one asset
        {"Tall/LegA", "First/LegA", false},    // a leg of another size is a mesh of its own
        {"Ball", "First/LegA", false},         // another shape of the same size too
        {"First", "First/LegA", false},
    };
    for (const Case& c : cases) {
        const Mesh *a = mesh_of(c.a), *b = mesh_of(c.b);
        // Without this, two misspelt paths would both give null and pass as the same mesh.
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
    }
    const Mesh* tall = mesh_of("Tall/LegA");
    EXPECT_NEAR(tall->bounds().max.y - tall->bounds().min.y, 0.8f, 1e-5f);
}

TEST_F(SharedMeshTest, AShapeNoSceneHoldsAnyMoreIsFreed) {
    load("objects:\n  - { prefab: prefabs/stool.yaml, name: First }\n");
    // Held weakly, since an owning pointer here would itself keep the mesh alive and the last
    // check could never pass.
    std::weak_ptr<Mesh> leg = find("First/LegA")->get_component<MeshFilter>()->shared_mesh();
    ASSERT_FALSE(leg.expired());
    load("objects:\n  - { name: Empty }\n");
    frames(1);  // the old scene's objects are destroyed at the frame's end
    EXPECT_TRUE(leg.expired());
    // And the next stool gets a fresh one, as good as the first.
    EXPECT_EQ(shared_primitive(PrimitiveType::Cylinder, {0.04f, 0.4f, 0.04f})->check(), "");
}

// ---- mesh files -----------------------------------------------------------------------------

class MeshFileTest : public MeshTest {
protected:
    // Every case overwrites the same file. The stream is a temporary that closes at the end of its
    // statement, so the text is written out before the path is returned.
    std::string write(const std::string& text) {
        std::string path = (std::filesystem::path(::testing::TempDir()) / "mesh_test.yaml").string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(MeshFileTest, AFileReadsWholeWithBounds) {
    std::string error;
    auto m = Mesh::load(std::string(FD_TEST_DIR) + "/fixtures/meshes/three_parts.yaml", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->vertex_count(), 12u);
    EXPECT_EQ(m->sub_mesh_count(), 3);
    EXPECT_EQ(m->index_count(), 18u);
    EXPECT_EQ(m->uv2[5].x, 0.4f);
    EXPECT_EQ(m->check(), "");
    // Nothing here asks for a recalculation, so loading must have set the box itself.
    EXPECT_EQ(m->bounds().min, (Vec3{-1, 0, -1}));
    EXPECT_EQ(m->bounds().max, (Vec3{1, 2, 2}));
}

TEST_F(MeshFileTest, MistakesNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* says;  // after "file:"
    };
    // Lines and columns count from 1. A wrong value is placed at the value and a wrong count at
    // its list: in "vertices: [[0, 0, x]]" the x stands in column 19, while a position that is too
    // short is reported at its bracket in column 12.
    const Case cases[] = {
        {"normals: [[0, 1, 0]]\n", "1:1: a mesh needs \"vertices\""},
        {"vertices: [[0, 0, 0]]\ncolour: red\n", "2:1: unknown key \"colour\" in a mesh"},
        {"vertices: [[0, 0, 0]]\nvertices: [[1, 1, 1]]\n", "2:1: duplicate key \"vertices\""},
        {"vertices: [[0, 0]]\n", "1:12: expected a position [x, y, z]"},
        {"vertices: [[0, 0, x]]\n", "1:19: expected a position [x, y, z]"},
        {"vertices: [[0, 0, 0], [1, 0, 0]]\nnormals: [[0, 1, 0]]\n", "2:10: normals lists 1 entries for 2 vertices"},
        {"vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]\nsubMeshes: [[0, 1, 3]]\n",
         "2:20: vertex index 3 is past the last vertex (3 vertices)"},
        {"vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]\nsubMeshes: [[0, 1, 2, 0]]\n",
         "2:13: a sub-mesh lists three indices per triangle; this one has 4"},
        {"vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]]\nsubMeshes: [[0, -1, 2]]\n",
         "2:17: expected a vertex index (a whole number from 0)"},
        {"- 1\n", "1:1: a mesh is a mapping"},
    };
    for (const Case& c : cases) {
        std::string file = write(c.text), error;
        EXPECT_EQ(Mesh::load(file, error), nullptr) << c.text;
        // A search from the back limited to position 0 tests whether the error starts with this
        // text, so a row may give just the beginning of a message.
        EXPECT_EQ(error.rfind(file + ":" + c.says, 0), 0u) << error;
    }
}

// ---- colliders ------------------------------------------------------------------------------

TEST_F(MeshTest, AMeshColliderBlocksWhereItsTrianglesAreNotAcrossItsWholeBox) {
    // Two boxes merged into one mesh with a gap between them, the object moved by +10 x.
    load(R"(
objects:
  - name: Pair
    transform: { position: [10, 0, 0] }
    components: [{ type: MeshFilter }, { type: MeshCollider }]
  - name: Walker
    components: [{ type: Rigidbody }]
)");
    auto box = make_primitive(PrimitiveType::Box, {1, 1, 1});
    auto pair = std::make_shared<Mesh>();
    // With the object at x = 10 the boxes fill 7.5 to 8.5 and 11.5 to 12.5, which leaves a gap
    // from 8.5 to 11.5.
    pair->combine({entry(box, 0, Mat4::trs({-2, 0, 0}, {}, {1, 1, 1})), entry(box, 0, Mat4::trs({2, 0, 0}, {}, {1, 1, 1}))});
    GameObject* obj = find("Pair");
    auto* collider = obj->get_component<MeshCollider>();
    EXPECT_EQ(collider->shared_mesh(), nullptr);  // the filter was empty when it woke
    EXPECT_FALSE(Physics::blocked({{9, -0.1f, -0.1f}, {11, 0.1f, 0.1f}}, find("Walker")));
    collider->set_shared_mesh(pair);

    struct Case {
        Bounds box;
        bool hit;
    };
    // Touching counts as a hit, so the third row meets the corner at (12.5, 0.5, 0.5) exactly and
    // the fourth stands 0.1 off it.
    const Case cases[] = {
        {{{9.5f, -0.2f, -0.2f}, {10.5f, 0.2f, 0.2f}}, false},  // in the gap, inside the bounds
        {{{6.4f, 0.3f, -0.1f}, {7.6f, 0.4f, 0.1f}}, true},     // through the left box's side faces
        {{{12.5f, 0.5f, 0.5f}, {13, 1, 1}}, true},             // touching the right box's corner
        {{{12.6f, 0.6f, 0.6f}, {13, 1, 1}}, false},            // just off it
    };
    Bounds wb = collider->world_bounds();
    expect_near(wb.min, {7.5f, -0.5f, -0.5f});
    expect_near(wb.max, {12.5f, 0.5f, 0.5f});
    for (const Case& c : cases) {
        EXPECT_EQ(collider->overlaps(c.box), c.hit) << c.box.min.x;
        // The same answer must come from the collider asked directly and from the query over the
        // whole world, which has to know of the mesh set after loading.
        EXPECT_EQ(Physics::blocked(c.box, find("Walker")), c.hit) << c.box.min.x;
    }
}

}  // namespace
}  // namespace fd::test
