// Every screen as a player meets it offline, with the test ads up, at the window sizes
// players have (a laptop, a desktop, an old 4:3 screen, a phone on its side): no ad banner
// covers a notice, a button or a text, no notice lies over a control, nothing overlaps,
// runs out of its box, leaves the window or sits off-centre.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/frontend/ads_view.h"
#include "app/frontend/marker_labels.h"
#include "app/frontend/ui_layout.h"
#include "app/frontend/ui_view.h"
#include "engine/core/input.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/ui/ui.h"
#include "progress/game_settings.h"
#include "progress/keys.h"
#include "support/game_fixture.h"
#include "support/measuring_view.h"

namespace fd::frontend {
namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Rect& a, float w, float h) {
    return a.x >= -0.5f && a.y >= -0.5f && a.x + a.w <= w + 0.5f && a.y + a.h <= h + 0.5f;
}

bool ancestor_of(const GameObject* a, const GameObject* b) {
    for (const GameObject* o = b ? b->parent() : nullptr; o; o = o->parent())
        if (o == a) return true;
    return false;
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

using test::MeasuringView;

struct WindowSize {
    int w, h;
};
// A laptop, a small window, a desktop, an old 4:3 screen, a phone on its side, a phone
// held upright.
constexpr WindowSize kSizes[] = {{1280, 720}, {960, 540}, {1920, 1080}, {1024, 768}, {800, 600}, {2340, 1080}, {720, 1280}};

TEST_F(ScreenLayout, EveryScreenFitsEveryWindowWithTheTestAdsUp) {
    MeasuringView measuring;
    UiView& view = measuring.view;
    const struct {
        const char* name;
        int scene;
        std::function<void()> prepare;  // before the scene loads
        std::vector<std::string> presses;
        std::vector<std::string> notices;  // must be showing
        std::string modal = "";            // a screen over the screen: only its own items count
        std::vector<std::string> centred = {};  // centred across the window
        bool first_start = false;               // the privacy gate of a new installation: no ads yet
        std::function<void()> after = {};       // once the presses are done
    } cases[] = {
        {"privacy gate", 0, [] {}, {}, {"Canvas/PolicyPanel"}, "", {"Canvas/PolicyPanel", "Canvas/Title"}, true},
        {"privacy policy at the gate", 0, [] {}, {"Canvas/PolicyPanel/ReadPolicy"}, {"Canvas/PolicyReader"},
         "Canvas/PolicyReader/", {"Canvas/PolicyReader/Sheet"}, true},
        {"main menu", 1, [] {}, {}, {"Canvas/NoInternet", "Canvas/InternetCheckPanel"}, "", {"Canvas/Parts", "Canvas/Title"}},
        {"part panel", 1, [] {}, {"Canvas/Parts/Part0"}, {"Canvas/NoInternet", "Canvas/InternetCheckPanel"}, "",
         {"Canvas/Part0Panel", "Canvas/Part0Panel/Levels"}},
        {"settings", 1, [] {}, {"Canvas/SettingsButton"}, {"Canvas/SettingsPanel"}, "Canvas/SettingsPanel/",
         {"Canvas/SettingsPanel/Sheet"}},
        {"privacy policy", 1, [] {}, {"Canvas/MoreOn", "Canvas/SmallPanel/Privacy"}, {"Canvas/PolicyReader"},
         "Canvas/PolicyReader/", {"Canvas/PolicyReader/Sheet"}},
        {"level in play", 2, [] { PlayerPrefs::SetInt(keys::curr_level, 0); }, {}, {"UI/Canvas/Controls/NoInternet"}},
        // The task panel at a level's start, the gathering list and any prompt unseen under it.
        {"task panel over a gathering list", 2, [] { PlayerPrefs::SetInt(keys::curr_level, 8); }, {},
         {"UI/Canvas/MainTaskPanel/Body"}},
        // The longest gathering list (level 8's seven things) and the widest (level 11's).
        {"gathering list", 2, [] { PlayerPrefs::SetInt(keys::curr_level, 8); }, {"UI/Canvas/MainTaskPanel/Close"},
         {"UI/Canvas/TaskPrompt/List"}},
        {"gathering list, long lines", 2, [] { PlayerPrefs::SetInt(keys::curr_level, 11); }, {"UI/Canvas/MainTaskPanel/Close"},
         {"UI/Canvas/TaskPrompt/List"}, "", {}, false, [this] { find("Triggers/Level_11/Trigger_3")->set_active(true); }},
        {"pause", 2, [] {}, {"UI/Canvas/Controls/PauseButton"}, {"UI/Canvas/PausePanel"}, "UI/Canvas/PausePanel/"},
        {"settings in pause", 2, [] {}, {"UI/Canvas/Controls/PauseButton", "UI/Canvas/PausePanel/Settings"},
         {"UI/Canvas/SettingsPanel"}, "UI/Canvas/SettingsPanel/"},
        {"result, pass", 3,
         [] {
             PlayerPrefs::SetInt(keys::level_failed, 0);
             PlayerPrefs::SetInt(keys::curr_level, 6);  // the longest short name
             PlayerPrefs::SetInt(keys::result_time_used, 6000);
             PlayerPrefs::SetInt(keys::result_countdown, 700);
             PlayerPrefs::SetInt(keys::result_stars, 3);
             PlayerPrefs::SetInt(keys::result_new_best, 1);
         },
         {}, {"Canvas/NoInternet", "Canvas/Pass/NewBest"}, "", {"Canvas/Card", "Canvas/Buttons", "Canvas/Pass/Stars"}},
        {"result, fail", 3,
         [] {
             PlayerPrefs::SetInt(keys::level_failed, 1);
             PlayerPrefs::SetInt(keys::result_steps_done, 3);
             PlayerPrefs::SetInt(keys::result_steps_total, 7);
         },
         {}, {"Canvas/NoInternet"}, "", {"Canvas/Card", "Canvas/Buttons"}},
        // Last, as it changes the settings: every switch on its longest words.
        {"settings, longest labels", 1,
         [] {
             GameSettings& s = GameSettings::current();
             s.set_invert_look(true);
             s.set_fullscreen(true);
             s.set_large_captions(true);
             s.set_quality(GameSettings::kMedium);
         },
         {"Canvas/SettingsButton"}, {"Canvas/SettingsPanel"}, "Canvas/SettingsPanel/", {"Canvas/SettingsPanel/Sheet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        if (c.first_start) {
            test::use_game_scenes();
            AdSandbox::reset();
            PlayerPrefs::SetInt(keys::privacy_policy, 0);
        } else {
            start_offline();
        }
        c.prepare();
        world().scenes().load(c.scene);
        // The ping gives up after five seconds and the stars fill, both in game time, which
        // stands still while a full-screen test ad is up.
        seconds(12);
        if (AdScreen::full_screen()) AdScreen::choose(AdChoice::Close);
        Input::tap_screen();  // a level's start cut-scene skipped, as a player may
        frames(2);
        for (const std::string& p : c.presses) press(p);
        if (c.after) c.after();
        frames(2);
        for (const std::string& n : c.notices) EXPECT_TRUE(find(n)->active_in_hierarchy()) << n;

        for (const WindowSize& size : kSizes) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
            const float W = float(size.w), H = float(size.h);
            view.layout(size.w, size.h);
            const std::vector<UiItem>& items = view.items();
            std::vector<Rect> ads;
            for (const AdScreenBanner& b : AdScreen::banners()) {
                if (!b.visible) continue;
                Rect r = banner_rect(b.size, b.position, W, H);
                ads.push_back(r);
                // The test banner's own words stay inside it.
                BannerLabel label = banner_label(b, r, size.w, size.h, ImGui::GetIO().Fonts->Fonts.back());
                for (int l = 0; l < label.count; ++l)
                    EXPECT_LE(ImGui::GetIO().Fonts->Fonts.back()->CalcTextSizeA(label.size, FLT_MAX, 0, label.lines[l].c_str()).x,
                              r.w)
                        << "test banner " << b.size.width << "x" << b.size.height << ": " << label.lines[l];
                EXPECT_LE(label.top + label.size * (1.15f * float(label.count) - 0.15f), r.y + r.h + 0.5f);
            }
            for (const UiItem& it : items)
                if (under(it.obj, "Advertising") && it.image) ads.push_back(it.rect);
            if (c.first_start) EXPECT_TRUE(ads.empty()) << "no ad before the policy is accepted";
            else ASSERT_FALSE(ads.empty()) << "the screen shows no banner to check against";

            std::vector<size_t> shown;
            for (size_t i = 0; i < items.size(); ++i) {
                const UiItem& it = items[i];
                if (under(it.obj, "Advertising") || it.alpha < 0.01f) continue;
                bool shows = it.button || (it.text && !it.text->text.empty()) ||
                             (it.icon && it.icon->glyph != theme::Glyph::None);
                if (!shows) continue;
                for (const Rect& ad : ads) EXPECT_FALSE(overlap(it.rect, ad)) << it.obj->path() << " lies under an ad banner";
                if (it.obj->path().rfind(c.modal, 0) != 0) continue;
                shown.push_back(i);
                if (it.button && it.button->interactable)
                    EXPECT_EQ(pointer_target(items, it.rect.cx(), it.rect.cy()), int(i)) << it.obj->path() << " is covered";
                EXPECT_TRUE(inside(it.rect, W, H)) << it.obj->path() << " is cut off by the window's edge";
                EXPECT_TRUE(view.text_fits(it)) << it.obj->path() << ": \"" << it.text->text << "\" runs out of its box";
            }
            // A notice that must show is drawn, not faded out under something else.
            for (const std::string& n : c.notices)
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](size_t i) {
                    const GameObject* notice = find(n);
                    return items[i].obj == notice || ancestor_of(notice, items[i].obj);
                }))
                    << n << " is not drawn";
            for (size_t a = 0; a < shown.size(); ++a)
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    const UiItem &x = items[shown[a]], &y = items[shown[b]];
                    if (ancestor_of(x.obj, y.obj) || ancestor_of(y.obj, x.obj)) continue;
                    EXPECT_FALSE(overlap(x.rect, y.rect)) << x.obj->path() << " overlaps " << y.obj->path();
                }
            for (const std::string& path : c.centred) {
                const GameObject* o = find(path);
                auto at = std::find_if(items.begin(), items.end(), [&](const UiItem& it) { return it.obj == o; });
                ASSERT_NE(at, items.end()) << path << " is not on screen";
                EXPECT_NEAR(at->rect.cx(), W / 2, 1.0f) << path << " is off-centre";
            }
        }
    }
}

