// Level catalogue: per-level member, countdown, start kind, clip, task panel and sky band
// as the gameplay scene plays them, and a stored level outside 0-15.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level_fixture.h"
#include "engine/actors/character.h"
#include "engine/animation/cutscene.h"
#include "engine/render/material.h"
#include "progress/keys.h"
#include "engine/render/render_settings.h"
#include "engine/ui/ui.h"

namespace fd::test {
namespace {

enum class Start { Cutscene, Fade, Direct };

struct LevelRow {
    int32_t level;
    int32_t member;
    float countdown;
    Start start;
    int clip;  // start cut-scene, -1 without one
    float exposure;
    float ambient;  // r = g = b; alpha is 1
};

constexpr LevelRow kRows[] = {
    {0, 0, 200, Start::Cutscene, 0, 1.0f, 1.0f},  {1, 1, 170, Start::Cutscene, 1, 1.0f, 1.0f},
    {2, 2, 250, Start::Cutscene, 2, 1.0f, 1.0f},  {3, 1, 350, Start::Fade, -1, 1.0f, 1.0f},
    {4, 0, 200, Start::Fade, -1, 0.8f, 0.9f},     {5, 0, 250, Start::Cutscene, 3, 0.8f, 0.9f},
    {6, 2, 170, Start::Fade, -1, 0.8f, 0.9f},     {7, 0, 700, Start::Fade, -1, 0.8f, 0.9f},
    {8, 0, 250, Start::Cutscene, 4, 0.4f, 0.7f},  {9, 1, 600, Start::Cutscene, 5, 0.4f, 0.7f},
    {10, 2, 200, Start::Fade, -1, 0.4f, 0.7f},    {11, 0, 200, Start::Fade, -1, 0.4f, 0.7f},
    {12, 2, 180, Start::Fade, -1, 0.0f, 0.4f},    {13, 1, 200, Start::Fade, -1, 0.0f, 0.4f},
    {14, 0, 150, Start::Fade, -1, 0.0f, 0.4f},    {15, 2, 500, Start::Direct, -1, 0.0f, 0.4f},
};

const char* kMembers[] = {"Family/Mother", "Family/Father", "Family/Daughter"};

// Level 15's catalogue text is a placeholder; the panel shows these words.
const std::string kLevel15Task = "Can't sleep: find your teddy, get a glass of water and say good night.";

class CatalogueTest : public LevelTest {
protected:
    float scene_sky_exposure() {
        std::string error;
        return Assets::load<Material>("materials/sky_day.yaml", error)->get_float("_Exposure");
    }
    std::string playing_clip() {
        CutscenePlayer& player = *find("Director")->get_component<CutscenePlayer>();
        return player.is_playing() && player.playable_asset ? player.playable_asset->path() : "";
    }
    // Every start cut-scene ends within its level's first minute.
    void play_out_cutscene() {
        for (int i = 0; i < 60 * 60 && !playing_clip().empty(); ++i) frames(1);
        EXPECT_EQ(playing_clip(), "");
    }
};

TEST_F(CatalogueTest, EachLevelStartsAsItsRowSays) {
    for (const LevelRow& row : kRows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        world().reset();
        Log::clear_capture();
        start_level(row.level);
        ASSERT_EQ(gm().catalogue.players_mapping.size(), 16u);
        EXPECT_EQ(gm().catalogue.players_mapping[row.level], row.member);
        EXPECT_EQ(gm().catalogue.timer_levels[row.level], row.countdown);

        // Start kind, right after the scene start.
        EXPECT_EQ(playing_clip(),
                  row.clip < 0 ? "" : "cutscenes/level_start_" + std::to_string(row.clip) + ".yaml");
        EXPECT_EQ(active("UI/Canvas/FaderWithoutTimelineStart"), row.start == Start::Fade);
        EXPECT_EQ(active(kMembers[row.member]), row.start != Start::Cutscene);

        // Sky band: on the scene's own sky, which the day sky then replaced.
        EXPECT_FLOAT_EQ(scene_sky_exposure(), row.exposure);
        EXPECT_EQ(RenderSettings::ambient_light(), (Color{row.ambient, row.ambient, row.ambient, 1}));
        EXPECT_EQ(RenderSettings::skybox()->path(), "materials/sky_day.yaml");

        // The task panel opens at once for the direct start, 0.7 s after the set-up for a
        // fade, and as the cut-scene ends for a cut-scene start.
        seconds(0.6);
        EXPECT_EQ(active("UI/Canvas/MainTaskPanel"), row.start == Start::Direct);
        seconds(0.2);
        EXPECT_EQ(active("UI/Canvas/MainTaskPanel"), row.start != Start::Cutscene);

        // The cut-scene's end runs the play set-up.
        play_out_cutscene();
        EXPECT_TRUE(active("UI/Canvas/MainTaskPanel"));
        EXPECT_EQ(find("UI/Canvas/MainTaskPanel/Body")->get_component<Text>()->text,
                  row.level == 15 ? kLevel15Task : gm().catalogue.level_main_tasks[row.level]);
        EXPECT_TRUE(active(kMembers[row.member]));
        Vec3 at = find(kMembers[row.member])->transform().position();
        Vec3 pose = find("StartPoses/" + level_name(row.level))->transform().position();
        EXPECT_LT((at - pose).length(), 1e-4f);
        EXPECT_LE(timer().time_remaining, row.countdown);
        EXPECT_GT(timer().time_remaining, row.countdown - 6);
        GameObject* first_step = find("Triggers/" + level_name(row.level))->child(0);  // the chain's first step
        ASSERT_NE(first_step, nullptr);
        EXPECT_TRUE(first_step->active_in_hierarchy());
        auto& camera = *find("Cameras/VthirdPersonCamera")->get_component<ThirdPersonCamera>();
        EXPECT_EQ(camera.current_state_name(), row.member == 2 ? "child" : "Default");
        EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), row.level);
        EXPECT_EQ(error_lines(), std::vector<std::string>{});
    }
}

