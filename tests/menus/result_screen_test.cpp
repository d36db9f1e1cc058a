// Result screen: the sound and effect of each outcome branch, "next" from the last levels,
// and the rewarded skip's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ads_facade.h"
#include "menus/result_screen.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/audio/audio.h"
#include "engine/render/particles.h"
#include "engine/services/prefs.h"
#include "engine/ui/ui.h"
#include "support/game_fixture.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

class ResultScreenTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();
        // The facade normally comes from the start-up scene; here it only has to be there.
        GameObject* ads = world().create_object("Advertising", Scenes::kPersistent);
        AdsFacade::instance() = ads->add_component<AdsFacade>();
    }
    void show_result() {
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/result.yaml", 3, errors));
        frames(1);
    }
    ResultScreen& screen() { return *ResultScreen::instance(); }
    std::vector<std::string> one_shots() {
        std::vector<std::string> out;
        for (const Voice& v : find("Celebration")->get_component<AudioSource>()->voices())
            if (v.one_shot) out.push_back(v.clip->path());
        return out;
    }
    bool effect_playing() { return find("Celebration")->get_component<ParticleSystem>()->is_playing(); }
};

TEST_F(ResultScreenTest, EachOutcomeBranchPlaysItsOwnSoundAndEffect) {
    struct Case {
        const char* name;
        int32_t completed, failed;
        std::vector<std::string> sounds;
        bool effect;
        std::vector<std::string> offers;  // the buttons shown, in the scene's order
    } cases[] = {
        {"pass", 0, 0, {"audio/win.wav"}, true, {"Next", "Replay", "Home", "Skip"}},
        // A failed level offers replay, the rewarded skip and home; not the next level.
        {"fail", 0, 1, {"audio/lose.wav"}, false, {"Replay", "Home", "Skip"}},
        {"game completed", 1, 0, {}, false, {"Random", "Replay", "Home", "Skip"}},  // neither panel, effect nor sound
        // Lost after the game was completed: lost all the same, and reported as nothing else.
        {"lost once completed", 1, 1, {"audio/lose.wav"}, false, {"Replay", "Home", "Skip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt(keys::curr_level, 6);
        PlayerPrefs::SetInt(keys::is_game_completed, c.completed);
        PlayerPrefs::SetInt(keys::level_failed, c.failed);
        show_result();
        EXPECT_EQ(one_shots(), c.sounds);
        EXPECT_EQ(find("Celebration")->active_self() && effect_playing(), c.effect);
        std::vector<std::string> offers;
        for (const char* b : {"Next", "Random", "Replay", "Home", "Skip"})
            if (find(std::string("Canvas/Buttons/") + b)->active_self()) offers.push_back(b);
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(find("Canvas/Fail")->active_self(), c.failed == 1);
        EXPECT_EQ(find("Canvas/Pass")->active_self(), c.failed == 0);
        const bool reported = std::any_of(AnalyticsSdk::events().begin(), AnalyticsSdk::events().end(),
                                          [](const AnalyticsEvent& e) { return e.name.find("level_completed") == 0; });
        EXPECT_EQ(reported, c.completed == 1 && c.failed == 0);
        AnalyticsSdk::reset();
    }
}

// The way on from past the last level is a drawn level, played at once.
TEST_F(ResultScreenTest, NextFromTheLastLevelsPlaysADrawnLevel) {
    for (int32_t level : {14, 15}) {
        SCOPED_TRACE(level);
        PlayerPrefs::SetInt(keys::is_game_completed, 1);
        PlayerPrefs::SetInt(keys::curr_level, level);
        show_result();
        screen().goto_next_level();
        const int32_t drawn = PlayerPrefs::GetInt(keys::curr_level);
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, 13);
        EXPECT_TRUE(find("Canvas/LoadingPanel")->active_self());
        seconds(2);
        EXPECT_EQ(world().scenes().active_build_index(), 2);
    }
}

// Started without the start-up scene's ads facade, the screen shows its outcome and says
// why there is no ad, instead of faulting at its start.
TEST_F(ResultScreenTest, NoAdsFacadeMeansNoAdAndNoFault) {
    world().destroy(&AdsFacade::instance()->game_object());
    frames(1);
    ASSERT_FALSE(AdsFacade::instance().get());
    PlayerPrefs::SetInt(keys::curr_level, 4);
    PlayerPrefs::SetInt(keys::level_failed, 1);
    const uint64_t mark = Log::capture_count();
    show_result();
    const std::vector<std::string> lines = Log::lines_since(mark);
    auto logged = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_FALSE(logged("fault in")) << "a fault at the screen's start";
    EXPECT_TRUE(logged("CallInterstitialAd ignored: no AdsManager_Quillfen is running"));
    EXPECT_TRUE(find("Canvas/Fail")->active_self());
    EXPECT_TRUE(find("Canvas/RateUs")->active_self());
}

TEST_F(ResultScreenTest, GrantedSkipReportsTheNewLevel) {
    PlayerPrefs::SetInt(keys::curr_level, 2);
    show_result();
    screen().skip_curr_level();  // not requested: nothing
    EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), 2);

    screen().show_rewarded_ads();
    EXPECT_EQ(PlayerPrefs::GetInt(keys::result_skip_level), 1);
    AnalyticsSdk::reset();
    screen().skip_curr_level();
    EXPECT_EQ(PlayerPrefs::GetInt(keys::result_skip_level), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), 3);
    ASSERT_EQ(AnalyticsSdk::events().size(), 1u);
    EXPECT_EQ(AnalyticsSdk::events()[0].name, AnalyticsSdk::kScreenViewEvent);
    EXPECT_EQ(AnalyticsSdk::events()[0].params,
              (std::vector<AnalyticsParameter>{{AnalyticsSdk::kScreenNameParameter, "SkipLevel: 3"}}));
    EXPECT_TRUE(find("Canvas/LoadingPanel")->active_self());
}

}  // namespace
}  // namespace fd::test

