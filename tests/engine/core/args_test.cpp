// The shared readers: words of text as values, and object paths walked through a tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/args.h"
#include "engine/core/object_path.h"
#include "engine/core/registry.h"

namespace fd {
namespace {

// Checks the strict text readers and the path walker that turn written words into values and
// objects. The readers accept a word only if the whole of it is an exact value of the wanted type,
// and read_arg picks the reader from the operation's argument kind and words the refusal. The
// walker descends one name at a time through a caller-supplied function that lists children, and
// describes the step at which it failed.
TEST(ReadWords, AcceptOnlyWholeExactValues) {
    struct Case {
        const char* text;
        bool is_int, is_float, is_bool;
    };
    const Case cases[] = {
        {"42", true, true, false},
        {"-7", true, true, false},
        {"2147483647", true, true, false},
        {"2147483648", false, true, false},  // past 32 bits
        {"1.5", false, true, false},
        {"1e39", false, false, false},  // beyond a float
        {"nan", false, false, false},
        {"", false, false, false},
        {"3 ", false, false, false},
        {"3x", false, false, false},
        {"true", false, false, true},
        {"True", false, false, false},
    };
    for (const Case& c : cases) {
        int32_t i = 0;
        float f = 0;
        bool b = false;
        EXPECT_EQ(read_int(c.text, i), c.is_int) << c.text;
        EXPECT_EQ(read_float(c.text, f), c.is_float) << c.text;
        EXPECT_EQ(read_bool(c.text, b), c.is_bool) << c.text;
    }
}

TEST(ReadArg, FillsTheKindTheOperationTakesOrSaysWhatWasExpected) {
    // Only the kind matters to these checks; it decides both how the word is read and which type
    // the message says was expected.
    OpInfo takes_int{"n", ArgKind::Int, nullptr, {}};
    OpInfo takes_flag{"on", ArgKind::Bool, nullptr, {}};
    Arg arg;
    EXPECT_EQ(read_arg("12", takes_int, arg), "");
    EXPECT_EQ(std::get<int32_t>(arg), 12);
    EXPECT_EQ(read_arg("many", takes_int, arg), "expected a 32-bit integer, found \"many\"");
    EXPECT_EQ(std::get<int32_t>(arg), 12);  // untouched by the refusal
    EXPECT_EQ(read_arg("yes", takes_flag, arg), "expected true or false, found \"yes\"");
}

// Children are held by value, so the top list owns the whole tree and pointers into it stay valid
// as long as no list changes.
struct Node {
    std::string name;
    std::vector<Node> children;
};

TEST(WalkPath, NeedsExactlyOneObjectOfEachName) {
    const std::vector<Node> top = {
        {"House", {{"Kitchen", {{"Fridge", {}}}}, {"Hall", {}}, {"Hall", {}}}},
        {"Car", {}},
    };
    // A null parent stands for the top of the scene. The loop goes by reference so that visit
    // receives the address of the node in the tree; a copy would be gone by the time walk_path
    // returns it.
    auto children = [&](const Node* parent, auto&& visit) {
        for (const Node& n : parent ? parent->children : top) visit(&n, n.name);
    };
    struct Case {
        const char* path;
        const char* found;  // name of the node reached, or the failure's wording
    };
    // Empty names are kept as steps: "House//Kitchen" looks for an unnamed object under House, and
    // the slash ending "Car/" asks for one more level. Failures name the parent reached so far,
    // not just the whole path.
    const Case cases[] = {
        {"Car", "Car"},
        {"House/Kitchen/Fridge", "Fridge"},
        {"House/Kitchen/Sink", "path \"House/Kitchen/Sink\" names nothing: no object \"Sink\" under \"House/Kitchen\""},
        {"House/Hall", "path \"House/Hall\" is ambiguous: 2 objects are named \"Hall\" under \"House\""},
        {"Garden", "path \"Garden\" names nothing: no object \"Garden\" at the top of the scene"},
        {"House//Kitchen", "path \"House//Kitchen\" names nothing: no object \"\" under \"House\""},
        {"Car/", "path \"Car/\" names nothing: no object \"\" under \"Car\""},
    };
    for (const Case& c : cases) {
        PathMiss miss;
        // A null result means miss has been filled in, so one comparison covers both outcomes: the
        // name of the node found, or the wording of the failure.
        const Node* n = walk_path<const Node>(c.path, children, miss);
        EXPECT_EQ(n ? n->name : miss.describe(c.path), c.found) << c.path;
    }
}

}  // namespace
}  // namespace fd
