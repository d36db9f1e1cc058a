// Memory running out: the game stops with a line of its own and the saved progress whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "app/game.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A component whose frame needs more memory than there is.
class Hungry : public Component {
public:
    void update() override { throw std::bad_alloc(); }
    static void bind(Bind<Hungry>&) {}
};
FD_REGISTER(Hungry);

class LowMemory : public WorldTest {};

// The failed allocation mid-frame reaches the top instead of being logged as one bad
// callback while the game plays on with half a state; the store keeps its last whole save.
TEST_F(LowMemory, AFailedAllocationStopsTheGameAndKeepsTheLastSave) {
    const std::string dir = testing::TempDir() + "fd-low-memory-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(PrefsStore::global().open(dir + "/prefs.txt"));
    PrefsStore::global().set_int("currLevel", 4);
    ASSERT_TRUE(PrefsStore::global().flush());
    std::stringstream saved;
    saved << std::ifstream(dir + "/prefs.txt").rdbuf();
    load("objects:\n  - name: Eater\n    components: [{ type: Hungry }]\n");

    Log::set_terminal(true);
    testing::internal::CaptureStderr();
    bool played_on = false;
    const int status = run_within_memory([&] {
        PrefsStore::global().set_int("currLevel", 5);  // a change the frame never finished
        world().step(1.0f / 60.0f);
        played_on = true;
        return 0;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    Log::set_terminal(false);

    EXPECT_EQ(status, kOutOfMemoryStatus);
    EXPECT_FALSE(played_on);
    EXPECT_NE(said.find("familyday: out of memory: the game stops here"), std::string::npos) << said;
    std::stringstream now;
    now << std::ifstream(dir + "/prefs.txt").rdbuf();
    EXPECT_EQ(now.str(), saved.str());
    PrefsStore::global().open_in_memory();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fd::test