namespace fd::test {
namespace {

// What the card says of the level just ended: the stars fill one at a time, each with a
// new burst of the celebration, and "New best!" comes after them; a failure counts the
// steps done.
TEST_F(ResultScreenTest, TheCardFillsTheEarnedStarsOneByOneAndSaysWhatWasLeftUndone) {
    const struct {
        const char* name;
        int32_t failed, stars, new_best;
        const char* name_text;
        const char* time_text;
        const char* undone_text;
    } cases[] = {
        {"two stars, a new best", 0, 2, 1, "Level 4 \xC2\xB7 School run", "2:04 of 5:50", ""},
        {"one star", 0, 1, 0, "Level 4 \xC2\xB7 School run", "2:04 of 5:50", ""},
        {"a failure", 1, 0, 0, "Level 4 \xC2\xB7 School run", "", "3 of 7 steps done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetInt(keys::curr_level, 3);
        PlayerPrefs::SetInt(keys::level_failed, c.failed);
        PlayerPrefs::SetInt(keys::result_time_used, 1234);
        PlayerPrefs::SetInt(keys::result_countdown, 350);
        PlayerPrefs::SetInt(keys::result_stars, c.stars);
        PlayerPrefs::SetInt(keys::result_new_best, c.new_best);
        PlayerPrefs::SetInt(keys::result_steps_done, 3);
        PlayerPrefs::SetInt(keys::result_steps_total, 7);
        show_result();
        auto filled = [&] {
            int n = 0;
            for (const char* s : {"Canvas/Pass/Stars/Star1", "Canvas/Pass/Stars/Star2", "Canvas/Pass/Stars/Star3"})
                n += find(s)->get_component<Icon>()->glyph == theme::Glyph::Star;
            return n;
        };
        EXPECT_EQ(find("Canvas/LevelName")->get_component<Text>()->text, c.name_text);
        EXPECT_EQ(find("Canvas/Pass/Time/Label")->get_component<Text>()->text, c.time_text);
        EXPECT_EQ(find("Canvas/Fail/Undone")->get_component<Text>()->text, c.undone_text);
        EXPECT_EQ(filled(), 0) << "no star before the first interval";
        for (int i = 1; i <= 3; ++i) {
            seconds(0.45);
            EXPECT_EQ(filled(), std::min(i, c.stars)) << "after " << i << " intervals";
            if (i <= c.stars) EXPECT_LT(find("Celebration")->get_component<ParticleSystem>()->elapsed(), 0.1f);
        }
        seconds(0.5);
        EXPECT_EQ(find("Canvas/Pass/NewBest")->active_self(), c.new_best == 1);
        if (c.failed)
            EXPECT_FLOAT_EQ(find("Canvas/Fail/Ring")->get_component<Image>()->fill, 3.0f / 7.0f);
    }
}

}  // namespace
}  // namespace fd::test
