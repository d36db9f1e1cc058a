// Scene changes: direct loads at the end of the frame, held asynchronous loads, survivors.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fixture.h"
#include "support/probe.h"
#include "engine/core/input_file.h"
#include "engine/core/scene_cache.h"
#include "engine/render/mesh.h"

namespace fd::test {
namespace {

class ScenesTest : public FixtureAssetsTest {
protected:
    void SetUp() override {
        FixtureAssetsTest::SetUp();
        world().scenes().set_build_table(
            {{"first", "scenes/first.yaml"}, {"second", "scenes/second.yaml"}, {"broken", "scenes/broken.yaml"}});
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(Assets::root() + "/scenes/first.yaml", 0, errors));
        frames(1);
        journal().clear();
    }
    // A load of "second" ready at 0.9 stays held however many frames pass, and replaces
    // the scene once allowed.
    void expect_held_until_allowed(AsyncLoad& op) {
        frames(30);
        EXPECT_EQ(op.progress(), 0.9f);
        EXPECT_FALSE(op.is_done());
        EXPECT_TRUE(find("First"));
        op.allow_scene_activation = true;
        frames(1);
        EXPECT_TRUE(op.is_done());
        EXPECT_TRUE(find("Second"));
    }
};

TEST_F(ScenesTest, DirectLoadReplacesTheSceneAtTheEndOfTheFrame) {
    world().scenes().load("second");
    EXPECT_TRUE(find("First"));  // still here during the frame
    frames(1);
    EXPECT_FALSE(find("First"));
    EXPECT_TRUE(find("Second"));
    EXPECT_EQ(world().scenes().active_scene_name(), "second");
    EXPECT_EQ(world().scenes().active_build_index(), 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first disable", "first destroy", "keeper disable",
                                                   "keeper destroy", "second awake", "second enable"}));
}

TEST_F(ScenesTest, SurvivorsKeepTheirStateAcrossLoads) {
    GameObject* keeper = find("Keeper");
    world().dont_destroy_on_load(keeper);
    GameObjectRef kept(keeper);
    world().scenes().load(1);
    frames(2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene(), Scenes::kPersistent);
    EXPECT_TRUE(world().scenes().is_loaded(kept->scene()));
    EXPECT_EQ(kept->get_component<Probe>()->count, 3);  // kept counting through the load
}

TEST_F(ScenesTest, AsyncLoadHoldsAtExactlyNinetyPercentUntilAllowed) {
    auto op = world().scenes().load_async(1);
    op->allow_scene_activation = false;
    EXPECT_EQ(op->progress(), 0.0f);  // nothing happens in the frame of the request
    frames(1);
    EXPECT_EQ(op->progress(), 0.9f);
    expect_held_until_allowed(*op);
}

// A scene read ahead loads as one that was not: held at 0.9 the frame after its request,
// or at once; a broken one still reports its errors when it is loaded. Every scene switched
// to is timed from its request.
TEST_F(ScenesTest, AScenePrefetchedLoadsAsAnyOtherAndEachLoadIsTimed) {
    std::vector<std::string> timed;
    world().scenes().on_load_timed([&](const std::string& scene, double ms) {
        EXPECT_GE(ms, 0) << scene;
        timed.push_back(scene);
    });
    world().scenes().prefetch("second");
    world().scenes().prefetch("second");  // once is enough
    auto op = world().scenes().load_async(1);
    op->allow_scene_activation = false;
    frames(1);
    EXPECT_EQ(op->progress(), 0.9f);
    expect_held_until_allowed(*op);

    world().scenes().prefetch("first");
    world().scenes().load("first");
    frames(1);
    EXPECT_TRUE(find("First"));

    world().scenes().prefetch("broken");
    world().scenes().prefetch("nowhere");
    EXPECT_TRUE(logged("cannot read scene \"nowhere\" ahead: not in the build table"));
    world().scenes().load("broken");
    frames(1);
    EXPECT_TRUE(find("First"));
    EXPECT_TRUE(logged("scene not loaded; the current scene stays:"));
    world().scenes().on_load_timed(nullptr);
    EXPECT_EQ(timed, (std::vector<std::string>{"second", "first"}));
}

