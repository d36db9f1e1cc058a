// The town in the gameplay scene: the named places where the world layout puts them, solid
// where a car or a walker must stop, open where the roads and gaps are, and a road graph
// that joins every destination.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/roads.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "level/level_fixture.h"

namespace fd::test {
namespace {

enum class Kind { Solid, Mesh, Spot };  // a mesh and a solid collider; a mesh; a place only

struct Place {
    const char* path;  // under Environment/Town/
    float x, z;        // where the layout puts it
    Kind kind;
};

const Place kPlaces[] = {
    {"Roads", 0, 0, Kind::Spot},
    {"Pavements", 0, 0, Kind::Spot},
    {"StreetLamps/Lamp_0", -94, -17.8, Kind::Solid},
    {"StreetLamps/Lamp_0/LampLight", -94, -16.6, Kind::Spot},
    {"Trees/Tree_0", -79, -20.5, Kind::Solid},
    {"School/Building", 430, -60, Kind::Solid},
    {"School/Gate", 412, -60, Kind::Solid},
    {"School/Playground", 430, -84, Kind::Mesh},
    {"School/DropOffBay", 408, -60, Kind::Mesh},
    {"School/DropOffBay/DropOffSpot", 407, -60, Kind::Spot},
    {"Market/Building", 150, -340, Kind::Solid},
    {"Market/Building/Door", 150, -328, Kind::Spot},
    {"Market/CarPark", 150, -323, Kind::Solid},
    {"Market/CarPark/CarSpot", 148.5, -324, Kind::Spot},
    {"Market/Shelf_Milk", 140.5, -332, Kind::Solid},
    {"Market/Shelf_Bread", 140.5, -338, Kind::Solid},
    {"Market/Shelf_Fruit", 146, -343.5, Kind::Solid},
    {"Market/Shelf_Vegetables", 153, -343.5, Kind::Solid},
    {"Market/Shelf_Rice", 159.5, -338, Kind::Solid},
    {"Market/Checkout", 145.5, -330.6, Kind::Solid},
    {"Office/Building", 430, -290, Kind::Solid},
    {"Office/OfficeCarPark", 412, -270, Kind::Solid},
    {"Office/OfficeCarPark/CarSpot", 414, -268, Kind::Spot},
    {"Office/Desk", 432, -290, Kind::Solid},
    {"Park", 150, -160, Kind::Solid},
    {"PetrolStation/PumpSpot", -109.8, -164.5, Kind::Spot},
};

class TownTest : public LevelTest {};

TEST_F(TownTest, NamedPlacesStandWhereTheLayoutPutsThem) {
    start_level(3);
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.path);
        GameObject* obj = find(std::string("Environment/Town/") + p.path);
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(obj->active_in_hierarchy());
        if (p.x != 0 || p.z != 0) {
            Vec3 at = obj->transform().position();
            EXPECT_LT(std::hypot(at.x - p.x, at.z - p.z), 0.8f) << "at " << at.x << ", " << at.z;
        }
        if (p.kind == Kind::Spot) continue;
        EXPECT_NE(find_below<MeshFilter>(*obj, [](MeshFilter& f) { return f.shared_mesh() != nullptr; }), nullptr)
            << "no mesh";
        if (p.kind == Kind::Solid) {
            EXPECT_NE(find_below<Collider>(*obj, [](Collider& c) { return !c.is_trigger && c.is_active_and_enabled(); }),
                      nullptr)
                << "nothing solid";
        }
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// A small box at each probe: the car's and the walker's world as they meet it.
TEST_F(TownTest, KerbsEdgeAndBuildingsStopWhileRoadsAndGapsLetThrough) {
    start_level(3);
    struct Probe {
        const char* where;
        Vec3 at;
        bool blocked;
    };
    const Probe probes[] = {
        {"Home Street, either lane", {200, 0.3f, -11}, false},
        {"Home Street, the other lane", {200, 0.3f, -15}, false},
        {"kerb of Home Street's inner pavement", {200, 0.1f, -16.7f}, true},
        {"kerb of Home Street's outer pavement", {200, 0.1f, -9.3f}, true},
        {"the dropped kerb at the driveway", {12, 0.1f, -8.5f}, false},
        {"the hedge along Home Street", {200, 0.6f, -7.0f}, true},
        {"the hedge behind West Road", {-106.2f, 0.6f, -100}, true},
        {"the hedge behind South Road", {0, 0.6f, -319.3f}, true},
        {"the hedge behind East Road", {406.2f, 0.6f, -150}, true},
        {"the drop-off bay", {407, 0.3f, -60}, false},
        {"the school wall", {418.1f, 1, -55}, true},
        {"the school gate", {412, 1, -60}, false},
        {"the school fence", {412, 0.6f, -40}, true},
        {"the market car park's way in", {150, 0.3f, -318}, false},
        {"the market's front wall", {143, 1, -328}, true},
        {"the market door", {150, 1, -328}, false},
        {"a parked car in the market car park", {133.5f, 0.8f, -324.8f}, true},
        {"the office car park's way in", {406, 0.3f, -270}, false},
        {"the office wall", {420.1f, 1, -294}, true},
        {"the office door", {420.1f, 1, -288}, false},
        {"the petrol station's way in", {-106, 0.3f, -162}, false},
        {"a street lamp", {-94, 1, -17.8f}, true},
        {"a street tree", {-79, 1, -20.5f}, true},
    };
    const Vec3 h{0.15f, 0.05f, 0.15f};
    for (const Probe& p : probes) EXPECT_EQ(Physics::blocked({p.at - h, p.at + h}, nullptr), p.blocked) << p.where;
}

// Every destination is reached by road from the driveway, and a route keeps to the loop:
// no point of it lies off the roads' centre lines or the places' lay-bys.
TEST_F(TownTest, EveryDestinationIsReachedByRoadFromHome) {
    start_level(3);
    struct Trip {
        const char* to;
        Vec3 goal;
        float longest;  // metres along the road points, the short way round
    };
    const Trip trips[] = {
        {"the school's drop-off bay", {407, 0, -60}, 480},
        {"the market car park", {150, 0, -323}, 720},
        {"the office car park", {414, 0, -268}, 720},
        {"the petrol station", {-107.5f, 0, -164}, 300},
        {"the driveway", {12, 0, -2}, 25},
    };
    const Vec3 home{12, 0, -2};
    std::vector<Vec3> route;
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.to);
        ASSERT_TRUE(Roads::route(home, t.goal, route));
        float length = 0;
        Vec3 at = home;
        for (const Vec3& p : route) {
            length += std::hypot(p.x - at.x, p.z - at.z);
            at = p;
            bool on_loop = std::fabs(p.z + 13) < 4 || std::fabs(p.z + 313) < 4 || std::fabs(p.x - 400) < 4 ||
                           std::fabs(p.x + 100) < 4;
            bool at_place = std::hypot(p.x - t.goal.x, p.z - t.goal.z) < 12;
            EXPECT_TRUE(on_loop || at_place) << p.x << ", " << p.z;
        }
        EXPECT_LT(length, t.longest);
        EXPECT_EQ(route.back().x, t.goal.x);
    }
    // The way back from the farthest corner of the loop reaches home too.
    ASSERT_TRUE(Roads::route({400, 0, -313}, home, route));
    EXPECT_EQ(route.back().z, home.z);
}

}  // namespace
}  // namespace fd::test
