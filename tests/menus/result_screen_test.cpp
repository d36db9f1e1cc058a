// Result screen: the sound and effect of each outcome branch, "next" from the last levels,
// and the rewarded skip's report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_facade.h"
#include "menus/result_screen.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/core/assets.h"
#include "engine/audio/audio.h"
#include "engine/render/particles.h"
#include "support/fixture.h"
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
        AdsFacade::instance = ads->add_component<AdsFacade>();
    }
    void show_result() {
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/result.yaml", 3, errors));
        frames(1);
    }
    ResultScreen& screen() { return *ResultScreen::instance; }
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
        {"game completed", 1, 1, {}, false, {"Random", "Replay", "Home", "Skip"}},  // neither panel, effect nor sound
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
    }
}

TEST_F(ResultScreenTest, NextFromTheLastLevelsOnlyDrawsALevel) {
    for (int32_t level : {14, 15}) {
        SCOPED_TRACE(level);
        PlayerPrefs::SetInt(keys::is_game_completed, 1);
        PlayerPrefs::SetInt(keys::curr_level, level);
        show_result();
        screen().goto_next_level();
        const int32_t drawn = PlayerPrefs::GetInt(keys::curr_level);
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, 13);
        EXPECT_FALSE(find("Canvas/LoadingPanel")->active_self());
        seconds(2);
        EXPECT_EQ(world().scenes().active_build_index(), 3);
    }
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
