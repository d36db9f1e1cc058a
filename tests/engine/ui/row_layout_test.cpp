// A row of buttons stays centred whichever of them are shown.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Checks that RowLayout places its active children side by side, centred as a group on the row,
// and closes the gap when one is hidden. One scene serves all the cases.
class RowLayoutTest : public WorldTest {};

TEST_F(RowLayoutTest, ActiveChildrenLineUpCentredWithTheSpacing) {
    load(R"(
objects:
  - name: Row
    components: [{ type: RectTransform, size: [1000, 100] }, { type: RowLayout, spacing: 20 }]
    children:
      - { name: A, components: [{ type: RectTransform, size: [200, 90] }] }
      - { name: B, components: [{ type: RectTransform, size: [100, 90] }] }
      - { name: C, components: [{ type: RectTransform, size: [200, 90] }] }
      - { name: Plain }
)");
    // Each x is a child's centre measured from the row's centre. With A hidden the width is 100 +
    // 20 + 200 = 320, so the row starts at -160, B sits at -110 and C at 60. Plain has no
    // RectTransform and takes up no space.
    const struct {
        const char* hidden;  // "" = all shown
        std::vector<std::pair<const char*, float>> x;
    } cases[] = {
        {"", {{"A", -170}, {"B", 0}, {"C", 170}}},  // 540 wide in all
        {"A", {{"B", -110}, {"C", 60}}},
        {"B", {{"A", -110}, {"C", 110}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hidden);
        // Sets all three each time, so the child hidden by the previous case comes back.
        for (const char* n : {"A", "B", "C"}) find(std::string("Row/") + n)->set_active(std::string(n) != c.hidden);
        frames(1);
        for (auto [name, x] : c.x)
            EXPECT_FLOAT_EQ(find(std::string("Row/") + name)->get_component<RectTransform>()->position.x, x) << name;
    }
}

}  // namespace
}  // namespace fd::test
