// The mesh combiner on scene groups: placement under a moved, turned and scaled root, what is and is not merged, set-up mistakes.
#include "world/mesh_combiner.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A room corner: a table with a three-part vase on it, an empty anchor, a stored chair
// (inactive), and a lamp under a plain grouping object. COMBINER and ROOTMESH are filled
// in per test.
const char* kRoom = R"(
objects:
  - name: Room
    transform: { position: [5, 1, -3], rotation: [10, 90, 0], scale: [2, 1.5, 2] }
    components:
      - { type: MeshFilter ROOTMESH }
      - { type: MeshRenderer }
      COMBINER
    children:
      - name: Table
        transform: { position: [1, 0, 0], rotation: [0, 30, 0] }
        components: [{ type: MeshFilter, primitive: box, size: [1, 0.5, 2] }, { type: MeshRenderer }]
        children:
          - name: Vase
            transform: { position: [0, 0.5, 0], scale: [0.5, 0.25, 0.5] }
            components: [{ type: MeshFilter, mesh: meshes/three_parts.yaml }, { type: MeshRenderer }]
      - name: Anchor
        components: [{ type: MeshFilter }]
      - name: Chair
        active: false
        components: [{ type: MeshFilter, primitive: sphere }, { type: MeshRenderer }]
      - name: Lights
        children:
          - name: Lamp
            transform: { position: [-1, 2, 1], rotation: [0, 0, 45] }
            components: [{ type: MeshFilter, primitive: cylinder, size: [0.3, 1, 0.3] }, { type: MeshRenderer }]
)";

// Fills the two placeholders in the template. An empty combiner leaves only blanks on its line, so
// the component list still parses. The second search takes the space before ROOTMESH too, hence 9
// characters: "primitive: box" gives "MeshFilter, primitive: box", and an empty string gives a
// filter with no mesh.
std::string room(const std::string& combiner, const std::string& root_mesh = "") {
    std::string s = kRoom;
    s.replace(s.find("COMBINER"), 8, combiner.empty() ? "" : "- " + combiner);
    s.replace(s.find(" ROOTMESH"), 9, root_mesh.empty() ? "" : ", " + root_mesh);
    return s;
}

// Points and normals run in parallel: entry i of both comes from the same vertex.
struct WorldMesh {
    std::vector<Vec3> points, normals;
};

// What a filter's mesh looks like in the world: points by the object's matrix, normals
// by its inverse transpose.
void add_world(const Mesh& m, const Mat4& to_world, WorldMesh& out) {
    // Under uneven scale the plain matrix would tilt normals off their surface. With scale (2, 1,
    // 1), a surface direction (1, -1, 0) becomes (2, -1, 0). The normal (1, 1, 0) becomes (0.5, 1,
    // 0) by the inverse transpose, still perpendicular, but (2, 1, 0) by the matrix itself.
    Mat4 nm = to_world.inverse().transposed();
    for (size_t i = 0; i < m.vertex_count(); ++i) {
        out.points.push_back(to_world.transform_point(m.vertices[i]));
        out.normals.push_back(nm.transform_vector(m.normals[i]).normalized());
    }
}

// Compares vertex by vertex in order, so both sides must list their meshes in the same sequence.
// The size check comes first because the loop indexes both lists; when it fails, it leaves only
// this helper and the calling test goes on.
void expect_same_place(const WorldMesh& after, const WorldMesh& before) {
    ASSERT_EQ(after.points.size(), before.points.size());
    for (size_t i = 0; i < before.points.size(); ++i) {
        SCOPED_TRACE(i);
        for (auto [a, b] : {std::pair{after.points[i], before.points[i]}, std::pair{after.normals[i], before.normals[i]}}) {
            EXPECT_NEAR(a.x, b.x, 1e-4f);
            EXPECT_NEAR(a.y, b.y, 1e-4f);
            EXPECT_NEAR(a.z, b.z, 1e-4f);
        }
    }
}

class MeshCombinerTest : public FixtureAssetsTest {
protected:
    MeshFilter* filter(const std::string& path) { return find(path)->get_component<MeshFilter>(); }

