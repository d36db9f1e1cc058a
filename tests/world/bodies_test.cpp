// The played figure and the family car against the real world's things: what each may not
// pass, met head-on and at an angle, walking and sprinting, at a fast and a slow frame rate;
// and the town's traffic, which stops for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/animation/cutscene.h"
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "level/level_fixture.h"
#include "world/route_follower.h"

namespace fd::test {
namespace {

// One thing of the world and the way the mover comes at it (degrees about Y; 0 is +Z).
struct Obstacle {
    const char* name;
    const char* path;  // the thing; its first solid collider is what may not be passed
    float heading;
};

Vec3 along(float degrees) { return {std::sin(degrees * kDegToRad), 0, std::cos(degrees * kDegToRad)}; }

// How far a point must go along `way` from the box's middle to leave it.
float exit_distance(const Bounds& b, Vec3 way) {
    Vec3 half = (b.max - b.min) * 0.5f;
    float tx = std::fabs(way.x) > 1e-3f ? half.x / std::fabs(way.x) : 1e9f;
    float tz = std::fabs(way.z) > 1e-3f ? half.z / std::fabs(way.z) : 1e9f;
    return std::min(tx, tz);
}

// How deep the car's ground rectangle (half width x, half length z) and a box overlap,
// across the ground; negative while apart.
float depth_into(const Transform& car, float hx, float hz, const Bounds& b) {
    Vec3 f = car.forward();
    f = Vec3{f.x, 0, f.z}.normalized();
    const Vec3 s{f.z, 0, -f.x}, c = car.position(), bc = (b.min + b.max) * 0.5f, bh = (b.max - b.min) * 0.5f;
    float depth = 1e9f;
    for (Vec3 a : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, f, s}) {
        float rc = std::fabs(dot(f, a)) * hz + std::fabs(dot(s, a)) * hx;
        float rb = std::fabs(a.x) * bh.x + std::fabs(a.z) * bh.z;
        depth = std::min(depth, rc + rb - std::fabs(dot(c - bc, a)));
    }
    return depth;
}

class BodiesTest : public LevelTest {
protected:
    Collider* solid_at(const std::string& path) {
        GameObject* obj = find(path);
        if (!obj) return nullptr;
        return find_below<Collider>(*obj, [](Collider& c) { return !c.is_trigger && c.is_active_and_enabled(); });
    }
    // The family car at the wheel of the level's member, standing still.
    GameObject& drive(int32_t level, const char* member) {
        start_level(level);
        seconds(0.5);
        find("AiCar")->set_active(true);  // the town's traffic too
        gm().car.enable_car_controls(GameObjectRef(find(member)));
        seconds(1);
        EXPECT_EQ(ThirdPersonInput::controlled(), nullptr) << "not at the wheel";
        return *find("Car");
    }
    // The height of the ground under a car standing at `at`.
    static float ground_under(GameObject& car, Vec3 at, Quat rot) {
        SweepHit hit;
        return Physics::sweep_box({at.x, 5, at.z}, {at.x, -1, at.z}, rot, {0.9f, 0.05f, 2.1f}, &car, hit) ? hit.point.y
                                                                                                          : 0.0f;
    }
};

TEST_F(BodiesTest, TheWalkerCannotPassFurnitureFencesTheGateOrTheCar) {
    const Obstacle cases[] = {
        {"dining chair", "Environment/House/Kitchen/Chair_2", 0},
        {"dining chair, from its side", "Environment/House/Kitchen/Chair_0", 90},
        {"dining table", "Environment/House/Kitchen/DiningTable", 180},
        {"kitchen counter", "Environment/House/Kitchen/Counter_1", 0},
        {"stove", "Environment/House/Kitchen/Stove", 0},
        {"sofa", "Environment/House/LivingRoom/Sofa", 0},
        {"armchair", "Environment/House/LivingRoom/Armchair", 270},
        {"coffee table", "Environment/House/LivingRoom/CoffeeTable", 90},
        {"double bed", "Environment/House/ParentsBedroom/DoubleBed", 0},
        {"wardrobe", "Environment/House/ParentsBedroom/Wardrobe", 270},
        {"daughter's bed", "Environment/House/DaughterRoom/Bed", 0},
        {"bath", "Environment/House/Bathroom/Bath", 90},
        {"garden fence", "Environment/Garden/Fence/Section_2", 180},
        {"gate's pickets", "Environment/Garden/Gate", 90},
        {"family car's side", "Car", 270},
        {"family car's bonnet", "Car", 0},
    };
    for (const Obstacle& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_level(4);
        seconds(0.5);
        ThirdPersonInput* in = ThirdPersonInput::controlled();
        ASSERT_NE(in, nullptr);
        GameObject& walker = in->game_object();
        Collider* target = solid_at(c.path);
        if (!target) {
            ADD_FAILURE() << c.path << " has nothing solid";
            continue;
        }
        const Bounds box = target->world_bounds();
        const WalkerCapsule cap = walker_capsule(body_collider(walker));
        for (float slant : {0.0f, -30.0f, 30.0f})
            for (float dt : {1.0f / 60, 1.0f / 15})
                for (bool sprint : {false, true}) {
                    SCOPED_TRACE(testing::Message() << slant << " degrees off, dt " << dt
                                                    << (sprint ? ", sprinting" : ", walking"));
                    // From 0.6 m short of it, on the floor it stands on, at its middle.
                    const Vec3 way = along(c.heading + slant), mid = (box.min + box.max) * 0.5f;
                    Vec3 start = mid - way * (exit_distance(box, way) + cap.radius + 0.6f);
                    start.y = box.min.y;
                    walker.transform().set_position(start);
                    in->camera->yaw = c.heading + slant;
                    frames(1);
                    Input::set_axis(0, 1);
                    Input::set_key(Key::Sprint, sprint);
                    // Its capsule's axis never comes nearer the thing than its radius, less a skin.
                    float nearest = 1e9f;
                    for (int f = 0; f < static_cast<int>(2.0f / dt); ++f) {
                        frames(1, dt);
                        Vec3 p = walker.transform().position() + cap.offset;
                        Vec3 n = box.nearest(p);
                        if (p.y - cap.height * 0.5f + 0.35f < box.max.y)
                            nearest = std::min(nearest, std::hypot(n.x - p.x, n.z - p.z));
                    }
                    Input::set_axis(0, 0);
                    Input::set_key(Key::Sprint, false);
                    EXPECT_GT(nearest, cap.radius - 0.03f) << "walked into it";
                    if (slant == 0) {
                        EXPECT_LT(nearest, cap.radius + 0.1f) << "never reached it";
                    }
                }
    }
}

TEST_F(BodiesTest, TheCarCannotPassHedgesFencesWallsTreesLampsOrCars) {
    const Obstacle cases[] = {
        {"hedge along Home Street", "Environment/Town/Edge/Hedge_1", 0},
        {"garden fence", "Environment/Garden/Fence/Section_6", 0},
        {"school wall", "Environment/Town/School/Building", 90},
        {"market wall", "Environment/Town/Market/Building/WestWall", 90},
        {"school fence", "Environment/Town/School/Fence/Fence_1", 270},
        {"street tree", "Environment/Town/Trees/Tree_3", 180},
        {"street lamp, along its pavement", "Environment/Town/StreetLamps/Lamp_3", 90},
        {"parked car", "Environment/Town/Market/CarPark/ParkedCar_1", 90},
        {"traffic car", "AiCar/Car_0/Body", 0},
    };
    for (const Obstacle& c : cases)
        for (float slant : {0.0f, -20.0f, 20.0f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << slant << " degrees off");
            world().reset();
            GameObject& car = drive(3, "Family/Father");
            Collider* target = solid_at(c.path);
            if (!target) {
            ADD_FAILURE() << c.path << " has nothing solid";
            continue;
        }
            Bounds box = target->world_bounds();
            Vec3 way = along(c.heading), mid = (box.min + box.max) * 0.5f;
            if (auto* traffic = target->game_object().parent()->get_component<RouteFollower>()) {
                // A traffic car comes along its lane; the family car stands in it, facing it.
                way = traffic->transform().forward() * -1.0f;
                mid = traffic->transform().position() - way * 14.0f;
                box = {mid, mid};
            }
            way = along(std::atan2(way.x, way.z) * kRadToDeg + slant);
            Vec3 start = mid - way * (exit_distance(box, way) + 2.1f + 1.5f);
            const Quat facing = Quat::look_rotation(way);
            start.y = ground_under(car, start, facing);
            car.transform().set_position(start);
            car.transform().set_rotation(facing);
            car.get_component<VehicleController>()->stop_car();
            frames(1);
            Input::set_key(Key::Up, true);
            float deepest = -1e9f;
            for (int f = 0; f < 300; ++f) {
                frames(1);
                deepest = std::max(deepest, depth_into(car.transform(), 0.9f, 2.1f, target->world_bounds()));
            }
            Input::set_key(Key::Up, false);
            EXPECT_LT(deepest, 0.05f) << "drove into it";
            if (slant == 0) {
                EXPECT_GT(deepest, -0.3f) << "never reached it";
            }
        }
}

TEST_F(BodiesTest, TrafficSlowsAndStopsForWhatStandsInItsLaneAndDrivesOnWhenItGoes) {
    struct Case {
        const char* name;
        bool walker;  // the walker stands in the lane; else the family car, across it
    } cases[] = {{"the family car", false}, {"the walker", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_level(3);
        seconds(0.5);
        find("AiCar")->set_active(true);
        frames(2);
        GameObject& traffic = *find("AiCar/Car_0");
        auto* follower = traffic.get_component<RouteFollower>();
        Collider* body = solid_at("AiCar/Car_0/Body");
        ASSERT_NE(body, nullptr);
        // 25 m ahead in its lane.
        const Vec3 fwd = traffic.transform().forward(), ahead = traffic.transform().position() + fwd * 25.0f;
        GameObject& in_way = c.walker ? ThirdPersonInput::controlled()->game_object() : *find("Car");
        in_way.transform().set_position(ahead);
        if (!c.walker) in_way.transform().set_rotation(Quat::look_rotation({fwd.z, 0, -fwd.x}));
        Collider* other = body_collider(in_way);
        ASSERT_NE(other, nullptr);
        float nearest = 1e9f;
        for (int f = 0; f < 600; ++f) {
            frames(1);
            Bounds mine = body->world_bounds(), theirs = other->world_bounds();
            nearest = std::min(nearest, std::max({mine.min.x - theirs.max.x, theirs.min.x - mine.max.x,
                                                  mine.min.z - theirs.max.z, theirs.min.z - mine.max.z}));
        }
        EXPECT_GT(nearest, 0.5f) << "drove into it";
        EXPECT_LT(nearest, 4.5f) << "stopped far short";
        EXPECT_FLOAT_EQ(follower->current_speed(), 0) << "still rolling";
        // The way free again: on at its pace.
        in_way.transform().set_position(ahead + Vec3{0, 0, 60});
        seconds(12);
        EXPECT_NEAR(follower->current_speed(), follower->speed, 0.5f);
    }
}

}  // namespace
}  // namespace fd::test

