// The camera behind the main menu glides from stop to stop, resting at each, and round
// again; a stop with nothing to look at is left out and said.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

class MenuCameraDriveTest : public WorldTest {};

constexpr const char* kDrive = R"(
objects:
  - name: Cam
    components: [{ type: MenuCameraDrive, stops: [A, Blind, B], secondsPerStop: 10 }]
  - name: A
    transform: { position: [0, 2, 0] }
    children: [{ name: Look, transform: { position: [0, 0, 10] } }]
  - name: Blind
    transform: { position: [50, 50, 50] }
  - name: B
    transform: { position: [10, 2, 0] }
    children: [{ name: Look, transform: { position: [0, 0, 10] } }]
)";

TEST_F(MenuCameraDriveTest, GlidesFromStopToStopAndRoundAgain) {
    Log::clear_capture();
    load(kDrive);
    frames(1);
    EXPECT_TRUE(logged("MenuCameraDrive: stop Blind has no child to look at; it is left out"));
    const struct {
        double at;  // seconds since the start
        Vec3 eye;
    } path[] = {{0, {0, 2, 0}}, {5, {5, 2, 0}}, {10, {10, 2, 0}}, {15, {5, 2, 0}}, {20, {0, 2, 0}}};
    double t = 0;
    for (const auto& p : path) {
        seconds(p.at - t);
        t = p.at;
        Transform& cam = find("Cam")->transform();
        Vec3 e = cam.position();
        EXPECT_NEAR(e.x, p.eye.x, 0.15) << "at " << p.at << " s";
        EXPECT_NEAR(e.y, p.eye.y, 0.01) << "at " << p.at << " s";
        EXPECT_NEAR(e.z, p.eye.z, 0.01) << "at " << p.at << " s";
        // Both stops look straight ahead along +Z, so every point between does too.
        Vec3 f = cam.forward();
        EXPECT_NEAR(f.z, 1.0, 1e-3) << "at " << p.at << " s";
    }
    // Eased: a quarter of the way in time is less than a quarter of the way in space.
    seconds(2.5);
    EXPECT_LT(find("Cam")->transform().position().x, 2.0f);
}

}  // namespace
}  // namespace fd::test
