// Navigation HUD: which markers are shown, and the arrows from the tracked player.
#include <gtest/gtest.h>

#include "engine/ui/navhud.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Tests the navigation arrows over a small scene with a player at (5, 0, 5) and four markers, each
// 10 units away along one axis. Two markers start out hidden, one by a disabled component and one
// by an inactive object. The fixture loads the scene, then names the player that NavHud measures
// from; the tests ask for pointers at a given view yaw and look them up by marker.
const char* kMarkers = R"(
objects:
  - name: Player
    transform: { position: [5, 0, 5] }
  - name: North
    transform: { position: [5, 0, 15] }
    components: [{ type: NavMarker, label: shop }]
  - name: East
    transform: { position: [15, 0, 5] }
    components: [{ type: NavMarker, label: school }]
  - name: West
    transform: { position: [-5, 0, 5] }
    components: [{ type: NavMarker, enabled: false }]
  - name: Later
    active: false
    transform: { position: [5, 0, -5] }
    components: [{ type: NavMarker }]
)";

class NavHudTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load(kMarkers);
        NavHud::set_player(GameObjectRef(find("Player")));
    }
    NavMarker* marker(const std::string& path) { return find(path)->get_component<NavMarker>(); }
    std::vector<NavPointer> pointers(float yaw) {
        std::vector<NavPointer> out;
        NavHud::pointers(yaw, out);
        return out;
    }
    // The result points into the caller's vector, so keep that vector alive and unchanged while
    // using it. Null means the marker has no arrow.
    const NavPointer* pointer_to(const std::vector<NavPointer>& all, const std::string& path) {
        for (const NavPointer& p : all)
            if (p.marker == marker(path)) return &p;
        return nullptr;
    }
};

TEST_F(NavHudTest, ArrowsPointFromThePlayerRelativeToTheView) {
    struct Case {
        float view_yaw;
        // A bearing is the marker's world direction (North 0, East 90) less the view yaw, wrapped
        // to a half turn either side. Yaw 405 is 45 after one full turn, giving 0 - 45 = -45 and
        // 90 - 45 = 45.
        float north, east;  // bearings
    } cases[] = {{0, 0, 90}, {90, -90, 0}, {-90, 90, 180}, {180, 180, -90}, {405, -45, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view yaw " << c.view_yaw);
        auto all = pointers(c.view_yaw);
        ASSERT_EQ(all.size(), 2u);
        const NavPointer* north = pointer_to(all, "North");
        const NavPointer* east = pointer_to(all, "East");
        ASSERT_TRUE(north && east);
        EXPECT_EQ(north->marker->label, "shop");
        EXPECT_NEAR(north->bearing, c.north, 1e-3f);
        EXPECT_NEAR(east->bearing, c.east, 1e-3f);
        // Distance is measured flat: with the target 2 units up, a straight line would be about
        // 10.2.
        EXPECT_NEAR(north->distance, 10, 1e-4f);
        EXPECT_NEAR(north->target.y, 2, 1e-6f);  // the default offset above the trigger
    }
}

TEST_F(NavHudTest, OnlyEnabledMarkersOnActiveObjectsAreShown) {
    EXPECT_EQ(NavHud::markers().size(), 2u);
    // The order of these calls fixes the indices below: East has been on since loading, then West,
    // then Later.
    marker("West")->set_enabled(true);
    find("Later")->set_active(true);
    marker("North")->set_enabled(false);
    auto p = pointers(0);
    ASSERT_EQ(p.size(), 3u);  // in the order they were switched on
    EXPECT_EQ(p[0].marker, marker("East"));
    EXPECT_EQ(p[1].marker, marker("West"));
    EXPECT_EQ(p[2].marker, marker("Later"));
    EXPECT_NEAR(p[1].bearing, -90, 1e-3f);
    EXPECT_NEAR(p[2].bearing, 180, 1e-3f);
    find("Later")->set_active(false);
    EXPECT_EQ(pointers(0).size(), 2u);
}

TEST_F(NavHudTest, NoArrowsWithoutALivePlayer) {
    EXPECT_EQ(NavHud::player().get(), find("Player"));
    world().destroy(find("Player"));
    frames(1);
    // The reference reads as empty once its object is destroyed, without another set_player call.
    EXPECT_FALSE(NavHud::player());
    EXPECT_TRUE(pointers(0).empty());
    EXPECT_EQ(NavHud::markers().size(), 2u);  // the markers themselves stay
}

}  // namespace
}  // namespace fd::test
