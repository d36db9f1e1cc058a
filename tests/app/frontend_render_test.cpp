// The renderer's choices made on the processor: which lamps light a view, what the
// frustum keeps, what a room's walls hide, when night falls, and the named views file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/frontend/named_views.h"
#include "app/frontend/renderer.h"
#include "app/frontend/scene_view.h"
#include "engine/render/material.h"

namespace fd::frontend {
namespace {

// The eye at the origin looking along +Z, 60 degrees, 16:9, 0.3 to 200 m.
Mat4 forward_view() {
    // Only the far plane is set here. The rest of the view described above comes from ViewPose's
    // defaults, so changing those moves the cases built on this matrix.
    ViewPose v;
    v.far_clip = 200;
    // The view matrix applies first, taking a world point into the eye's space, and the projection
    // then takes it to clip space; the order cannot be swapped.
    return projection_matrix(v, 16.0f / 9.0f) * view_matrix(v);
}

TEST(FrontendRender, TheNearestLitLampsInViewAreChosenAtMostFour) {
    const Mat4 vp = forward_view();
    auto lamp = [](float x, float z, bool night_only = false, float intensity = 1) {
        return LightDraw{{x, 2, z}, {1, 1, 1, 1}, 4, intensity, night_only};
    };
    struct Case {
        const char* what;
        std::vector<LightDraw> lights;
        float night;
        // Indices into `lights`, in the order chosen. Lamps at z 30, 10 and 20 give {1, 2, 0}; in
        // the case of six, z 10, 20, 30 and 40 are kept as {4, 3, 2, 1}, and those at 50 and 60
        // are dropped.
        std::vector<int> picked;
    } cases[] = {
        {"nearest first", {lamp(0, 30), lamp(0, 10), lamp(1, 20)}, 0, {1, 2, 0}},
        {"behind the eye or far off to the side: out",
         {lamp(0, -10), lamp(60, 5), lamp(0, 8)}, 0, {2}},
        {"a lamp behind the eye still reaching into the view: in", {lamp(0, -2)}, 0, {0}},
        {"night-only lamps are out by day", {lamp(0, 10, true), lamp(0, 12)}, 0, {1}},
        {"and in at night", {lamp(0, 10, true), lamp(0, 12)}, 1, {0, 1}},
        {"switched to nothing: out", {lamp(0, 10, false, 0)}, 1, {}},
        {"only four", {lamp(0, 50), lamp(0, 40), lamp(0, 30), lamp(0, 20), lamp(0, 10), lamp(0, 60)}, 0,
         {4, 3, 2, 1}},
    };
    // Starts with stale entries and is shared by the cases, so pick_lights has to replace the
    // contents rather than append, down to an empty list when no lamp qualifies.
    std::vector<int> out{7, 7};
    for (const Case& c : cases) {
        pick_lights(c.lights, vp, {0, 1.6f, 0}, c.night, out);
        EXPECT_EQ(out, c.picked) << c.what;
    }
}

// A box is kept if any part of it may be seen. The far plane is at 200, so a box from z 199 to 210
// stays and one from 201 goes. The wide wall has all its corners outside the view yet crosses it,
// so testing corners alone would wrongly drop it.
TEST(FrontendRender, TheFrustumDropsOnlyBoxesWhollyOutsideIt) {
    const Mat4 vp = forward_view();
    struct Case {
        Bounds box;
        bool in;
    } cases[] = {
        {{{-1, -1, 9}, {1, 1, 11}}, true},        // ahead
        {{{-1, -1, -11}, {1, 1, -9}}, false},     // behind
        {{{-1, -1, 199}, {1, 1, 210}}, true},     // across the far plane
        {{{-1, -1, 201}, {1, 1, 210}}, false},    // beyond it
        {{{40, -1, 9}, {42, 1, 11}}, false},      // far off to the right
        {{{-100, -1, 5}, {100, 1, 6}}, true},     // a wall across the whole view
    };
    for (const Case& c : cases) EXPECT_EQ(box_in_view(vp, c.box), c.in) << c.box.min.x << "," << c.box.min.z;
    // A mesh box turned a quarter about Y and moved: the world box swaps x and z.
    Bounds turned = world_box({{-2, 0, -0.5f}, {2, 1, 0.5f}}, Mat4::trs({10, 0, 0}, Quat::euler({0, 90, 0}), {1, 1, 1}));
    // The half extents trade places about the new centre: 0.5 in z becomes x 10 ± 0.5, and 2 in x
    // becomes z ± 2. The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(turned.min.x, 9.5f, 1e-4f);
    EXPECT_NEAR(turned.max.x, 10.5f, 1e-4f);
    EXPECT_NEAR(turned.min.z, -2, 1e-4f);
    EXPECT_NEAR(turned.max.z, 2, 1e-4f);
}

// A room 10 x 3 x 10 with walls 0.2 thick and a window in its front wall (z = 0, x -1
// to 1, 1 to 2 m up); without a roof unless said.
TEST(FrontendRender, ARoomsWallsHideWhatNoOpeningShows) {
    // The inner box is the outer one drawn in by the wall thickness at the sides only: x 5 - 0.2 =
    // 4.8, z 0.2 to 9.8. Floor and top keep the same heights.
    const RoomDraw room{{{-5, 0, 0}, {5, 3, 10}}, {{-4.8f, 0, 0.2f}, {4.8f, 3, 9.8f}}, true};
    // The trailing 0 is the index of the opening's room in the list handed to look().
    const std::vector<OpeningDraw> window{{{{-1, 1, -0.1f}, {1, 2, 0.1f}}, 0}};
    const Vec3 inside{0, 1.5f, 5}, in_front{0, 1.5f, -10};
    struct Case {
        const char* what;
        // The sill case puts the eye at z 0.05, between the outer face at 0 and the inner one at
        // 0.2, so it is neither inside nor outside and nothing may be hidden.
        Vec3 eye;
        // The tree shows because the line from the eye at height 1.5 to its top at (20, 15) passes
        // the wall at x 5 at 1.5 + 13.5 * 5 / 20, about 4.9, above the 3 m wall. With a roof that
        // line is blocked.
        Bounds box;
        bool hidden;
        bool roof = false;
    } cases[] = {
        {"from inside, behind the side wall", inside, {{20, 0, 4}, {21, 1, 6}}, true},
        {"from inside, out in front through the window", inside, {{-0.5f, 1, -20}, {0.5f, 2, -19}}, false},
        {"from inside, out in front below the window", inside, {{-0.2f, 0, -2.2f}, {0.2f, 0.2f, -1.8f}}, true},
        {"from inside, a tall tree over the side wall", inside, {{20, 0, 4}, {22, 15, 6}}, false},
        {"the same tree under a roof", inside, {{20, 0, 4}, {22, 15, 6}}, true, true},
        {"from inside, what stands in the wall", inside, {{4.9f, 0, 4}, {5.5f, 1, 6}}, false},
        {"from in front, inside off the window's line", in_front, {{3, 0, 5}, {4, 1, 6}}, true},
        {"from in front, inside in line with the window", in_front, {{-0.2f, 1, 5}, {0.2f, 2, 6}}, false},
        {"from above, inside through the open top", {0, 10, 5}, {{3, 0, 5}, {4, 1, 6}}, false},
        {"from the window's sill, both sides", {0, 1.5f, 0.05f}, {{20, 0, 4}, {21, 1, 6}}, false},
        {"from in front, what is outside too", in_front, {{20, 0, 4}, {21, 1, 6}}, false},
    };
    for (const Case& c : cases) {
        RoomDraw r = room;
        r.open_top = !c.roof;
        RoomSight sight;
        // look() sets the rooms, openings and eye that hides() then answers for, so it has to come
        // first.
        sight.look({r}, window, c.eye);
        EXPECT_EQ(sight.hides(c.box), c.hidden) << c.what;
    }
    // Shadows: what stands inside casts onto the floor inside, or out through the window.
    struct ShadowCase {
        const char* what;
        Vec3 eye;
        // `caster` is the object's own box; `reach` is the box its shadow may fall across, which
        // takes in the caster and goes below the floor. Both matter: an unseen caster may still
        // throw a shadow into sight.
        Bounds caster, reach;
        bool hidden;
    } shadows[] = {
        {"from in front, a sleeper's shadow on the floor inside", in_front, {{3, 0, 5}, {4, 1, 6}}, {{2, -1, 5}, {4, 1, 8}}, true},
        {"its reach past the side wall is stopped by it", in_front, {{3, 0, 5}, {4, 1, 6}}, {{3, -1, 5}, {6, 1, 6}}, true},
        {"but not what falls out through the window", in_front, {{-0.5f, 1, 0.5f}, {0.5f, 2, 1}}, {{-0.5f, -1, -1}, {0.5f, 2, 1}}, false},
        {"nor the shadow of what is outside", in_front, {{3, 0, -5}, {4, 1, -4}}, {{3, -1, -5}, {4, 1, -2}}, false},
        {"nor from inside the room", inside, {{3, 0, 5}, {4, 1, 6}}, {{2, -1, 5}, {4, 1, 8}}, false},
    };
    for (const ShadowCase& c : shadows) {
        RoomSight sight;
        sight.look({room}, window, c.eye);
        EXPECT_EQ(sight.hides_shadow(c.caster, c.reach), c.hidden) << c.what;
    }
    // No rooms, nothing hidden.
    RoomSight none;
    none.look({}, {}, inside);
    // The first case of the table hides this same box from this same eye, so only the missing room
    // can account for the different answer.
    EXPECT_FALSE(none.hides({{20, 0, 4}, {21, 1, 6}}));
}

TEST(FrontendRender, NightFallsAsTheSkysExposureGoesDown) {
    Material sky;
    // Without a sky material it counts as day.
    EXPECT_EQ(night_of(nullptr), 0);
    // The first element spells out std::pair so that the braced ones after it have a type. The
    // points fit a ramp that starts at 0.5: 1 - 0.4 / 0.5 = 0.2, with brighter skies held at 0.
    for (auto [exposure, night] : {std::pair{1.0f, 0.0f}, {0.8f, 0.0f}, {0.4f, 0.2f}, {0.0f, 1.0f}}) {
        sky.set_float("_Exposure", exposure);
        EXPECT_NEAR(night_of(&sky), night, 1e-5f) << "exposure " << exposure;
    }
}

class NamedViewsTest : public testing::Test {
protected:
    std::string write(const std::string& text) {
        std::filesystem::create_directories(dir_);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. A later call overwrites the same file.
        std::ofstream(dir_ + "/views.yaml") << text;
        return dir_ + "/views.yaml";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The process id keeps test processes running side by side out of each other's folder, which
    // TearDown deletes.
    std::string dir_ = testing::TempDir() + "fd-views-" + std::to_string(::getpid());
};

TEST_F(NamedViewsTest, AViewReadsWholeAndLooksWhereItSays) {
    std::vector<NamedView> views;
    std::vector<std::string> errors;
    ASSERT_TRUE(load_views(write("views:\n"
                                 "  - { name: market, level: 13, position: [0, 2, 0], lookAt: [0, 2, 10], fov: 50,\n"
                                 "      scene: town.yaml, shows: [Town/Market, Town/Market/Checkout] }\n"
                                 "  - { name: porch, position: [0, 10, 0], lookAt: [10, 0, 0] }\n"),
                           views, errors))
        << errors[0];
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].level, 13);
    EXPECT_EQ(views[0].fov, 50);
    // The scene's relative path is resolved against the folder of the views file, not the working
    // directory.
    EXPECT_EQ(views[0].scene, (std::filesystem::path(dir_) / "town.yaml").string());
    EXPECT_EQ(views[0].shows, (std::vector<std::string>{"Town/Market", "Town/Market/Checkout"}));
    // A view without a scene keeps an empty string; it must not turn into the bare folder path.
    EXPECT_EQ(views[1].scene, "");
    // The pose looks at its point: straight ahead, and 45 degrees down to the right.
    Vec3 f0 = views[0].pose().rotation * Vec3{0, 0, 1};
    EXPECT_NEAR(f0.z, 1, 1e-4f);
    Vec3 f1 = views[1].pose().rotation * Vec3{0, 0, 1};
    // From (0, 10, 0) to (10, 0, 0) the direction is (10, -10, 0), which at unit length is (0.707,
    // -0.707, 0).
    EXPECT_NEAR(f1.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(f1.y, -std::sqrt(0.5f), 1e-4f);
}

TEST_F(NamedViewsTest, MistakesNameTheirPlaceAndLoadNothing) {
    struct Case {
        const char* text;
        // Starts with line and column, both counted from 1. They point at the faulty value, at the
        // key when it is unknown, or at the view's opening brace (2:5) when something is missing
        // or the view as a whole makes no sense.
        const char* error;
    } cases[] = {
        {"[a, b]", "1:1: expected { views: [ {name, level, position, lookAt, shows}, ... ] }"},
        {"views:\n  - { name: a b, position: [0, 0, 0], lookAt: [0, 0, 1] }",
         "2:13: a view's name is letters, digits, '_' and '-'"},
        {"views:\n  - { name: a, position: [0, 0], lookAt: [0, 0, 1] }", "2:26: expected a point [x, y, z]"},
        {"views:\n  - { name: a, level: 16, position: [0, 0, 0], lookAt: [0, 0, 1] }", "2:23: expected a level from 0 to 15"},
        {"views:\n  - { name: a, level: 1.5, position: [0, 0, 0], lookAt: [0, 0, 1] }", "2:23: expected a level from 0 to 15"},
        {"views:\n  - { name: a, fov: 170, position: [0, 0, 0], lookAt: [0, 0, 1] }",
         "2:21: expected a vertical field of view from 10 to 120 degrees"},
        {"views:\n  - { name: a, position: [0, 0, 0] }", "2:5: a view needs a position and a lookAt point"},
        {"views:\n  - { name: a, position: [1, 1, 1], lookAt: [1, 1, 1] }", "2:5: the view looks at its own position"},
        {"views:\n  - { name: a, position: [0, 0, 0], lookAt: [0, 0, 1], shows: Sofa }", "2:63: expected a list of object paths"},
        {"views:\n  - { name: a, position: [0, 0, 0], lookAt: [0, 0, 1], colour: red }",
         "2:56: unknown key \"colour\" in a view"},
        {"views:\n  - { name: a, position: [0, 0, 0], lookAt: [0, 0, 1] }\n"
         "  - { name: a, position: [0, 0, 0], lookAt: [0, 0, 1] }",
         "3:13: a second view named \"a\""},
    };
    for (const Case& c : cases) {
        std::vector<NamedView> views;
        std::vector<std::string> errors;
        std::string file = write(c.text);
        EXPECT_FALSE(load_views(file, views, errors)) << c.text;
        // One mistake discards the whole file: in the duplicate-name case the first view is valid,
        // yet it must not be returned either.
        EXPECT_TRUE(views.empty()) << c.text;
        // Stops the test here if there is no error, since the next line reads errors[0].
        ASSERT_FALSE(errors.empty()) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // must begin with the file, place and text, and may go on after them.
        EXPECT_EQ(errors[0].rfind(file + ":" + c.error, 0), 0u) << c.text << "\n  gave: " << errors[0];
    }
}

}  // namespace
}  // namespace fd::frontend
