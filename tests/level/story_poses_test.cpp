// Where each level's story puts the members nobody plays, once the level is in play: who is
// seen, where, and in which pose; never the played member twice, never a figure in the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/actors/character.h"
#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "level/level_fixture.h"
#include "tasks/hands.h"

namespace fd::test {
namespace {

class StoryPosesTest : public LevelTest {
protected:
    // Every family figure in view below `root` (a figure carries Hands), by path: its clip.
    void collect(GameObject& root, std::map<std::string, std::string>& out) {
        if (!root.active_in_hierarchy()) return;
        if (root.get_component<Hands>()) {
            out[root.path()] = root.get_component<Animator>()->current_clip();
            return;
        }
        for (ObjectId id : root.children())
            if (GameObject* child = world().object(id)) collect(*child, out);
    }
};

TEST_F(StoryPosesTest, TheMembersNotPlayedAreWhereTheLevelsStoryPutsThem) {
    using Seen = std::map<std::string, std::string>;
    struct Case {
        int32_t level;
        Seen seen;  // under the level's props ("Props/..."), or in the car ("/Car/...")
    } cases[] = {
        {0, {{"Props/Father", "sleep"}, {"Props/Daughter", "sleep"}}},    // dawn: still asleep
        {1, {{"Props/Mother", "sit"}, {"Props/Daughter", "sleep"}}},      // at the table; in bed
        {2, {{"Props/Mother", "sit"}, {"Props/Father", "sit"}}},          // at the breakfast table
        {3, {{"/Car/PassengerSeat/Daughter", "sit"}}},                    // waiting in the car
        {4, {{"Props/Father", "sit"}, {"Props/Daughter", "sit"}}},        // sofa; the table
        {5, {}},                                                          // school and work
        {6, {{"Props/Mother", "use"}}},                                   // at the stove
        {7, {}},
        {8, {{"Props/Daughter", "sit"}}},                                 // at her desk
        {9, {{"Props/Mother", "sit"}, {"Props/Daughter", "sit"}}},        // on the sofa, waiting
        {10, {{"Props/Father", "use"}, {"Props/Mother", "idle"}}},        // the car; the porch
        {11, {{"Props/Father", "sit"}, {"Props/Daughter", "sit"}}},       // sofa; her desk
        {12, {{"Props/Mother", "sit"}, {"Props/Father", "sit"}}},         // on the sofa
        {13, {{"Props/Daughter", "sit_up"}, {"Props/Mother", "sleep"}}},  // awake in bed; asleep
        {14, {{"Props/Father", "sleep"}, {"Props/Daughter", "sleep"}}},
        {15, {{"Props/Mother", "sleep"}, {"Props/Father", "sleep"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        start_level(c.level);
        gm().cutscene_player->skip();  // as the level is played: after its start cut-scene
        seconds(0.5);
        const std::string props = "Triggers/" + level_name(c.level) + "/";
        Seen expected;
        for (const auto& [where, pose] : c.seen)
            expected[where[0] == '/' ? where.substr(1) : props + where] = pose;
        Seen seen;
        collect(*find("Triggers"), seen);
        collect(*find("Car"), seen);
        EXPECT_EQ(seen, expected);

        const std::string played = gm().players_arr.at(gm().catalogue.players_mapping.at(c.level))->name();
        for (const auto& [path, pose] : seen) {
            SCOPED_TRACE(path);
            GameObject& figure = *find(path);
            EXPECT_NE(figure.name(), played) << "the played member is not seen twice";
            // Posed, not played: no input or movement of its own. One who stands is solid
            // (nobody walks through her); one who sits or lies is not, the seat or bed is.
            EXPECT_FALSE(figure.get_component<ThirdPersonInput>()->enabled());
            EXPECT_FALSE(figure.get_component<CharacterMovement>()->enabled());
            const bool standing = pose == "idle" || pose == "use";
            EXPECT_EQ(figure.get_component<BoxCollider>()->enabled(), standing);
            if (standing) {
                const Vec3 chest = figure.transform().position() + Vec3{0, 1.2f, 0};
                EXPECT_TRUE(Physics::blocked({chest - Vec3{0.05f, 0.05f, 0.05f}, chest + Vec3{0.05f, 0.05f, 0.05f}}, nullptr));
            }
        }
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fd::test
