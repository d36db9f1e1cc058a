// Every screen as a player meets it offline, with the test ads up: no ad banner covers a
// notice, a button or a text, and no notice lies over a control.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/frontend/ads_view.h"
#include "app/frontend/ui_layout.h"
#include "engine/core/input.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/ui/ui.h"
#include "progress/keys.h"
#include "support/game_fixture.h"

namespace fd::frontend {
namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool under(const GameObject* o, const std::string& root) {
    while (o && o->parent()) o = o->parent();
    return o && o->name() == root;
}

class ScreenLayout : public test::WorldTest {
protected:
    // A later start, offline (no reachability, no answer to the ping), with consent
    // given: the ads of the start-up are loaded and the app-open ad is closed.
    void start_offline() {
        test::use_game_scenes();
        AdSandbox::reset();
        PlayerPrefs::SetInt(keys::privacy_policy, 1);
        PlayerPrefs::SetInt(keys::levels_each_part_unlocked, 4);
        ConsentController::set_situation(ConsentStatus::Obtained);
        auto net = std::make_unique<ScriptedNetwork>();
        net->state = NetworkReachability::NotReachable;
        net->answer_pings = false;
        Application::set_network(std::move(net));
        world().scenes().load(0);
        seconds(3);
        if (AdScreen::full_screen()) AdScreen::choose(AdChoice::Close);
        frames(2);
    }
    void press(const std::string& path) {
        ASSERT_NE(find(path), nullptr) << path;
        ASSERT_TRUE(find(path)->get_component<Button>()->click()) << path;
    }
};

TEST_F(ScreenLayout, OfflineNoticesAndAdBannersLeaveEveryControlAndTextFree) {
    const struct {
        const char* name;
        int scene;
        std::function<void()> prepare;  // before the scene loads
        std::vector<std::string> presses;
        std::vector<std::string> notices;  // must be showing
        std::string modal = "";            // a panel over the screen: only its controls must be free
    } cases[] = {
        {"main menu", 1, [] {}, {}, {"Canvas/NoInternet", "Canvas/InternetCheckPanel"}},
        {"part panel", 1, [] {}, {"Canvas/Parts/Part0"}, {"Canvas/NoInternet", "Canvas/InternetCheckPanel"}},
        {"settings", 1, [] {}, {"Canvas/SettingsButton"}, {"Canvas/SettingsPanel"}, "Canvas/SettingsPanel/"},
        {"level in play", 2, [] { PlayerPrefs::SetInt(keys::curr_level, 0); }, {}, {"UI/Canvas/Controls/NoInternet"}},
        {"pause", 2, [] {}, {"UI/Canvas/Controls/PauseButton"}, {"UI/Canvas/PausePanel"}, "UI/Canvas/PausePanel/"},
        {"settings in pause", 2, [] {}, {"UI/Canvas/Controls/PauseButton", "UI/Canvas/PausePanel/Settings"},
         {"UI/Canvas/SettingsPanel"}, "UI/Canvas/SettingsPanel/"},
        {"result, pass", 3, [] { PlayerPrefs::SetInt(keys::level_failed, 0); }, {}, {"Canvas/NoInternet"}},
        {"result, fail", 3, [] { PlayerPrefs::SetInt(keys::level_failed, 1); }, {}, {"Canvas/NoInternet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_offline();
        c.prepare();
        world().scenes().load(c.scene);
        seconds(6);  // the ping gives up after five
        if (AdScreen::full_screen()) AdScreen::choose(AdChoice::Close);
        Input::tap_screen();  // a level's start cut-scene skipped, as a player may
        frames(2);
        for (const std::string& p : c.presses) press(p);
        frames(2);
        for (const std::string& n : c.notices) EXPECT_TRUE(find(n)->active_in_hierarchy()) << n;

        std::vector<UiItem> items;
        collect_ui(1280, 720, items);
        std::vector<Rect> ads;
        for (const AdScreenBanner& b : AdScreen::banners())
            if (b.visible) ads.push_back(banner_rect(b.size, b.position, 1280, 720));
        for (const UiItem& it : items)
            if (under(it.obj, "Advertising") && it.image) ads.push_back(it.rect);
        ASSERT_FALSE(ads.empty()) << "the screen shows no banner to check against";

        for (size_t i = 0; i < items.size(); ++i) {
            const UiItem& it = items[i];
            if (under(it.obj, "Advertising")) continue;
            bool shows_something = it.button || (it.text && !it.text->text.empty());
            if (!shows_something) continue;
            for (const Rect& ad : ads) EXPECT_FALSE(overlap(it.rect, ad)) << it.obj->path() << " lies under an ad banner";
            if (it.button && it.button->interactable && it.obj->path().rfind(c.modal, 0) == 0) {
                EXPECT_EQ(pointer_target(items, it.rect.cx(), it.rect.cy()), int(i)) << it.obj->path() << " is covered";
            }
        }
    }
}

}  // namespace
}  // namespace fd::frontend
