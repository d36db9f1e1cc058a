// A top-level list read in pieces on threads: the same document and marks as one read,
// and text that does not cut cleanly read whole.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/yaml_read.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// What a read gives, comparable: the document, every item's first-key mark, or the error.
std::string outcome(const std::string& text, int pieces, bool& split) {
    std::vector<YAML::Node> list;
    std::string error;
    std::optional<YAML::Node> root = parse_yaml_text(text, "f", error, "objects", pieces, list);
    split = !list.empty();
    if (!root) return "error " + error;
    if (split) {
        YAML::Node joined(YAML::NodeType::Sequence);
        for (const YAML::Node& piece : list)
            for (const YAML::Node& item : piece) joined.push_back(item);
        (*root)["objects"] = joined;
    }
    std::string marks;
    if ((*root)["objects"].IsSequence())
        for (const YAML::Node& item : (*root)["objects"])
            if (item.IsMap()) marks += yaml_where("f", item.begin()->second);
    return YAML::Dump(*root) + "\n" + marks;
}

struct Text {
    const char* name;
    const char* yaml;
    bool split;  // read in pieces
};

class YamlPieces : public ::testing::TestWithParam<Text> {};

TEST_P(YamlPieces, GiveWhatOneReadGives) {
    bool whole_split = true, split = false;
    const std::string whole = outcome(GetParam().yaml, 1, whole_split);
    EXPECT_FALSE(whole_split);
    EXPECT_EQ(outcome(GetParam().yaml, 3, split), whole);
    EXPECT_EQ(split, GetParam().split);
}

INSTANTIATE_TEST_SUITE_P(
    Table, YamlPieces,
    ::testing::Values(
        Text{"KeysAroundAndItemsOfSeveralLines",
             "render: { fog: 1 }\nobjects:\n  # the house\n  - name: A\n    children:\n      - name: A1\n  - name: B\n\n"
             "  - { name: C }\n  - name: D\n    tag: x\n  - name: E\nnavigation: { cell: 2 }\n",
             true},
        Text{"ItemsAtTheFirstColumn", "objects:\n- name: A\n- name: B\n- name: C\n- name: D\n", true},
        Text{"QuotesClosedOnTheirLine",
             "objects:\n  - { name: \"A # \\\" b\", tag: 'it''s' }\n  - name: Dad's car\n  - name: C  # 'x\n  - name: D\n", true},
        Text{"AnAliasOfAnEarlierItem", "objects:\n  - name: &n A\n  - name: B\n  - name: C\n  - name: *n\n", false},
        Text{"AKeyTwiceAtTheTop", "objects:\n  - name: A\n  - name: B\n  - name: C\nobjects: []\n", false},
        // The first line long enough that a piece ends after it.
        Text{"AQuoteOverAnItemsLine", "objects:\n  - name: \"A                                 \n  - B\"\n  - name: C\n", false},
        Text{"AFlowListOverAnItemsLine", "objects:\n  - { name: A, tags: [a,                          \n  - b] }\n  - name: C\n",
             false},
        Text{"AMistakeInALaterItem", "objects:\n  - name: A\n  - name: B\n  - name: [C\n  - name: D\n", false},
        Text{"AListWrittenInline", "objects: [{ name: A }, { name: B }, { name: C }]\n", false},
        Text{"FewerItemsThanPieces", "objects:\n  - name: A\n  - name: B\n", false}),
    [](const ::testing::TestParamInfo<Text>& i) { return std::string(i.param.name); });

// A scene large enough to be read in pieces builds every object in order, and mistakes
// in it are told on their own lines, in order.
class LargeSceneTest : public WorldTest {};

TEST_F(LargeSceneTest, IsBuiltInOrderAndItsMistakesKeepTheirLines) {
    std::string yaml = "objects:\n";
    const int count = 4000;
    for (int i = 0; i < count; ++i)
        yaml += "  - { name: O" + std::to_string(i) + ", transform: { position: [" + std::to_string(i) +
                ", 0, 0] }, components: [{ type: BoxCollider, size: [1, 1, 1] }] }\n";
    ASSERT_GT(yaml.size(), 256u * 1024) << "too small to be read in pieces";
    load(yaml);
    const auto& roots = world().roots(world().scenes().active_scene());
    ASSERT_EQ(roots.size(), size_t(count));
    for (int i : {0, 1, count / 2, count - 1}) {
        EXPECT_EQ(roots[size_t(i)]->name(), "O" + std::to_string(i));
        EXPECT_NEAR(roots[size_t(i)]->transform().position().x, float(i), 1e-3);
    }
    // Mistakes in the first and in a late piece, told in the order of the file.
    std::string bad = yaml;
    for (const char* at : {"  - { name: O3500,", "  - { name: O100,"}) bad.replace(bad.find(at) + 6, 4, "nme");
    std::vector<std::string> errors = load_errors(bad);
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[0].substr(0, 27), "test.yaml:102:7: unknown ke") << errors[0];
    EXPECT_EQ(errors[2].substr(0, 28), "test.yaml:3502:7: unknown ke") << errors[2];
}

}  // namespace
}  // namespace fd::test
