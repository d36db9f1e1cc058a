// The family's and the car's prefabs as the game ships them: sizes, every pose of the
// family's sets on every member, the car's wheels, and the played member's limbs
// following the player's pace in a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <functional>

#include "engine/actors/car_wheels.h"
#include "engine/animation/animator.h"
#include "engine/core/input.h"
#include "engine/render/mesh.h"
#include "level/level_fixture.h"
#include "support/game_fixture.h"
#include "tasks/hands.h"

namespace fd::test {
namespace {

class FamilyTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(std::string(FD_TEST_DIR) + "/fixtures/scenes/family_and_car.yaml", -1, errors))
            << (errors.empty() ? "" : errors[0]);
        frames(1);
    }
    // The world box around every mesh drawn at or below `obj`.
    static void grow(GameObject& obj, Bounds& b) {
        auto* f = obj.get_component<MeshFilter>();
        if (obj.active_self() && f && f->shared_mesh()) {
            const Bounds& m = f->shared_mesh()->bounds();
            Mat4 to_world = obj.transform().local_to_world();
            for (int i = 0; i < 8; ++i) {
                Vec3 p = to_world.transform_point({i & 1 ? m.max.x : m.min.x, i & 2 ? m.max.y : m.min.y, i & 4 ? m.max.z : m.min.z});
                b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
            }
        }
        for (ObjectId c : obj.children())
            if (GameObject* o = world().object(c); o && o->active_self()) grow(*o, b);
    }
    Bounds box(const std::string& path) {
        Bounds b{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
        grow(*find(path), b);
        return b;
    }
    float height(const std::string& path) { return box(path).max.y - box(path).min.y; }
};