TEST_F(ScenesTest, ABrokenSceneIsNotLoadedAndTheCurrentOneStays) {
    world().scenes().load("broken");
    frames(1);
    EXPECT_TRUE(find("First"));
    EXPECT_TRUE(logged("scene not loaded; the current scene stays:"));
    bool named = false;
    for (auto& l : log_lines()) named |= l.ends_with("scenes/broken.yaml:3:26: unknown component type \"NoSuchType\"");
    EXPECT_TRUE(named) << ::testing::PrintToString(log_lines());
    auto op = world().scenes().load_async(2);
    frames(2);
    EXPECT_TRUE(op->is_done());
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(find("First"));
}

TEST_F(ScenesTest, UnknownScenesAreRefusedWithALine) {
    world().scenes().load(7);
    world().scenes().load("nowhere");
    frames(1);
    EXPECT_TRUE(find("First"));
    EXPECT_TRUE(logged("cannot load scene 7: the build table has 3 scenes"));
    EXPECT_TRUE(logged("cannot load scene \"nowhere\": no scene of that name in the build table"));
    // A file loaded at once under an index past the table: refused, nothing replaced.
    std::vector<std::string> errors;
    EXPECT_FALSE(world().scenes().load_now(Assets::root() + "/scenes/second.yaml", 3, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("build index 3 is not in the build table"), std::string::npos);
    EXPECT_TRUE(find("First"));
}

TEST_F(ScenesTest, ReloadOfTheActiveSceneStartsItAfresh) {
    Ref<Probe> old(find("First")->get_component<Probe>());
    world().scenes().reload_active();
    frames(1);
    EXPECT_FALSE(old);
    ASSERT_TRUE(find("First"));
    EXPECT_EQ(find("First")->get_component<Probe>()->count, 0);
}

// A scene file is parsed once; an edit must show in the next load however soon it
// follows, a broken edit must not replace the good form, and once the asset cache is
// emptied the scene must not hand out the assets it held.
TEST_F(ScenesTest, AKeptSceneServesOnlyWhileItsTextAndAssetsAreUnchanged) {
    const std::string file = testing::TempDir() + "fd-kept-" + std::to_string(::getpid()) + ".yaml";
    auto write = [&](const std::string& name) {
        std::ofstream(file, std::ios::trunc) << "objects:\n  - name: " << name
                                             << "\n    components: [{ type: MeshRenderer, material: materials/wood.yaml }]\n";
    };
    auto read = [&] {
        std::vector<std::string> errors, notes;
        return SceneCache::read(file, "kept.yaml", errors, notes);
    };
    auto load = [&] {
        std::vector<std::string> errors;
        return world().scenes().load_now(file, -1, errors);
    };
    write("Alpha");
    auto alpha = read();
    ASSERT_TRUE(alpha);
    EXPECT_EQ(read(), alpha);  // parsed once

    write("Bravo");  // the same size, at once
    auto bravo = read();
    ASSERT_TRUE(bravo);
    EXPECT_NE(bravo, alpha);
    ASSERT_TRUE(load());
    EXPECT_TRUE(find("Bravo"));

    std::ofstream(file, std::ios::trunc) << "objects:\n  - name: Bravo\n    components: [{ type: NoSuchType }]\n";
    EXPECT_FALSE(read());
    EXPECT_FALSE(load());
    EXPECT_TRUE(find("Bravo"));
    write("Bravo");
    EXPECT_EQ(read(), bravo);  // the broken text replaced nothing

    AssetPtr<Material> before = find("Bravo")->get_component<MeshRenderer>()->material;
    Assets::clear_cache();
    EXPECT_NE(read(), bravo);
    ASSERT_TRUE(load());
    std::string error;
    EXPECT_NE(find("Bravo")->get_component<MeshRenderer>()->material, before);
    EXPECT_EQ(find("Bravo")->get_component<MeshRenderer>()->material, Assets::load<Material>("materials/wood.yaml", error));
    std::filesystem::remove(file);
}

// The kept form holds what the scene's prefabs said: an edit of a prefab must show too.
TEST_F(ScenesTest, AKeptSceneIsParsedAgainWhenOneOfItsPrefabsChanges) {
    const std::string root = testing::TempDir() + "fd-kept-assets-" + std::to_string(::getpid());
    std::filesystem::create_directories(root + "/prefabs");
    Assets::set_root(root);
    auto prefab = [&](const std::string& child) {
        std::ofstream(root + "/prefabs/box.yaml", std::ios::trunc) << "objects:\n  - name: Box\n    children:\n"
                                                                   << "      - name: " << child << "\n";
    };
    std::ofstream(root + "/scene.yaml") << "objects:\n  - prefab: prefabs/box.yaml\n    name: Crate\n";
    std::vector<std::string> errors;
    prefab("Lid");
    ASSERT_TRUE(world().scenes().load_now(root + "/scene.yaml", -1, errors)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(find("Crate/Lid"));
    prefab("Top");  // the same size, at once
    ASSERT_TRUE(world().scenes().load_now(root + "/scene.yaml", -1, errors)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(find("Crate/Top"));
    EXPECT_FALSE(find("Crate/Lid"));
    std::filesystem::remove_all(root);
}

// The window lets frames run while a scene is read: the load must still hold at 0.9 and
// arrive whole when allowed.
TEST_F(ScenesTest, WithFramesRunningDuringReadsTheLoadStillHoldsAndArrivesWhole) {
    world().scenes().set_frames_run_during_reads(true);
    auto op = world().scenes().load_async(1);
    op->allow_scene_activation = false;
    for (int i = 0; i < 10000 && op->progress() < 0.9f; ++i) {
        frames(1);
        ASSERT_LE(op->progress(), 0.9f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(op->progress(), 0.9f);
    expect_held_until_allowed(*op);
}

// A scene file is read like every other input: what is not a regular file under the cap is
// refused at once with the reason, and the current scene stays.
TEST_F(ScenesTest, ASceneThatIsNoFileOrTooLargeIsRefusedWithTheReason) {
    namespace fs = std::filesystem;
    const std::string dir = testing::TempDir() + "fd-scene-inputs-" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::string says;
    } cases[] = {
        {"fifo.yaml", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "is a pipe (FIFO), not a file"},
        {"folder.yaml", [](const std::string& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"huge.yaml",
         [](const std::string& p) {
             std::ofstream(p) << "objects:\n  - name: Huge\n#" << std::string(kMaxTextFileBytes, 'x') << "\n";
         },
         "over the limit of " + std::to_string(kMaxTextFileBytes) + " bytes"},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/" + c.name;
        c.make(file);
        std::vector<std::string> errors;
        EXPECT_FALSE(world().scenes().load_now(file, -1, errors)) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("objects:"), std::string::npos) << errors[0];
        EXPECT_TRUE(find("First"));
    }
    fs::remove_all(dir);
}

// The kept form re-reads its prefabs to see whether they changed: one swapped for a FIFO
// between two loads is refused, not waited on.
TEST_F(ScenesTest, APrefabSwappedForAFifoBetweenTwoLoadsIsRefused) {
    const std::string root = testing::TempDir() + "fd-fifo-prefab-" + std::to_string(::getpid());
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/prefabs");
    Assets::set_root(root);
    std::ofstream(root + "/prefabs/box.yaml") << "objects:\n  - name: Box\n";
    std::ofstream(root + "/scene.yaml") << "objects:\n  - prefab: prefabs/box.yaml\n    name: Crate\n";
    std::vector<std::string> errors;
    ASSERT_TRUE(world().scenes().load_now(root + "/scene.yaml", -1, errors)) << ::testing::PrintToString(errors);
    std::filesystem::remove(root + "/prefabs/box.yaml");
    ASSERT_EQ(::mkfifo((root + "/prefabs/box.yaml").c_str(), 0600), 0);
    EXPECT_FALSE(world().scenes().load_now(root + "/scene.yaml", -1, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("cannot read the prefab \"prefabs/box.yaml\""), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("is a pipe (FIFO), not a file"), std::string::npos) << errors.back();
    EXPECT_TRUE(find("Crate"));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace fd::test