    // The sources as the player sees them without a combiner, in hierarchy order.
    WorldMesh sources_in_world(const std::string& root_mesh = "") {
        // Loads the room with no combiner, so each filter still holds its own mesh. The order of
        // the paths below is the order the merge is expected to append in: a parent before its
        // children. Anchor is skipped for want of a mesh, and the inactive Chair is not listed.
        load(room("", root_mesh));
        WorldMesh w;
        for (const char* p : {"Room", "Room/Table", "Room/Table/Vase", "Room/Anchor", "Room/Lights/Lamp"})
            if (const auto& m = filter(p)->shared_mesh()) add_world(*m, find(p)->transform().local_to_world(), w);
        // The caller loads its own Room next, and lookups by path must find that one. The
        // collected points are copies, so they outlive the reset.
        world().reset();
        return w;
    }
};

TEST_F(MeshCombinerTest, TheMergedMeshDrawsExactlyWhereTheSourcesWereAndTheRootKeepsItsPlace) {
    // Has to come before the load below, since it loads and then resets a world of its own.
    WorldMesh before = sources_in_world();
    load(room("{ type: MeshCombinerScript, objectMaterial: materials/wood.yaml }"));

    GameObject* root = find("Room");
    EXPECT_EQ(root->transform().local_position, (Vec3{5, 1, -3}));
    // Compared component by component with no tolerance, so the root must get back exactly the
    // rotation it was loaded with; even the negated quaternion, which turns the same way, would
    // fail.
    Quat q = root->transform().local_rotation, want = Quat::euler({10, 90, 0});
    EXPECT_EQ(std::vector<float>({q.x, q.y, q.z, q.w}), std::vector<float>({want.x, want.y, want.z, want.w}));
    EXPECT_EQ(root->transform().local_scale, (Vec3{2, 1.5f, 2}));
    EXPECT_TRUE(root->active_self());

    const auto& merged = filter("Room")->shared_mesh();
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->check(), "");
    EXPECT_EQ(merged->sub_mesh_count(), 1);  // the vase's three sub-meshes included
    // Unit sizes will do here: size moves a primitive's vertices but not its index count. The 18
    // added below is the vase's share, six triangles over its three parts.
    auto box = make_primitive(PrimitiveType::Box, {1, 1, 1});
    auto cyl = make_primitive(PrimitiveType::Cylinder, {1, 1, 1});
    EXPECT_EQ(merged->index_count(), box->index_count() + 18 + cyl->index_count());

    WorldMesh after;
    // The merged mesh is expected in the root's local space. Had world positions been baked in,
    // this matrix would move, turn and scale them a second time.
    add_world(*merged, root->transform().local_to_world(), after);
    expect_same_place(after, before);
    // Lightmap coordinates went through a zero scale and offset.
    for (const Vec2& l : merged->uv2) EXPECT_EQ(std::make_pair(l.x, l.y), std::make_pair(0.0f, 0.0f));

    // Checks each object's own flag, so the Vase must be switched off itself and not merely hidden
    // by its inactive Table.
    for (const char* p : {"Room/Table", "Room/Table/Vase", "Room/Lights/Lamp"}) EXPECT_FALSE(find(p)->active_self()) << p;
    EXPECT_TRUE(find("Room/Anchor")->active_self());  // no mesh: left alone
    EXPECT_TRUE(find("Room/Lights")->active_self());  // no filter at all
    EXPECT_FALSE(find("Room/Chair")->active_self());
    EXPECT_EQ(filter("Room/Chair")->shared_mesh()->vertex_count(), make_primitive(PrimitiveType::Sphere, {1, 1, 1})->vertex_count());
    // A box has 6 faces with 4 vertices each, as corners are not shared between faces with
    // different normals.
    EXPECT_EQ(filter("Room/Table")->shared_mesh()->vertex_count(), 24u);  // sources keep their meshes

    auto* renderer = root->get_component<MeshRenderer>();
    ASSERT_TRUE(renderer->material);
    EXPECT_EQ(renderer->material->path(), "materials/wood.yaml");
    auto* collider = root->get_component<MeshCollider>();
    ASSERT_TRUE(collider);
    // The collider must hold the very mesh the filter draws, not an equal copy.
    EXPECT_EQ(collider->shared_mesh(), merged);
    EXPECT_TRUE(collider->is_active_and_enabled());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(MeshCombinerTest, SetUpVariants) {
    // One scene and what it should leave behind. An empty line means that nothing may be logged;
    // with merged_vertices at 0 it also tells an empty merged mesh from none at all.
    struct Case {
        const char* name;
        std::string yaml;
        bool root_active, sources_off, collider;
        size_t merged_vertices;  // 0: no merged mesh on the root
        const char* line;
    };
    const size_t box = 24, lamp = make_primitive(PrimitiveType::Cylinder, {1, 1, 1})->vertex_count();
    // Table, vase and lamp: 24 + 12 + the cylinder's count. A root with its own box adds another
    // 24.
    const size_t group = box + 12 + lamp;
    std::string no_renderer = room("{ type: MeshCombinerScript }");
    const std::string renderer_line = "      - { type: MeshRenderer }\n";
    // Only the root lists its renderer on a line of its own, so this text matches there and the
    // children keep theirs.
    no_renderer.erase(no_renderer.find(renderer_line), renderer_line.size());
    const Case cases[] = {
        {"no collider wanted", room("{ type: MeshCombinerScript, needMeshcollider: false }"), true, true, false, group, ""},
        // The root's own mesh is merged first and the root goes dark with its sources.
        {"root with its own mesh", room("{ type: MeshCombinerScript }", "primitive: box"), false, true, true, box + group,
         ""},
        {"root without a renderer", no_renderer, true, false, false, 0,
         "MeshCombinerScript on Room: the object needs a MeshFilter and a MeshRenderer to hold the merged mesh; "
         "nothing was merged"},
        {"nothing to merge", R"(
objects:
  - name: Room
    components: [{ type: MeshFilter }, { type: MeshRenderer }, { type: MeshCombinerScript }]
    children: [{ name: Anchor, components: [{ type: MeshFilter }] }]
)",
         true, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no earlier Room and no earlier log lines, or the lookups and the
        // exact log comparison below would mix cases.
        world().reset();
        Log::clear_capture();
        load(c.yaml);
        GameObject* root = find("Room");
        EXPECT_EQ(root->active_self(), c.root_active);
        // The scene with nothing to merge has no Table and gives its root no transform, so its
        // home is the origin.
        const Vec3 home = c.yaml.find("Table") != std::string::npos ? Vec3{5, 1, -3} : Vec3{};
        EXPECT_EQ(root->transform().local_position, home);
        if (GameObject* table = find("Room/Table")) {
            EXPECT_EQ(table->active_self(), !c.sources_off);
            EXPECT_EQ(find("Room/Lights/Lamp")->active_self(), !c.sources_off);
        }
        // Holds even where the root goes dark, because this reads Anchor's own flag and not its
        // state in the hierarchy.
        EXPECT_TRUE(find("Room/Anchor")->active_self());
        EXPECT_EQ(root->get_component<MeshCollider>() != nullptr, c.collider);
        const auto& merged = filter("Room")->shared_mesh();
        if (c.merged_vertices) {
            ASSERT_TRUE(merged);
            EXPECT_EQ(merged->vertex_count(), c.merged_vertices);
        } else if (std::string(c.line).empty()) {
            ASSERT_TRUE(merged);  // an empty merged mesh
            EXPECT_EQ(merged->vertex_count(), 0u);
        } else {
            EXPECT_FALSE(merged);
        }
        EXPECT_EQ(log_lines(), std::string(c.line).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.line});
    }
}

// The root's box is already in root space and must enter the merge unchanged. If the root's scale
// of 2 were baked in as well, a vertex at local x 0.5 would be drawn 2 units out along that axis
// instead of 1.
TEST_F(MeshCombinerTest, ARootsOwnMeshStaysInPlaceInsideTheMerge) {
    WorldMesh before = sources_in_world("primitive: box");
    load(room("{ type: MeshCombinerScript }", "primitive: box"));
    WorldMesh after;
    // The root is inactive by now, yet its filter and transform can still be read.
    add_world(*filter("Room")->shared_mesh(), find("Room")->transform().local_to_world(), after);
    expect_same_place(after, before);
}

}  // namespace
}  // namespace fd::test
