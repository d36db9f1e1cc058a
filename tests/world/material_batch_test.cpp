// The material batch: one merged mesh per holder, drawn where the sources were; movable, inactive and unmatched pieces left alone.
#include "world/material_batch.h"

#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A moved, turned room: two wood pieces (one nested under a plain anchor), a plaster
// wall, a movable door of wood batching itself, a stored (inactive) wood chair, an undyed piece, and the
// two holders. HOLDERS is filled in per test.
const char* kRoom = R"(
objects:
  - name: Room
    transform: { position: [4, 0, -2], rotation: [0, 90, 0] }
    components:
      - { type: MaterialBatch, holders: HOLDERS }
    children:
      - name: Batch
        children:
          - name: Wood
            components: [{ type: MeshFilter }, { type: MeshRenderer, material: materials/wood.yaml }]
          - name: Plaster
            components: [{ type: MeshFilter }, { type: MeshRenderer, material: materials/plaster.yaml }]
      - name: Table
        transform: { position: [1, 0.4, 0], rotation: [0, 30, 0] }
        components:
          - { type: MeshFilter, primitive: box, size: [1.6, 0.05, 0.9] }
          - { type: MeshRenderer, material: materials/wood.yaml }
          - { type: BoxCollider, size: [1.6, 0.8, 0.9] }
        children:
          - name: Legs
            children:
              - name: Leg
                transform: { position: [0.7, -0.2, 0.4], scale: [1, 2, 1] }
                components:
                  - { type: MeshFilter, primitive: cylinder, size: [0.05, 0.2, 0.05] }
                  - { type: MeshRenderer, material: materials/wood.yaml }
      - name: Wall
        transform: { position: [0, 1.4, 3] }
        components:
          - { type: MeshFilter, primitive: box, size: [4, 2.8, 0.15] }
          - { type: MeshRenderer, material: materials/plaster.yaml }
      - name: Door
        tag: movable
        components:
          - { type: MaterialBatch, holders: [Room/Door/Wood] }
        children:
          - name: Wood
            components: [{ type: MeshFilter }, { type: MeshRenderer, material: materials/wood.yaml }]
          - name: Panel
            components:
              - { type: MeshFilter, primitive: box, size: [0.9, 2.1, 0.05] }
              - { type: MeshRenderer, material: materials/wood.yaml }
      - name: Chair
        active: false
        components:
          - { type: MeshFilter, primitive: box, size: [0.4, 0.45, 0.4] }
          - { type: MeshRenderer, material: materials/wood.yaml }
      - name: Vase
        components:
          - { type: MeshFilter, primitive: sphere, size: [0.2, 0.3, 0.2] }
          - { type: MeshRenderer }
)";

std::string room(const std::string& holders) {
    std::string s = kRoom;
    s.replace(s.find("HOLDERS"), 7, holders);
    return s;
}

std::vector<Vec3> world_points(const Mesh& m, const Mat4& to_world) {
    std::vector<Vec3> out;
    for (const Vec3& v : m.vertices) out.push_back(to_world.transform_point(v));
    return out;
}

class MaterialBatchTest : public FixtureAssetsTest {
protected:
    bool drawn(const std::string& path) { return find(path)->get_component<MeshRenderer>()->enabled(); }
    const Mesh& mesh(const std::string& path) { return *find(path)->get_component<MeshFilter>()->shared_mesh(); }
};

TEST_F(MaterialBatchTest, EachHolderDrawsItsMaterialsPiecesWhereTheyStood) {
    // The pieces in the world before any batch: wood is table then leg, depth-first.
    load(room("[]"));
    std::vector<Vec3> wood, plaster;
    for (const char* p : {"Room/Table", "Room/Table/Legs/Leg"}) {
        auto w = world_points(mesh(p), find(p)->transform().local_to_world());
        wood.insert(wood.end(), w.begin(), w.end());
    }
    plaster = world_points(mesh("Room/Wall"), find("Room/Wall")->transform().local_to_world());
    world().reset();

    load(room("[Room/Batch/Wood, Room/Batch/Plaster]"));
    for (auto [holder, want] : {std::pair{"Room/Batch/Wood", &wood}, std::pair{"Room/Batch/Plaster", &plaster}}) {
        SCOPED_TRACE(holder);
        const Mesh& merged = mesh(holder);
        EXPECT_EQ(merged.check(), "");
        std::vector<Vec3> got = world_points(merged, find(holder)->transform().local_to_world());
        ASSERT_EQ(got.size(), want->size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, (*want)[i].x, 1e-4f);
            EXPECT_NEAR(got[i].y, (*want)[i].y, 1e-4f);
            EXPECT_NEAR(got[i].z, (*want)[i].z, 1e-4f);
        }
        EXPECT_TRUE(drawn(holder));
    }
    // Merged pieces stop drawing but stay in the world with their colliders.
    for (const char* p : {"Room/Table", "Room/Table/Legs/Leg", "Room/Wall"}) {
        EXPECT_FALSE(drawn(p)) << p;
        EXPECT_TRUE(find(p)->active_self()) << p;
    }
    EXPECT_TRUE(find("Room/Table")->get_component<BoxCollider>()->is_active_and_enabled());
    // The movable door batches itself, apart from the room; the undyed vase and the
    // stored chair draw on their own.
    EXPECT_FALSE(drawn("Room/Door/Panel"));
    EXPECT_EQ(mesh("Room/Door/Wood").vertex_count(), mesh("Room/Door/Panel").vertex_count());
    EXPECT_TRUE(drawn("Room/Vase"));
    EXPECT_FALSE(find("Room/Chair")->active_self());
    EXPECT_TRUE(drawn("Room/Chair"));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(MaterialBatchTest, HolderMistakesAreReportedAndMergeNothing) {
    struct Case {
        const char* name;
        std::string holders;
        const char* line;
        bool wood_merged;
    };
    const Case cases[] = {
        {"holder without a material", "[Room/Batch/Wood, Room/Vase]",  // the vase wears none
         "MaterialBatch on Room: holder Room/Vase needs a MeshFilter and a MeshRenderer with a material; it merges "
         "nothing",
         true},
        {"holder without a renderer", "[Room/Batch]",
         "MaterialBatch on Room: holder Room/Batch needs a MeshFilter and a MeshRenderer with a material; it merges "
         "nothing",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        Log::clear_capture();
        load(room(c.holders));
        EXPECT_EQ(log_lines(), std::vector<std::string>{c.line});
        EXPECT_TRUE(drawn("Room/Vase"));
        EXPECT_TRUE(drawn("Room/Wall"));  // no plaster holder: the wall draws itself
        EXPECT_EQ(drawn("Room/Table"), !c.wood_merged);
        EXPECT_FALSE(drawn("Room/Door/Panel"));  // its own batch is not the room's
    }
}

}  // namespace
}  // namespace fd::test
