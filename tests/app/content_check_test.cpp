// familyday --check: each kind of content file's mistake found, named by file, line and
// column, and the run failing; the shipped assets pass it in ctest (check/assets).
#include <gtest/gtest.h>

#include "support/run_binary.h"

namespace fd::test {
namespace {

TEST(ContentCheck, EveryMistakeIsNamedByFileLineAndColumnAndTheRunFails) {
    Outcome r = run_binary("--check " + fixture_file("check_broken"));
    EXPECT_EQ(r.status, 1) << r.output;
    struct Case {
        const char* what;
        const char* line;
    } cases[] = {
        {"a scene's unknown field", "check_broken/scenes/hall.yaml:5:24: unknown field \"brightnes\" on Light"},
        {"a prefab no scene instances", "check_broken/prefabs/chair.yaml:5:17: unknown component type \"Cushion\""},
        {"a cut-scene path its scene lacks", "check_broken/cutscenes/intro.yaml:4:14: path \"Caption\" names nothing"},
        {"a cut-scene track of no kind", "check_broken/cutscenes/outro.yaml:4:5: a track starts with"},
        {"a view's object", "check_broken/views.yaml:8:19: view room shows path \"Table\" names nothing"},
    };
    for (const Case& c : cases) EXPECT_NE(r.output.find(c.line), std::string::npos) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find("2 scenes, 1 prefabs, 0 levels, 2 cut-scenes, 1 views: 5 mistakes"), std::string::npos)
        << r.output;
}

TEST(ContentCheck, AFolderThatIsNotThereIsRefused) {
    Outcome r = run_binary("--check " + fixture_file("no_such_folder"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("no_such_folder: no such folder"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace fd::test