TEST_F(CatalogueTest, MainTasksKeepTheirExactText) {
    start_level(3);
    ASSERT_EQ(gm().catalogue.level_main_tasks.size(), 16u);
    EXPECT_EQ(gm().catalogue.level_main_tasks[0], "Make breakfast for your Lovely Family before they awake.");
    EXPECT_EQ(gm().catalogue.level_main_tasks[8],
              "Items of your home are disorganized by your  lovely Princess. Place them back, correctly.");
    EXPECT_EQ(gm().catalogue.level_main_tasks[15], std::string(34, 'T'));
    for (const std::string& task : gm().catalogue.level_main_tasks) EXPECT_FALSE(task.empty());
}

// An edited store: the scene plays level 0 throughout, says so once, and keeps the value.
TEST_F(CatalogueTest, StoredLevelOutsideTheRangePlaysLevelZero) {
    struct Case {
        int32_t stored;
        bool game_log;  // the game's log switch: the line is written either way
    } cases[] = {{16, true}, {23, false}, {-1, true}};
    for (const Case& c : cases) {
        const int32_t stored = c.stored;
        SCOPED_TRACE(stored);
        world().reset();
        Log::clear_capture();
        Log::set_enabled(c.game_log);
        std::string error;
        Assets::load<Material>("materials/sky_day.yaml", error)->set_float("_Exposure", 0.123f);
        start_level(stored);
        EXPECT_EQ(playing_clip(), "cutscenes/level_start_0.yaml");
        EXPECT_FLOAT_EQ(scene_sky_exposure(), 1.0f);
        play_out_cutscene();  // its end runs the play set-up
        EXPECT_TRUE(active("Family/Mother"));
        EXPECT_TRUE(active("Triggers/Level_00/Trigger_0"));
        gm().activate_next_trigger();
        EXPECT_TRUE(active("Triggers/Level_00/Trigger_1"));
        gm().task_bar.play_info_button_tutorial();
        EXPECT_TRUE(active("UI/Canvas/Controls/TutorialHand"));

        const std::string line = "gameMan: saved level " + std::to_string(stored) + " is outside 0-15; playing level 0";
        EXPECT_EQ(count_logged(line), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), stored);
        Log::set_enabled(true);
    }
}

}  // namespace
}  // namespace fd::test