// The goal's pin or arrow, its label and the other goals' pips over the play screen of a
// level with a gathering list (the most HUD there is on foot), at every window size: for
// pins all over the screen, each with pips round it, nothing touches the HUD, another
// marker or the window's edge.
TEST_F(ScreenLayout, MarkersKeepClearOfTheHudEachOtherAndTheEdgeAtEveryWindowSize) {
    MeasuringView measuring;
    UiView& view = measuring.view;
    start_offline();
    PlayerPrefs::SetInt(keys::curr_level, 8);
    world().scenes().load(2);
    seconds(12);
    if (AdScreen::full_screen()) AdScreen::choose(AdChoice::Close);
    Input::tap_screen();
    frames(2);
    press("UI/Canvas/MainTaskPanel/Close");
    frames(2);
    ASSERT_TRUE(find("UI/Canvas/TaskPrompt/List")->active_in_hierarchy());
    ImFont* font = ImGui::GetIO().Fonts->Fonts.back();
    std::vector<Rect> hud, taken;
    std::vector<MarkerSpot> spots;
    MarkerLayout at;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const float W = float(size.w), H = float(size.h), s = std::min(W / 1280, H / 720);
        view.layout(size.w, size.h);
        hud_rects(view.items(), W, H, hud);
        ASSERT_GT(hud.size(), 5u);
        // The widest label a level gives: the goal's name and its distance.
        const ImVec2 text = font->CalcTextSizeA(22 * s, FLT_MAX, 0, "Washing machine  188 m");
        const float label_w = text.x + 8 * s, label_h = text.y + 4 * s, margin = 6 * s;
        // Where the view draws pins and pips: on screen, off its very edge.
        const float x0 = 40 * s, x1 = W - 40 * s, y0 = 60 * s, y1 = H - 40 * s;
        int placed = 0;
        for (bool pin : {true, false})
            for (int gy = 0; gy <= 12; ++gy)
                for (int gx = 0; gx <= 12; ++gx) {
                    const float x = x0 + (x1 - x0) * float(gx) / 12, y = y0 + (y1 - y0) * float(gy) / 12;
                    spots.clear();
                    spots.push_back({pin, x, y, 30});
                    // Other goals beside it, above and below it, and one on its very point.
                    for (Vec2 d : {Vec2{50, 0}, Vec2{-50, 0}, Vec2{0, 40}, Vec2{0, -60}, Vec2{8, 4}, Vec2{120, 90}})
                        spots.push_back({true, std::clamp(x + d.x * s, x0, x1), std::clamp(y + d.y * s, y0, y1), 0});
                    lay_out_markers(spots, 0, label_w, label_h, W, H, s, hud, taken, at);
                    SCOPED_TRACE(std::string(pin ? "pin" : "arrow") + " at " + std::to_string(int(x)) + "," +
                                 std::to_string(int(y)));
                    ASSERT_EQ(at.pin, pin);
                    const Rect& l = at.label;
                    ASSERT_TRUE(l.x >= margin - 0.5f && l.y >= margin - 0.5f && l.x + l.w <= W - margin + 0.5f &&
                                l.y + l.h <= H - margin + 0.5f)
                        << "the label leaves the screen: " << l.x << "," << l.y;
                    ASSERT_FALSE(overlap(l, at.sign)) << "the label covers its own pin or arrow";
                    for (const Rect& h : hud) ASSERT_FALSE(overlap(l, h)) << "the label covers the HUD at " << h.x << "," << h.y;
                    if (!pin)
                        for (const Rect& h : hud) ASSERT_FALSE(overlap(at.sign, h)) << "the arrow covers the HUD at " << h.x << "," << h.y;
                    std::vector<Rect> pips;
                    for (const Vec2& p : at.pips) {
                        const float r = at.pip_radius + 1.5f * s;
                        const Rect pr{p.x - r, p.y - r, 2 * r, 2 * r};
                        ASSERT_TRUE(inside(pr, W, H));
                        ASSERT_FALSE(overlap(pr, l)) << "a pip under the label";
                        ASSERT_FALSE(overlap(pr, at.sign)) << "a pip under the goal's pin or arrow";
                        for (const Rect& h : hud) ASSERT_FALSE(overlap(pr, h)) << "a pip on the HUD";
                        for (const Rect& q : pips) ASSERT_FALSE(overlap(pr, q)) << "two pips on one another";
                        pips.push_back(pr);
                    }
                    placed += int(at.pips.size());
                }
        EXPECT_GT(placed, 13 * 13) << "pips are shown where there is room for them";
    }
}

}  // namespace
}  // namespace fd::frontend