TEST_F(FamilyTest, MembersStandAtTheirHeightsOnTheGround) {
    struct Case {
        const char* member;
        float height;
    } cases[] = {{"Father", 1.80f}, {"Mother", 1.68f}, {"Daughter", 1.20f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_NEAR(box(c.member).max.y, c.height, 0.02f);
        EXPECT_NEAR(box(c.member).min.y, 0, 0.02f) << "feet on the ground";
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{}) << "the prefabs load and their rigs fit their sets";
}

TEST_F(FamilyTest, EveryPoseOfTheFamilySetsPlaysOnEveryMember) {
    struct Case {
        const char* pose;
        float low, high;   // the figure's top, as shares of its standing height
        float hips = -1;   // the hips' height above the floor, when the pose fixes it
        float top_m = 9;   // and at most this high, metres
    } cases[] = {
        {"walk", 0.97f, 1.02f}, {"run", 0.9f, 1.02f}, {"use", 0.9f, 1.02f},  {"wave", 1.0f, 1.35f},
        {"sit", 0.6f, 0.98f, 0.52f},                   // on a 0.45 m seat, whoever sits
        {"drive", 0.6f, 0.98f, 0.52f},                 // on the car's seat, hands on the wheel
        {"sit_up", 0.6f, 1.05f, 0.58f},                // sitting up in a 0.5 m bed
        {"sleep", 0, 1, -1, 0.9f},                     // lying on a 0.5 m bed
    };
    std::string error;
    auto carry = Assets::load<AnimationSet>("animations/family_carry.yaml", error);
    ASSERT_TRUE(carry) << error;
    for (const char* member : {"Father", "Mother", "Daughter"}) {
        const float standing = height(member);
        auto& animator = *find(member)->get_component<Animator>();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(member) + " " + c.pose);
            animator.set_pose(c.pose);
            seconds(0.5);
            EXPECT_EQ(animator.current_clip(), c.pose);
            float top = box(member).max.y;
            EXPECT_GE(top, standing * c.low);
            EXPECT_LE(top, std::min(standing * c.high, c.top_m));
            if (c.hips >= 0) {
                EXPECT_NEAR(find(std::string(member) + "/Model/Hips")->transform().position().y, c.hips, 0.01f);
            }
        }
        // Carrying: both hands close round the anchor a taken thing sits at.
        animator.clear_pose();
        auto walk = animator.controller;
        animator.set_controller(carry);
        seconds(0.5);
        const std::string spine = std::string(member) + "/Model/Hips/Spine";
        Vec3 anchor = find(spine + "/HandsAnchor")->transform().position();
        for (const char* hand : {"/ShoulderL/ElbowL/Hand", "/ShoulderR/ElbowR/Hand"})
            EXPECT_LT((find(spine + hand)->transform().position() - anchor).length(), standing * 0.15f) << member << hand;
        animator.set_pose("use");  // working with the thing in hand
        seconds(0.5);
        EXPECT_EQ(animator.current_clip(), "use") << member;
        animator.clear_pose();
        animator.set_controller(walk);
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// Every part of every member stays on its joint whatever clip or pose plays: skirts at the
// hips, shoes at the feet, hands at the wrists, hair on the head and never in front of the
// face (a clip that moved a part itself, or a part hung from the wrong joint, shows here).
TEST_F(FamilyTest, EveryPartStaysOnItsJointInEveryClipAndPose) {
    struct Part {
        const char* what;
        const char* part;   // below the member
        const char* joint;  // the joint it hangs from
        float reach;        // at most this far from it, metres
        bool skirted_only = false;
    } parts[] = {
        {"the skirt", "Model/Hips/Skirt", "Model/Hips", 0.05f, true},
        {"the skirt's left leg", "Model/Hips/HipL/SkirtL", "Model/Hips/HipL", 0.2f, true},
        {"the skirt's right leg", "Model/Hips/HipR/SkirtR", "Model/Hips/HipR", 0.2f, true},
        {"the left shoe", "Model/Hips/HipL/KneeL/Foot", "Model/Hips/HipL/KneeL", 0.46f},
        {"the right shoe", "Model/Hips/HipR/KneeR/Foot", "Model/Hips/HipR/KneeR", 0.46f},
        {"the left hand", "Model/Hips/Spine/ShoulderL/ElbowL/Hand", "Model/Hips/Spine/ShoulderL/ElbowL", 0.33f},
        {"the right hand", "Model/Hips/Spine/ShoulderR/ElbowR/Hand", "Model/Hips/Spine/ShoulderR/ElbowR", 0.33f},
        {"the hair", "Model/Hips/Spine/Head/Hair", "Model/Hips/Spine/Head", 0.2f},
    };
    const std::string head = "Model/Hips/Spine/Head";
    const char* hair_parts[] = {"Hair", "HairLong", "HairBack", "PigtailL", "PigtailR", "Fringe"};
    std::string error;
    std::vector<std::shared_ptr<AnimationSet>> sets;
    for (const char* file : {"animations/family_walk.yaml", "animations/family_carry.yaml"}) {
        sets.push_back(Assets::load<AnimationSet>(file, error));
        ASSERT_TRUE(sets.back()) << error;
    }
    for (const char* member : {"Father", "Mother", "Daughter"}) {
        const std::string m = std::string(member) + "/";
        const bool skirted = std::string(member) != "Father";
        auto& animator = *find(member)->get_component<Animator>();
        auto walk = animator.controller;
        // Each part's distance from its joint as the prefab hangs it, standing.
        std::vector<float> rest;
        for (const Part& p : parts) {
            if (p.skirted_only && !skirted) {
                rest.push_back(0);
                continue;
            }
            float d = (find(m + p.part)->transform().position() - find(m + p.joint)->transform().position()).length();
            EXPECT_LE(d, p.reach) << member << ": " << p.what << " hangs from " << p.joint;
            rest.push_back(d);
        }
        // The face's front (the eyes' surface) and the band from the mouth to over the eyes.
        const Vec3 eye = find(m + head + "/EyeR")->transform().local_position;
        const float mouth_y = find(m + head + "/Mouth")->transform().local_position.y;
        for (const auto& set : sets) {
            animator.clear_pose();  // the last set's last pose may not be in this one
            animator.set_controller(set);
            for (const AnimationClip& clip : set->clips) {
                animator.set_pose(clip.name);
                seconds(0.3f);  // past the blend
                for (int sample = 0; sample < 4; ++sample, seconds(0.17f)) {
                    SCOPED_TRACE(std::string(member) + " " + clip.name + " sample " + std::to_string(sample));
                    ASSERT_EQ(animator.current_clip(), clip.name);
                    for (size_t i = 0; i < std::size(parts); ++i) {
                        const Part& p = parts[i];
                        if (p.skirted_only && !skirted) continue;
                        float d = (find(m + p.part)->transform().position() - find(m + p.joint)->transform().position()).length();
                        EXPECT_NEAR(d, rest[i], 0.01f) << p.what;
                    }
                    const Mat4 to_head = find(m + head)->transform().world_to_local();
                    for (const char* name : hair_parts) {
                        GameObject* hair = nullptr;
                        for (ObjectId id : find(m + head)->children())
                            if (GameObject* o = world().object(id); o && o->name() == name) hair = o;
                        if (!hair) continue;
                        const Mat4 to = to_head * hair->transform().local_to_world();
                        int in_front = 0;
                        for (Vec3 v : hair->get_component<MeshFilter>()->shared_mesh()->vertices) {
                            Vec3 h = to.transform_point(v);
                            bool over_face = h.y > mouth_y && h.y < eye.y + 0.02f && std::fabs(h.x) < eye.x + 0.02f;
                            in_front += over_face && h.z > eye.z - 0.005f;
                        }
                        EXPECT_EQ(in_front, 0) << name << " in front of the face";
                    }
                }
            }
        }
        animator.clear_pose();
        animator.set_controller(walk);
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// A member the story places: another instance, input and movement off, a pose named.
TEST_F(FamilyTest, AMemberTheStoryPlacesHoldsThePoseItsInstanceNames) {
    load(R"(
objects:
  - prefab: prefabs/people/father.yaml
    name: SleepingFather
    transform: { position: [3, 0, 7] }
    overrides:
      - { type: ThirdPersonInput, enabled: false }
      - { type: CharacterMovement, enabled: false }
      - { type: BoxCollider, enabled: false }
      - { type: Animator, pose: sleep }
)");
    seconds(1);
    EXPECT_EQ(find("SleepingFather")->get_component<Animator>()->current_clip(), "sleep");
    EXPECT_LT(box("SleepingFather").max.y, 0.9f);
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

TEST_F(FamilyTest, TheCarIsCarSizedOnWheelsOfSixtyFiveCentimetres) {
    Bounds car = box("Car");
    EXPECT_NEAR(car.max.y - car.min.y, 1.5f, 0.03f);
    EXPECT_NEAR(car.min.y, 0, 0.01f);
    auto* wheels = find("Car")->get_component<CarWheels>();
    ASSERT_TRUE(wheels);
    ASSERT_EQ(wheels->wheels.size(), 4u);
    for (const GameObjectRef& w : wheels->wheels) EXPECT_NEAR(height(w->path()), 0.65f, 0.01f) << w->path();
    EXPECT_EQ(wheels->steered.size(), 2u);
    // Straightened out: 4.2 m long and 1.8 m wide (the mirrors stand out a little).
    find("Car")->transform().local_rotation = Quat::identity();
    car = box("Car");
    EXPECT_NEAR(car.max.z - car.min.z, 4.2f, 0.02f);
    EXPECT_NEAR(car.max.x - car.min.x, 1.8f, 0.02f + 0.2f);
    EXPECT_NEAR(box("Car/Body").max.x - box("Car/Body").min.x, 1.8f, 0.03f);
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// Who is seen in the car sits inside its shell: nothing pokes through the roof, the doors or
// the floor, and what shows above the doors' top is inside the cabin, behind the windscreen.
TEST_F(FamilyTest, WhoRidesInTheCarSitsInsideIt) {
    GameObject& car = *find("Car");
    car.transform().local_rotation = Quat::identity();
    const Vec3 at = car.transform().position();
    const float doors_top = box("Car/Body").max.y, roof = box("Car/Cabin/Roof").min.y;
    const float floor = box("Car/Floor").min.y;
    const float windscreen = box("Car/Windscreen").min.z - at.z, back = box("Car/RearWindow").max.z - at.z;
    const float side = box("Car/Body").max.x - at.x - 0.03f;  // inside the doors' skin
    struct Case {
        const char* seat;
        const char* pose;
    } cases[] = {{"Car/DriverSeat/Mother", "drive"}, {"Car/DriverSeat/Father", "drive"},
                 {"Car/PassengerSeat/Daughter", "sit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat);
        GameObject& figure = *find(c.seat);
        EXPECT_FALSE(figure.active_self()) << "nobody rides until the level puts them in";
        figure.set_active(true);
        seconds(0.5);
        EXPECT_EQ(figure.get_component<Animator>()->current_clip(), c.pose);
        int parts = 0;
        std::function<void(GameObject&)> each = [&](GameObject& obj) {
            if (obj.get_component<MeshFilter>()) {
                Bounds b{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
                grow(obj, b);
                SCOPED_TRACE(obj.path());
                ++parts;
                EXPECT_LT(b.max.y, roof);
                EXPECT_GT(b.min.y, floor);
                EXPECT_GT(b.min.x - at.x, -side);
                EXPECT_LT(b.max.x - at.x, side);
                if (b.max.y > doors_top) {  // seen through the windows
                    EXPECT_LT(b.max.z - at.z, windscreen);
                    EXPECT_GT(b.min.z - at.z, back);
                }
            }
            for (ObjectId child : obj.children())
                if (GameObject* o = world().object(child)) each(*o);
        };
        each(figure);
        EXPECT_GT(parts, 20) << "the whole figure";
        // The head shows above the doors.
        EXPECT_GT(box(std::string(c.seat) + "/Model/Hips/Spine/Head").max.y, doors_top + 0.2f);
        figure.set_active(false);
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// In play, the animator follows what the walking controls make of the member's pace.
class PlayedMemberTest : public LevelTest {
protected:
    void TearDown() override {
        Input::reset();
        LevelTest::TearDown();
    }
};

TEST_F(PlayedMemberTest, TheMembersLimbsFollowThePlayersPace) {
    start_level(4);  // the mother, after a fade
    seconds(1);
    auto& animator = *find("Family/Mother")->get_component<Animator>();
    struct Case {
        const char* name;
        float stick;
        bool sprint, carrying;
        const char* clip;
        float rate;
    } cases[] = {
        {"standing", 0, false, false, "idle", 1},
        {"walking", 1, false, false, "walk", 1},
        {"half the stick walks slower", 0.5f, false, false, "walk", 0.5f},
        {"sprinting runs", 1, true, false, "run", 1},
        {"stopping stands again", 0, false, false, "idle", 1},
        {"carrying walks with full hands", 1, false, true, "carry_walk", 1},
        {"carrying stands with full hands", 0, false, true, "carry_idle", 1},
    };
    // Each case starts again where the level put her, so no wall of the house ends a stride.
    Transform& mother = find("Family/Mother")->transform();
    const Vec3 start = mother.local_position;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mother.local_position = start;
        gm().change_current_anim_player(c.carrying ? 1 : 0);
        Input::set_axis(0, c.stick);
        Input::set_key(Key::Sprint, c.sprint);
        seconds(0.6);
        EXPECT_EQ(animator.current_clip(), c.clip);
        EXPECT_NEAR(animator.rate(), c.rate, 0.05f);
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

TEST_F(PlayedMemberTest, TakingSomethingHoldsItInBothHandsUntilItIsPut) {
    start_level(4);
    seconds(1);
    GameObject& mother = *find("Family/Mother");
    auto& animator = *mother.get_component<Animator>();
    auto& hands = *mother.get_component<Hands>();
    GameObject* bottle = world().create_object("Bottle", world().scenes().active_scene());
    GameObject* table = world().create_object("Table", world().scenes().active_scene());

    ASSERT_TRUE(hands.take(*bottle));
    seconds(0.5);
    EXPECT_EQ(animator.current_clip(), "carry_idle");
    EXPECT_EQ(bottle->parent(), find("Family/Mother/Model/Hips/Spine/HandsAnchor"));
    EXPECT_FALSE(gm().sprint_btn->active_self()) << "no sprinting with full hands";

    hands.put_at(*table);
    seconds(0.5);
    EXPECT_EQ(animator.current_clip(), "idle");
    EXPECT_TRUE(gm().sprint_btn->active_self());
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fd::test
