// Test fixture: a fresh engine (world, in-memory store, sandboxes, the game's held state,
// captured log), scenes from YAML text. Nothing of the game: see game_fixture.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/object_path.h"
#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"

namespace fd::test {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::set_terminal(false);
        Engine::get().reset();
    }
    void TearDown() override {
        Engine::get().reset();
        Log::set_terminal(true);
    }

    // Loads a scene from YAML text at once; fails the test with the loader's errors.
    void load(const std::string& yaml) {
        std::vector<std::string> errors;
        bool ok = world().scenes().load_text(yaml, "test.yaml", errors);
        std::string all;
        for (auto& e : errors) all += e + "\n";
        ASSERT_TRUE(ok) << all;
    }
    // The loader's errors for a scene that must not load.
    std::vector<std::string> load_errors(const std::string& yaml) {
        std::vector<std::string> errors;
        EXPECT_FALSE(world().scenes().load_text(yaml, "test.yaml", errors));
        return errors;
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) world().step(dt);
    }
    // Seconds of frames at the default step.
    void seconds(double s, float dt = 1.0f / 60.0f) { frames(static_cast<int>(s / dt + 0.999), dt); }

    // The object at this path ("A/B/C") from the roots of the loaded scenes, the active
    // one first; null when the path names nothing or more than one object.
    GameObject* find(const std::string& path) {
        PathMiss miss;
        return find_object(path, {world().scenes().active_scene(), Scenes::kPersistent}, miss);
    }

    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        for (auto& l : Log::captured()) out.push_back(l.text);
        return out;
    }
    // Error-level lines: faults caught at the engine boundary show up here.
    std::vector<std::string> error_lines() const {
        std::vector<std::string> out;
        for (auto& l : Log::captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    bool logged(const std::string& text) const {
        for (auto& l : Log::captured())
            if (l.text == text) return true;
        return false;
    }
    int count_logged(const std::string& text) const {
        int n = 0;
        for (auto& l : Log::captured()) n += l.text == text;
        return n;
    }
};

// A fresh engine whose assets come from tests/fixtures/ (materials, meshes, prefabs).
class FixtureAssetsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        saved_root_ = Assets::root();
        Assets::set_root(std::string(FD_TEST_DIR) + "/fixtures");
    }
    void TearDown() override {
        WorldTest::TearDown();
        Assets::set_root(saved_root_);
    }

private:
    std::string saved_root_;
};

}  // namespace fd::test
