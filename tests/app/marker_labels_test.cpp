// Marker labels: wholly on screen, clear of the HUD and of each other.
#include <gtest/gtest.h>

#include "app/frontend/marker_labels.h"

namespace fd::frontend {
namespace {

// Checks the rectangle place_label picks for a 160 by 30 label, given its pin's top and the
// rectangles already taken: it must keep to the window and overlap nothing taken, and with nothing
// in the way it must stay close to the pin.
constexpr float kW = 1280, kH = 720, kMargin = 6;

// Touching the margin is allowed: a right edge may reach 1274 and a bottom 714.
bool inside(const Rect& r) { return r.x >= kMargin && r.y >= kMargin && r.x + r.w <= kW - kMargin && r.y + r.h <= kH - kMargin; }

TEST(MarkerLabels, ALabelStaysOnScreenAndClearOfWhatIsTaken) {
    // The timer ends at y 60, so a 30-high label above a pin at 70 would start at 40 or higher and
    // cut into it.
    const Rect timer{540, 10, 200, 50}, task_button{980, 10, 110, 60}, pause_button{1110, 10, 120, 60};
    struct Case {
        const char* what;
        float ax, ay;  // the pin's top
        std::vector<Rect> taken;
    } cases[] = {
        {"open sky: above the pin", 640, 400, {}},
        {"under the timer: below or beside it instead", 640, 70, {timer}},
        {"at the left edge: pushed inside", 2, 300, {}},
        {"at the right edge under the buttons", 1275, 75, {task_button, pause_button}},
        {"at the bottom edge", 640, 718, {}},
        {"a second label where the first stands", 640, 400, {{560, 360, 160, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = place_label(c.ax, c.ay, 160, 30, kW, kH, kMargin, c.taken);
        EXPECT_TRUE(inside(r)) << r.x << " " << r.y;
        for (const Rect& t : c.taken) EXPECT_FALSE(overlaps(r, t)) << r.x << " " << r.y;
    }
}

TEST(MarkerLabels, ALabelSitsNextToItsPinWhenItCan) {
    const Rect r = place_label(640, 400, 160, 30, kW, kH, kMargin, {});
    EXPECT_NEAR(r.cx(), 640, 0.01f);
    // The gap between label and pin must be above 0 and below 20.
    EXPECT_LT(r.y + r.h, 400);
    EXPECT_GT(r.y + r.h, 380);
}

}  // namespace
}  // namespace fd::frontend