namespace fd::test {
namespace {

bool under_movable(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->tag() == "movable") return true;
    return false;
}

// A figure's body from the knees up, standing at `p`.
Bounds body_at(Vec3 p) { return {{p.x - 0.2f, p.y + 0.3f, p.z - 0.2f}, {p.x + 0.2f, p.y + 1.6f, p.z + 0.2f}}; }

// Where one sits or lies: the middle of the body, in the seat or the bed.
Bounds seat_at(Vec3 p) { return {{p.x - 0.02f, p.y + 0.3f, p.z - 0.02f}, {p.x + 0.02f, p.y + 0.5f, p.z + 0.02f}}; }

class CutsceneBodiesTest : public BodiesTest {};

TEST_F(CutsceneBodiesTest, PeopleTheCutScenesMoveWalkRoundFurniture) {
    start_level(4);
    seconds(0.5);
    std::vector<Collider*> solids;
    find_below<Collider>(*find("Environment"), [&](Collider& c) {
        if (!c.is_trigger && c.is_active_and_enabled() && !under_movable(c.game_object())) solids.push_back(&c);
        return false;
    });
    for (const char* file : {"level_start_0", "level_start_1", "level_start_2", "level_start_3", "level_start_4",
                             "level_start_5", "in_level_0", "in_level_1", "in_level_2", "in_level_3", "in_level_4"}) {
        std::string error;
        auto cut = Cutscene::load(std::string(FD_DEFAULT_ASSET_DIR) + "/cutscenes/" + file + ".yaml", error);
        ASSERT_TRUE(cut) << error;
        for (const auto& track : cut->transforms) {
            GameObject* who = find(track.target.text);
            if (!who || !who->get_component<CharacterMovement>()) continue;
            for (size_t i = 1; i < track.position.size(); ++i) {
                const Cutscene::Key &from = track.position[i - 1], &to = track.position[i];
                Vec3 a = from.value, b = to.value;
                // A cut between two shots, or no way gone: nothing walked.
                if (to.at - from.at < 1e-3f || (b - a).length() < 0.1f) continue;
                for (float s = 0.1f; s < 0.95f; s += 0.1f) {
                    Vec3 p = a + (b - a) * s;
                    for (Collider* c : solids) {
                        if (!c->overlaps(body_at(p))) continue;
                        // Sitting down or getting up: the way into the seat or out of the bed.
                        if ((c->overlaps(seat_at(a)) && (p - a).length() < 0.7f) ||
                            (c->overlaps(seat_at(b)) && (p - b).length() < 0.7f))
                            continue;
                        ADD_FAILURE() << file << ":" << track.target.mark.line << " " << track.target.text << " from "
                                      << from.at << " to " << to.at << " s, at (" << p.x << ", " << p.z
                                      << "), walks through " << c->game_object().path();
                        s = 1;  // one line a stretch
                        break;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace fd::test
