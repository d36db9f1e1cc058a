// The house and the garden in the gameplay scene: every named thing where the world layout puts it, walls and doors that block where they should, the static meshes merged by material.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/tween.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "level/level_fixture.h"
#include "world/material_batch.h"

namespace fd::test {
namespace {

// A mesh and a solid collider; a mesh; a place only; a lamp's shade with its light.
enum class Kind { Solid, Mesh, Spot, Lamp };

// One row of the table below, checked by
// NamedThingsStandWhereTheLayoutPutsThemWithMeshAndCollider. Height is not held here, so a thing
// that floats or sinks at the right x and z still passes.
struct Prop {
    const char* path;  // under Environment/
    float x, z;        // where the layout puts it
    // Picks the checks made on top of place: a Solid needs a mesh and a collider, a Mesh just the
    // mesh, a Lamp a mesh and a night light, a Spot nothing more.
    Kind kind;
};

// The layout's tables (the errands refer to these paths); things may sit up to ~0.5 m off.
const Prop kProps[] = {
    {"House/FrontDoor", 9.0, 8.0, Kind::Solid},
    {"House/Lamp", 0, 6.85, Kind::Lamp},
    {"House/Hallway/MainDoor", 0, 0, Kind::Solid},
    {"House/Hallway/Doormat", 0, -0.8, Kind::Mesh},
    {"House/Hallway/ShoeRack", -1.5, 0.4, Kind::Solid},
    {"House/Hallway/KeyHook", 1.85, 1.2, Kind::Mesh},
    {"House/Hallway/BagSpot", 1.2, 0.7, Kind::Spot},
    {"House/LivingRoom/Sofa", -5.5, 6.2, Kind::Solid},
    {"House/LivingRoom/Sofa/SofaSeat", -5.5, 6.1, Kind::Spot},
    {"House/LivingRoom/Armchair", -8.0, 3.5, Kind::Solid},
    {"House/LivingRoom/TVStand", -5.5, 0.45, Kind::Solid},
    {"House/LivingRoom/TVStand/RemoteSpot", -5.5, 0.45, Kind::Spot},
    {"House/LivingRoom/CoffeeTable", -5.5, 3.6, Kind::Solid},
    {"House/LivingRoom/CoffeeTable/PaperSpot", -5.5, 3.6, Kind::Spot},
    {"House/LivingRoom/Bookshelf", -8.7, 6.0, Kind::Solid},
    {"House/LivingRoom/Bookshelf/BookSpot", -8.7, 6.0, Kind::Spot},
    {"House/LivingRoom/ToyBox", -2.9, 6.3, Kind::Solid},
    {"House/LivingRoom/ToyBox/BallSpot", -2.9, 6.3, Kind::Spot},
    {"House/LivingRoom/Rug", -5.5, 3.6, Kind::Mesh},
    {"House/LivingRoom/FloorLamp", -8.4, 0.6, Kind::Solid},
    {"House/LivingRoom/FloorLamp/Shade", -8.4, 0.6, Kind::Lamp},
    {"House/LivingRoom/WallLight/Shade", -8.9, 2.2, Kind::Lamp},
    {"House/Kitchen/WallLight/Shade", 2.1, 1.3, Kind::Lamp},
    {"House/LivingRoom/Window_0", -7.0, 0, Kind::Solid},
    {"House/LivingRoom/Window_1", -4.0, 0, Kind::Solid},
    {"House/Kitchen/Sink", 3.3, 6.7, Kind::Solid},
    {"House/Kitchen/Sink/Tap", 3.3, 6.7, Kind::Mesh},
    {"House/Kitchen/ChoppingBoard", 4.6, 6.7, Kind::Mesh},
    {"House/Kitchen/Toaster", 5.6, 6.75, Kind::Mesh},
    {"House/Kitchen/Stove", 6.8, 6.7, Kind::Solid},
    {"House/Kitchen/Stove/Pan", 6.8, 6.7, Kind::Mesh},
    {"House/Kitchen/Stove/StoveSpot", 6.8, 6.7, Kind::Spot},
    {"House/Kitchen/Fridge", 8.55, 6.55, Kind::Solid},
    {"House/Kitchen/Fridge/Door", 8.55, 6.55, Kind::Solid},
    {"House/Kitchen/Fridge/FridgeShelf", 8.55, 6.55, Kind::Spot},
    {"House/Kitchen/Cupboard", 8.7, 3.5, Kind::Solid},
    {"House/Kitchen/DiningTable", 5.5, 3.2, Kind::Solid},
    {"House/Kitchen/DiningTable/PlateSpot_0", 4.9, 3.2, Kind::Spot},
    {"House/Kitchen/DiningTable/PlateSpot_1", 6.1, 3.2, Kind::Spot},
    {"House/Kitchen/DiningTable/PlateSpot_2", 5.5, 2.85, Kind::Spot},
    {"House/Kitchen/DiningTable/BellSpot", 5.5, 3.5, Kind::Spot},
    {"House/Kitchen/DiningTable/LunchBoxSpot", 5.0, 3.5, Kind::Spot},
    {"House/Kitchen/Chair_0", 4.5, 3.2, Kind::Solid},
    {"House/Kitchen/Chair_1", 6.5, 3.2, Kind::Solid},
    {"House/Kitchen/Chair_2", 5.5, 2.3, Kind::Solid},
    {"House/ParentsBedroom/DoubleBed", -6.5, 12.9, Kind::Solid},
    {"House/ParentsBedroom/Wardrobe", -8.65, 10.2, Kind::Solid},
    {"House/ParentsBedroom/BedsideLamp", -7.8, 13.6, Kind::Mesh},
    {"House/ParentsBedroom/BedsideLamp/Shade", -7.8, 13.6, Kind::Lamp},
    {"House/ParentsBedroom/DoorSpot", -4.5, 8.4, Kind::Spot},
    {"House/DaughterRoom/Bed", -2.4, 12.9, Kind::Solid},
    {"House/DaughterRoom/Bed/TeddySpot", -2.4, 12.3, Kind::Spot},
    {"House/DaughterRoom/Desk", 2.2, 13.4, Kind::Solid},
    {"House/DaughterRoom/Desk/Books", 2.2, 13.4, Kind::Mesh},
    {"House/DaughterRoom/BagHook", 2.85, 11.0, Kind::Mesh},
    {"House/DaughterRoom/ToyShelf", -2.75, 10.0, Kind::Solid},
    {"House/Bathroom/Sink", 4.8, 13.7, Kind::Solid},
    {"House/Bathroom/Sink/Mirror", 4.8, 13.7, Kind::Mesh},
    {"House/Bathroom/Sink/Tap", 4.8, 13.7, Kind::Mesh},
    {"House/Bathroom/Sink/ToothbrushCup", 4.5, 13.75, Kind::Mesh},
    {"House/Bathroom/Bath", 6.0, 11.5, Kind::Solid},
    {"House/Bathroom/TowelRail", 3.1, 12.0, Kind::Mesh},
    {"House/Laundry/IroningBoard", 7.8, 11.6, Kind::Solid},
    {"House/Laundry/IroningBoard/Iron", 7.8, 11.6, Kind::Mesh},
    {"House/Laundry/ClothesBasket", 8.5, 13.4, Kind::Solid},
    {"House/Laundry/WardrobeRail", 7.2, 13.6, Kind::Solid},
    {"House/Laundry/WardrobeRail/HangSpot_0", 7.2, 13.6, Kind::Spot},
    {"House/Laundry/WardrobeRail/HangSpot_2", 7.2, 13.6, Kind::Spot},
    {"Garden/Fence", 0, -7.5, Kind::Solid},
    {"Garden/Gate", 0, -7.5, Kind::Solid},
    {"Garden/Path", 0, -7.5, Kind::Mesh},
    {"Garden/Porch", 0, -1.2, Kind::Mesh},
    {"Garden/Porch/PlantPot", 1.2, -0.9, Kind::Mesh},
    {"Garden/FlowerBed_0", -3.5, -3, Kind::Solid},
    {"Garden/FlowerBed_1", 3.5, -3, Kind::Solid},
    {"Garden/PlantingBed", -5.5, -4.0, Kind::Mesh},
    {"Garden/PlantingBed/PlantingSpot", -5.5, -4.0, Kind::Mesh},
    {"Garden/GardenTap", -8.5, -0.1, Kind::Mesh},
    {"Garden/GardenTap/WateringCan", -7.9, -0.6, Kind::Mesh},
    {"Garden/Shed", -7.5, -6.0, Kind::Solid},
    {"Garden/Shed/Spade", -6.3, -6.0, Kind::Mesh},
    {"Garden/Driveway", 12, -2.75, Kind::Mesh},
    {"Garden/Driveway/CarSpot", 12, -2.0, Kind::Spot},
};

// The two helpers serve the draw-call test at the end: draws() collects the paths of meshes drawn
// outside a batch, and under_movable() decides whether each of those may be.
class HouseAndGardenTest : public LevelTest {
protected:
    // Meshes drawn under `obj`: the draw calls the window makes for it.
    static int draws(GameObject& obj, std::vector<std::string>& alone, size_t& triangles) {
        // The object's own flag is enough, since the walk comes from above: under an inactive
        // parent it turns back here and never reaches the children.
        if (!obj.active_self()) return 0;
        int n = 0;
        auto* f = obj.get_component<MeshFilter>();
        auto* r = obj.get_component<MeshRenderer>();
        // A piece merged into a batch keeps its mesh but has its renderer switched off, so it
        // counts nothing; a holder whose mesh is still empty counts nothing either.
        if (f && r && r->enabled() && f->shared_mesh() && !f->shared_mesh()->vertices.empty()) {
            ++n;
            triangles += f->shared_mesh()->index_count() / 3;
            if (!obj.parent() || obj.parent()->name() != "Batch") alone.push_back(obj.path());
        }
        // Children are held as ids, so one that no longer resolves to an object is skipped.
        // `alone` and `triangles` are passed down by reference and add up over the whole tree; the
        // caller must start them empty and at zero.
        for (ObjectId id : obj.children())
            if (GameObject* child = world().object(id)) n += draws(*child, alone, triangles);
        return n;
    }
    // The walk starts at the object itself and climbs to the root, so a tag on a door also covers
    // its panel and handle, however deep they are nested.
    static bool under_movable(const GameObject& obj) {
        for (const GameObject* o = &obj; o; o = o->parent())
            if (o->tag() == MaterialBatch::kMovableTag) return true;
        return false;
    }
};

// Each level starts in a freshly reset world, so nothing left by one level can hide or cause an
// error in the next.
TEST_F(HouseAndGardenTest, EveryLevelLoadsTheWholeWorldWithoutAnErrorLine) {
    for (int level = 0; level < 16; ++level) {
        SCOPED_TRACE(level);
        world().reset();
        // Cleared after the reset and before the start, so the lines compared below belong to this
        // level alone.
        Log::clear_capture();
        start_level(level);
        // A second of running lets errors logged in the first frames count too, not just those
        // from loading.
        seconds(1);
        EXPECT_TRUE(active("Environment/House/Hallway/MainDoor"));
        EXPECT_TRUE(active("Environment/Garden/Fence"));
        // Comparing with an empty list, instead of asking whether it is empty, makes a failure
        // print the lines themselves.
        EXPECT_EQ(error_lines(), std::vector<std::string>{});
    }
}

TEST_F(HouseAndGardenTest, NamedThingsStandWhereTheLayoutPutsThemWithMeshAndCollider) {
    start_level(4);
    for (const Prop& p : kProps) {
        SCOPED_TRACE(p.path);
        GameObject* obj = find(std::string("Environment/") + p.path);
        // Stops the whole test at the first missing path, since the object is used right below;
        // the other checks let the remaining rows run on.
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(obj->active_in_hierarchy());
        Vec3 at = obj->transform().position();
        // Distance across the ground, height left out. Something 0.5 m off along both x and z is
        // about 0.71 m away and still passes under 0.8.
        EXPECT_LT(std::hypot(at.x - p.x, at.z - p.z), 0.8f) << "at " << at.x << ", " << at.z;
        if (p.kind == Kind::Spot) continue;
        EXPECT_NE(find_below<MeshFilter>(*obj, [](MeshFilter& f) { return f.shared_mesh() != nullptr; }), nullptr)
            << "no mesh";
        if (p.kind == Kind::Lamp) {
            // The light must be on the named object itself, whereas the mesh and the collider are
            // looked for with a search below it.
            const Light* light = obj->get_component<Light>();
            EXPECT_TRUE(light && light->is_active_and_enabled() && light->night_only) << "no light lit at night";
        }
        if (p.kind == Kind::Solid) {
            // Triggers and disabled colliders do not stop anyone, so they do not count as solid.
            EXPECT_NE(find_below<Collider>(*obj, [](Collider& c) { return !c.is_trigger && c.is_active_and_enabled(); }),
                      nullptr)
                << "nothing solid";
        }
    }
}

// Places small boxes in walls and openings and asks the physics whether each is blocked, first
// with the main door shut, then with it open.
TEST_F(HouseAndGardenTest, WallsAndFenceBlockWhileDoorwaysAndGapsLetThrough) {
    start_level(4);
    struct Probe {
        const char* where;
        Vec3 at;
        bool blocked;
    };
    const Probe probes[] = {
        {"front wall between the windows", {-5.5, 1, 0}, true},
        {"living room window sill", {-7.0, 0.5, 0}, true},
        {"shut main door", {0.2, 1, 0}, true},
        {"hallway wall, living side", {-2, 1, 1.2}, true},
        {"hallway wall, kitchen side", {2, 1, 5.8}, true},
        {"doorway to the living room", {-2, 1, 3.5}, false},
        {"doorway to the kitchen", {2, 1, 3.5}, false},
        {"opening to the corridor", {0, 1, 7}, false},
        {"wall between the corridor and the living room", {-5.5, 1, 7}, true},
        {"parents' doorway", {-4.5, 1, 9}, false},
        {"daughter's doorway", {0, 1, 9}, false},
        {"bathroom doorway", {4.0, 1, 9}, false},
        {"laundry opening", {7.7, 1, 9}, false},
        {"wall between the bedrooms", {-3, 1, 11.5}, true},
        {"back wall", {1.5, 1, 14}, true},
        {"free floor in the living room", {-4.0, 1, 2.0}, false},
        {"fence by the gate", {-2.0, 0.5, -7.5}, true},
        {"the gate gap", {0.1, 0.5, -7.5}, false},
        {"side fence", {-9.5, 0.5, -4.5}, true},
        {"side gap to the driveway", {9.5, 0.5, -2.4}, false},
        {"the path", {0, 0.5, -4}, false},
    };
    // Half sizes: a probe is 0.3 m wide and deep and 0.8 m high. Centred at y 1 it spans 0.6 to
    // 1.4, at y 0.5 it spans 0.1 to 0.9. A box reaching into a solid floor would read as blocked
    // even in an open doorway.
    const Vec3 h{0.15f, 0.4f, 0.15f};
    for (const Probe& p : probes)
        EXPECT_EQ(Physics::blocked({p.at - h, p.at + h}, nullptr), p.blocked) << p.where;

    // The main door's collider turns with the door: open, the doorway is free, and the
    // door stands clear of the hallway's bag spot.
    Tweens::play(find("Environment/House/Hallway/MainDoor"), "right");
    // Gives the door's tween time to play; probing at once would meet the door still near its shut
    // position.
    seconds(1.2);
    // Overlaps the spot probed as "shut main door" above: that box covered x 0.05 to 0.35, this
    // one covers -0.05 to 0.25.
    const Vec3 doorway{0.1f, 1, 0};
    EXPECT_FALSE(Physics::blocked({doorway - h, doorway + h}, nullptr));
    // Where the open door should be, on the negative x side, while the bag spot is at x 1.2.
    // Without this probe, a collider that had simply vanished would pass the doorway check.
    const Vec3 swung{-0.45f, 1, 0.5f};
    EXPECT_TRUE(Physics::blocked({swung - h, swung + h}, nullptr));
}

// Guards the merging from two sides: whatever draws outside a batch must be movable, and the
// number of draws must stay small against the number of pieces.
TEST_F(HouseAndGardenTest, StaticMeshesDrawMergedByMaterialAndOnlyMovableThingsDrawAlone) {
    start_level(4);
    for (const char* root : {"Environment/House", "Environment/Garden", "Environment/Town"}) {
        SCOPED_TRACE(root);
        std::vector<std::string> alone;
        size_t triangles = 0;
        int n = draws(*find(root), alone, triangles);
        for (const std::string& path : alone) EXPECT_TRUE(under_movable(*find(path))) << path << " draws on its own";
        // A few dozen draws for a thousand pieces: merged by material.
        int pieces = 0;
        // The comma expression counts a filter that has a primitive shape, then yields false, so
        // the search never finds a match and goes on through all of them. Pieces whose renderer
        // was switched off by merging are counted as well.
        find_below<MeshFilter>(*find(root), [&](MeshFilter& f) { return (pieces += f.primitive() != PrimitiveType::None), false; });
        // The bound is a ratio, so it grows with the scene: 40 draws need at least 201 pieces.
        EXPECT_GT(pieces, 5 * n) << n << " draws for " << pieces << " pieces";
        // Written to the test report for information; no check depends on it. The root is part of
        // the key because a repeated key would overwrite the earlier value.
        RecordProperty(std::string(root) + " draws", n);
        RecordProperty(std::string(root) + " triangles", static_cast<int>(triangles));
    }
}

}  // namespace
}  // namespace fd::test
