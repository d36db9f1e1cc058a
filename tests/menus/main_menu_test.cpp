// Main menu: a level picked with no ads facade running (the menu started without the
// start-up scene) is still written and reported; the ad request only says it was dropped.
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_facade.h"
#include "menus/main_menu.h"
#include "engine/core/log.h"
#include "support/game_fixture.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

class MainMenuTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/mainMenu.yaml", 1, errors));
        frames(1);
        ASSERT_TRUE(MainMenu::instance().get());
        ASSERT_FALSE(AdsFacade::instance().get());
    }
};

TEST_F(MainMenuTest, WithoutTheAdsFacadeAPickedLevelIsKeptAndTheAdIsDropped) {
    const uint64_t mark = Log::capture_count();
    MainMenu::instance()->activate_level(3);
    MainMenu::instance()->show_ads("levelStart");
    EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), 3);
    int dropped = 0;
    for (const std::string& line : Log::lines_since(mark))
        if (line.find("CallInterstitialAd ignored: no AdsManager_Quillfen is running") != std::string::npos) ++dropped;
    EXPECT_EQ(dropped, 2);
}

}  // namespace
}  // namespace fd::test
