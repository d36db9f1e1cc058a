// Scene flow: the splash bar's steps, the loading screen's registration and polling, the
// self-hiding object, the back-key panel and the direct menu loader.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/assets.h"
#include "engine/core/input.h"
#include "engine/ui/ui.h"
#include "progress/main_menu_loader.h"
#include "boot/splash.h"
#include "boot/loading_screen.h"
#include "support/game_fixture.h"

namespace fd::test {
namespace {

class SceneFlowTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();
    }
    void TearDown() override {
        Input::reset();
        WorldTest::TearDown();
    }
    bool in_main_menu() const { return world().scenes().active_scene_name() == "mainMenu"; }
    Slider& slider(const std::string& path) { return *find(path)->get_component<Slider>(); }
};

// The bar's maximum is raised so nothing clamps: the sum of all steps tells how many ran.
const char* kSplashScene = R"(
objects:
  - name: Splash
    components:
      - { type: Slider, minValue: 0, maxValue: 100, value: 0 }
      - { type: SplashScript, slider: Splash }
)";

TEST_F(SceneFlowTest, SplashAddsOneHundredAndOneSingleStepsThenLoadsTheMenu) {
    load(kSplashScene);
    find("Splash")->get_component<Splash>()->load_main_menu();

    // Scaled waits: a paused game keeps the bar where it is.
    world().set_time_scale(0);
    frames(30);
    EXPECT_EQ(slider("Splash").value(), 0.0f);

    world().set_time_scale(1);
    float last = 0;
    for (int i = 0; i < 600 && !in_main_menu(); ++i) {
        last = slider("Splash").value();
        frames(1);
    }
    ASSERT_TRUE(in_main_menu());
    // 0 + 0.01 + ... + 1.00 is 50.5; one step fewer gives 49.5, one more 51.51.
    EXPECT_NEAR(last, 50.5f, 0.05f);
}

const char* kLoadingScene = R"(
objects:
  - name: Loading
    components: [{ type: loading, load: Panel, slider: Panel/Bar }]
  - name: Spare
    components: [{ type: loading, load: Panel, slider: Panel/Bar }]
  - name: Panel
    active: false
    children:
      - name: Bar
        components: [{ type: Slider, minValue: 0, maxValue: 1 }]
)";

TEST_F(SceneFlowTest, LoadingScreenPollsOnceASecondAndActivatesAtNinetyPercent) {
    load(kLoadingScene);
    // The first screen created stays registered while its scene is loaded.
    ASSERT_EQ(LoadingScreen::instance().get(), find("Loading")->get_component<LoadingScreen>());

    world().set_time_scale(0);  // a paused game must not stall the load
    LoadingScreen::instance()->load_screen(1);
    EXPECT_EQ(Time::time_scale(), 1.0f);
    EXPECT_TRUE(find("Panel")->active_self());
    EXPECT_EQ(slider("Panel/Bar").value(), 0.0f);  // checked before the loader has moved

    // Ready a frame later, but nobody looks again until a second has passed.
    frames(55);
    EXPECT_FALSE(in_main_menu());
    EXPECT_EQ(slider("Panel/Bar").value(), 0.0f);
    frames(10);
    EXPECT_TRUE(in_main_menu());

    // The new scene's own screen takes over from the one of the scene that went.
    LoadingScreen* menu_screen = LoadingScreen::instance().get();
    ASSERT_NE(menu_screen, nullptr);
    EXPECT_EQ(&menu_screen->game_object(), find("Loading"));
}

TEST_F(SceneFlowTest, SelfHidingObjectGoesFourGameSecondsAfterItsSceneStarts) {
    load(R"(
objects:
  - name: Hint
    components: [{ type: load }]
)");
    frames(1);
    world().set_time_scale(0);
    seconds(10);
    EXPECT_TRUE(find("Hint")->active_self());
    world().set_time_scale(1);
    seconds(3.8);
    EXPECT_TRUE(find("Hint")->active_self());
    seconds(0.3);
    EXPECT_FALSE(find("Hint")->active_self());
}

TEST_F(SceneFlowTest, BackKeyHidesOnlyThePanelThatCarriesTheComponent) {
    load(R"(
objects:
  - name: Panel
    components: [{ type: GoAwayAtEscapeKey }]
    children: [{ name: Inner }]
  - name: Other
)");
    frames(3);
    EXPECT_TRUE(find("Panel")->active_self());
    Input::tap(Key::Escape);
    frames(2);
    EXPECT_FALSE(find("Panel")->active_self());
    EXPECT_TRUE(find("Panel/Inner")->active_self());
    EXPECT_TRUE(find("Other")->active_self());
}

TEST_F(SceneFlowTest, SceneLoadGoesStraightToTheMainMenu) {
    load(R"(
objects:
  - name: Home
    components: [{ type: SceneLoad }]
)");
    find("Home")->get_component<MainMenuLoader>()->load_scene();
    frames(1);  // a direct load: at the end of this frame, no loading screen
    EXPECT_TRUE(in_main_menu());
    EXPECT_EQ(world().scenes().active_build_index(), 1);
}

}  // namespace
}  // namespace fd::test
