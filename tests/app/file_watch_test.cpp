// --watch's eyes: .yaml files written or moved into a watched folder (or one below it) are
// seen by the worker and handed to the frame; other files are not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/frontend/file_watch.h"

namespace fd::test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const char* text) { std::ofstream(file) << text; }

// The worker's answer comes from another thread: waited for, with room for a slow machine.
std::vector<std::string> saved_after(frontend::FileWatch& watch, const std::function<void()>& act) {
    act();
    std::vector<std::string> files;
    for (int i = 0; i < 500 && !watch.take(files); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FileWatch, SavedYamlFilesAreSeenOthersAreNot) {
    const fs::path dir = fs::path(testing::TempDir()) / ("fd-watch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    fs::create_directories(dir / "prefabs" / "house");
    frontend::FileWatch watch;
    std::string error;
    ASSERT_TRUE(watch.start({(dir / "levels").string(), (dir / "prefabs").string(), (dir / "gone").string()}, error))
        << error;
    EXPECT_FALSE(watch.pending());

    const std::string level = (dir / "levels" / "level_00.yaml").string();
    const std::string chair = (dir / "prefabs" / "house" / "chair.yaml").string();
    // A text file first: only the level comes through.
    EXPECT_EQ(saved_after(watch, [&] {
                  write(dir / "levels" / "notes.txt", "x");
                  write(level, "objects: []\n");
              }),
              std::vector<std::string>{level});
    // An editor's save: a temporary file moved over the old one, in a folder below.
    EXPECT_EQ(saved_after(watch, [&] {
                  write(dir / "chair.tmp", "objects: []\n");
                  fs::rename(dir / "chair.tmp", chair);
              }),
              std::vector<std::string>{chair});
    EXPECT_FALSE(watch.pending());
    fs::remove_all(dir);
}

TEST(FileWatch, NothingToWatchIsRefused) {
    frontend::FileWatch watch;
    std::string error;
    EXPECT_FALSE(watch.start({"/nonexistent/levels"}, error));
    EXPECT_NE(error.find("none of the folders"), std::string::npos);
}

}  // namespace
}  // namespace fd::test
