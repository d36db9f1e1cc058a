// The gameplay HUD as laid out in the window: its pieces apart from each other and from
// the navigation arrow, the walking controls put away while driving, and the on-screen
// stick walking the character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frontend/ui_layout.h"
#include "app/frontend/ui_view.h"
#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "engine/ui/ui.h"
#include "level/level_fixture.h"

namespace fd::frontend {
namespace {

class FrontendHud : public test::LevelTest {
protected:
    // The shown pieces of one canvas of the HUD: what draws or takes a press, by path.
    struct Piece {
        std::string path;
        Rect rect;
    };
    std::vector<Piece> pieces(const std::string& canvas) {
        std::vector<UiItem> items;
        collect_ui(1280, 720, items);
        std::vector<Piece> out;
        for (const UiItem& it : items) {
            std::string path = it.obj->path();
            if (path.rfind(canvas + "/", 0) != 0 || it.alpha < 0.01f) continue;
            bool shows = (it.text && !it.text->text.empty() && it.text->text != " ") || it.button || it.slider ||
                         it.stick || it.control;
            if (shows) out.push_back({path, it.rect});
        }
        return out;
    }
    static bool overlap(const Rect& a, const Rect& b) {
        float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
        float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w > 0.5f && h > 0.5f;
    }
    static bool within(const std::string& inner, const std::string& outer) {
        return inner.size() > outer.size() && inner.rfind(outer + "/", 0) == 0;
    }
    // Every pair apart (but for a badge on its own button), and each apart from the
    // navigation arrow with its distance label.
    static void expect_apart(const std::vector<Piece>& shown, const char* when) {
        const Rect arrow{640 - 110, 170 - 30, 220, 90};
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_FALSE(overlap(shown[i].rect, arrow)) << when << ": " << shown[i].path << " under the arrow";
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (!within(shown[i].path, shown[j].path) && !within(shown[j].path, shown[i].path))
                    EXPECT_FALSE(overlap(shown[i].rect, shown[j].rect))
                    << when << ": " << shown[i].path << " and " << shown[j].path;
        }
    }
    bool shown(const std::string& path) {
        GameObject* o = find(path);
        return o && o->active_in_hierarchy();
    }
};

TEST_F(FrontendHud, WalkingAndDrivingHudPiecesNeverOverlap) {
    start_level(3);
    seconds(5);
    ASSERT_TRUE(shown("UI/Canvas/Controls"));
    // The task text as long as a level's longest, as the mission bar shows it.
    find("UI/Canvas/Controls/TaskBar/Message")->get_component<Text>()->text = "Drive to the school's drop-off bay";
    auto walking = pieces("UI/Canvas/Controls");
    EXPECT_GE(walking.size(), 6u);
    expect_apart(walking, "walking");
    for (const char* p : {"UI/Canvas/Controls/MoveStick", "UI/Canvas/Controls/SprintButton"})
        EXPECT_TRUE(std::any_of(walking.begin(), walking.end(), [&](const Piece& x) { return x.path == p; })) << p;


    // In the car: the walking controls go, the pedals come, and nothing overlaps.
    gm().car.enable_car_controls(GameObjectRef(find("Family/Father")));
    seconds(1);
    for (const char* p : {"UI/Canvas/Controls/MoveStick", "UI/Canvas/Controls/SprintButton",
                          "UI/Canvas/Controls/ActionButton"})
        EXPECT_FALSE(shown(p)) << p << " while driving";
    EXPECT_TRUE(shown("UI/RccCanvas/GasPedal"));
    auto driving = pieces("UI/Canvas/Controls");
    // The driving canvas repeats the timer, the task bar and the network line in the
    // same places, with the same words: those are one piece.
    for (const Piece& x : pieces("UI/RccCanvas"))
        if (x.path.find("TimerText") == std::string::npos && x.path.find("TaskBar") == std::string::npos &&
            x.path.find("NoInternet") == std::string::npos)
            driving.push_back(x);
    expect_apart(driving, "driving");

    // Out of the car: the walking controls are back.
    gm().car.disable_car_controls(GameObjectRef(find("Family/Father")));
    seconds(1);
    for (const char* p : {"UI/Canvas/Controls/MoveStick", "UI/Canvas/Controls/SprintButton",
                          "UI/Canvas/Controls/ActionButton"})
        EXPECT_TRUE(shown(p)) << p << " on foot again";
}

TEST_F(FrontendHud, TheStickWalksTheCharacterTheWayItIsPushed) {
    struct Case {
        float dx, dy;  // pointer from the stick's centre, in radii (screen y down)
        float walk_x, walk_y;
    } cases[] = {
        {0, 0, 0, 0},          // the centre stands still
        {0.1f, 0, 0, 0},       // and so does the dead zone
        {0, -1, 0, 1},         // up the screen walks forward
        {1, 0, 1, 0},          // right
        {-3, 0, -1, 0},        // past the rim: full speed, no more
        {0.575f, 0, 0.5f, 0},  // half-way between the dead zone and the rim
    };
    const Rect r{100, 400, 200, 200};
    for (const Case& c : cases) {
        Vec2 w = stick_walk(r, 0.15f, r.cx() + c.dx * 100, r.cy() + c.dy * 100);
        EXPECT_NEAR(w.x, c.walk_x, 1e-4f) << c.dx << "," << c.dy;
        EXPECT_NEAR(w.y, c.walk_y, 1e-4f) << c.dx << "," << c.dy;
    }

    // Pressed and dragged in the gameplay HUD, it holds its walk until let go.
    start_level(0);
    Input::tap_screen();  // the start cut-scene skipped
    seconds(1);
    UiView view;
    view.layout(1280, 720);
    std::vector<UiItem> items;
    collect_ui(1280, 720, items);
    auto it = std::find_if(items.begin(), items.end(),
                           [](const UiItem& i) { return i.obj->path() == "UI/Canvas/Controls/MoveStick"; });
    ASSERT_NE(it, items.end());
    Rect s = it->rect;
    Vec2 walk;
    EXPECT_FALSE(view.stick_walk(walk));
    EXPECT_TRUE(view.press(s.cx(), s.cy()));
    view.drag(s.cx(), s.y - 50);  // dragged above the pad
    ASSERT_TRUE(view.stick_walk(walk));
    EXPECT_NEAR(walk.x, 0, 1e-4f);
    EXPECT_NEAR(walk.y, 1, 1e-4f);
    view.release(s.cx(), s.y - 50);
    EXPECT_FALSE(view.stick_walk(walk));
}

}  // namespace
}  // namespace fd::frontend
