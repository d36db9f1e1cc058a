// Test fixture for the level director: the real gameplay scene with the real assets.
#pragma once

#include <string>
#include <vector>

#include "level/level_director.h"
#include "level/level_timer.h"
#include "engine/core/assets.h"
#include "support/game_fixture.h"
#include "progress/keys.h"

namespace fd::test {

class LevelTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();  // a fresh asset root also drops materials another test changed
    }

    // Loads the gameplay scene for the stored level and runs its first frame.
    void start_level(int32_t level) {
        PlayerPrefs::SetInt(keys::curr_level, level);
        load_gameplay();
    }
    void load_gameplay() {
        std::vector<std::string> errors;
        bool ok = world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml", 2, errors);
        std::string all;
        for (auto& e : errors) all += e + "\n";
        ASSERT_TRUE(ok) << all;
        frames(1);
    }

    // "Level_07": the names of the per-level poses and trigger containers.
    static std::string level_name(int32_t level) {
        return std::string("Level_") + (level < 10 ? "0" : "") + std::to_string(level);
    }

    // The first thing under `obj` (itself included) that `pick` accepts.
    template <class T, class Pick>
    static T* find_below(GameObject& obj, Pick pick) {
        for (const auto& c : obj.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && pick(*t)) return t;
        for (ObjectId id : obj.children())
            if (GameObject* child = world().object(id))
                if (T* t = find_below<T>(*child, pick)) return t;
        return nullptr;
    }

    LevelDirector& gm() { return *LevelDirector::instance(); }
    LevelTimer& timer() { return *LevelTimer::instance(); }
    bool active(const std::string& path) {
        GameObject* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->active_in_hierarchy();
    }
};

}  // namespace fd::test
