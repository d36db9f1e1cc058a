// Outside input checked where it enters: file reading, text, numbers, and the YAML
// every asset kind is read through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/animation/cutscene.h"
#include "engine/core/args.h"
#include "engine/core/assets.h"
#include "engine/core/input_file.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/yaml_read.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/services/services.h"

namespace fd {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty scratch folder and removes it afterwards. The process id in the path
// keeps test processes running side by side apart, while tests within one process reuse the same
// path in turn.
class InputChecks : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testing::TempDir() + "fd-input-" + std::to_string(::getpid());
        // Clears what an interrupted run with the same process id may have left: mkfifo fails if
        // the name already exists, and a stale file would spoil the "missing" case.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode writes the bytes as given, NUL and invalid UTF-8 included. The stream is a
    // temporary that closes at the end of its statement, so the contents are flushed before the
    // path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string dir_;
};

TEST_F(InputChecks, OnlyRegularFilesUnderTheLimitAreRead) {
    // `make` puts something at the path, or nothing for the missing file, and `says` is the
    // message expected after "<path>: ".
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a pipe (FIFO), not a file"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"large", [](const std::string& p) { std::ofstream(p) << std::string(101, 'x'); },
         "is 101 bytes, over the limit of 100 bytes for this kind of file"},
        {"missing", [](const std::string&) {}, "no such file"},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ + "/" + c.name;
        // An ASSERT inside `make` leaves just the lambda, so after a failed mkfifo the checks
        // below still run and fail on the message too.
        c.make(path);
        // Starts non-empty so that the last check proves a refusal clears the buffer instead of
        // leaving earlier contents in it. For the pipe the refusal also has to come without a
        // blocking open, which would wait for a writer that never arrives.
        std::string out = "old", error;
        EXPECT_FALSE(read_input_file(path, 100, out, error)) << c.name;
        EXPECT_EQ(error, path + ": " + c.says);
        EXPECT_TRUE(out.empty());
    }
    std::string out, error;
    // The limit is inclusive: 100 bytes pass with a limit of 100, and the 101 bytes of the "large"
    // case do not.
    EXPECT_TRUE(read_input_file(write("fits", std::string(100, 'x')), 100, out, error)) << error;
    EXPECT_EQ(out.size(), 100u);
}

TEST(TextChecks, NumbersAreDecimalFiniteAndWhole) {
    using namespace std::string_literals;
    // `value` is looked at just for accepted texts. The s suffix on "1\0junk" keeps the bytes
    // after the NUL; a plain literal would end there and arrive as a valid "1".
    struct Case {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"-2", true, -2}, {"+3", true, 3}, {"1e-5", true, 1e-5}, {"200", true, 200},
        {"1\0junk"s, false, 0}, {"0x7fffffff", false, 0}, {"inf", false, 0}, {"nan", false, 0},
        {"1e300", false, 0}, {" 1", false, 0}, {"1 ", false, 0}, {"", false, 0}, {"+-1", false, 0},
        {"++1", false, 0}, {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // A marker that no accepted case produces, so a refused text that still wrote to the
        // output shows up as a changed value.
        float f = -1;
        EXPECT_EQ(read_float(c.text, f), c.ok) << c.text;
        // 1e-5 has no exact binary form, so accepted values are compared as floats with a few
        // units of rounding allowed.
        if (c.ok) EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << c.text;
        else EXPECT_EQ(f, -1) << "unchanged on refusal: " << c.text;
    }
    double d = 0;
    // The range depends on the type read into: 1e300 is refused as a float above but fits a
    // double, whose largest value is about 1.8e308. 1e400 is past that as well.
    EXPECT_TRUE(read_number("1e300", d));
    EXPECT_FALSE(read_number("1e400", d));
    int32_t i = 0;
    EXPECT_FALSE(read_int("7\0"s, i));
    // One more than the largest int32_t, 2147483647. It has to be refused, not wrapped round to a
    // negative number.
    EXPECT_FALSE(read_int("2147483648", i));
}

TEST(TextChecks, TextIsUtf8WithoutNul) {
    using namespace std::string_literals;
    // `bad_at` is a byte offset, not a count of characters, and npos means nothing was found. It
    // points at the start of the faulty sequence: "ab\xff" passes two bytes and gives 2.
    struct Case {
        std::string text;
        size_t bad_at;
    } cases[] = {
        {"plain", std::string::npos}, {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\xb3", std::string::npos},
        {"a\0b"s, 1}, {"\xc3", 0}, {"x\xc0\xaf", 1}, {"\xed\xa0\x80", 0}, {"\xf4\x90\x80\x80", 0}, {"ab\xff", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(bad_text_at(c.text), c.bad_at) << c.text;
}

// Every kind of YAML file refuses what yaml-cpp would let through, at the line and column.
TEST_F(InputChecks, EveryYamlKindRefusesAliasesDuplicatesNulAndBadNumbers) {
    using Load = std::function<std::string(const std::string& file)>;
    // Scene and settings loading collect a list of errors where the others fill one string. Taking
    // the first entry gives them one shape, and an empty list becomes an empty string, so a file
    // that wrongly loads fails the checks below instead of indexing an empty vector.
    auto first = [](const std::vector<std::string>& errors) { return errors.empty() ? std::string() : errors[0]; };
    // Adapts each loader to one signature: a path in, the error text out. What was loaded is
    // dropped, since just the refusal is tested.
    const std::pair<const char*, Load> kinds[] = {
        {"scene", [&](const std::string& f) {
             std::vector<std::string> e;
             SceneFile::read(f, f, e);
             return first(e);
         }},
        {"mesh", [](const std::string& f) { std::string e; Mesh::load(f, e); return e; }},
        {"material", [](const std::string& f) { std::string e; Material::load(f, e); return e; }},
        {"animation", [](const std::string& f) { std::string e; AnimationSet::load(f, e); return e; }},
        {"cutscene", [](const std::string& f) { std::string e; Cutscene::load(f, e); return e; }},
        {"settings", [&](const std::string& f) {
             Settings s;
             std::vector<std::string> e;
             s.load(f, e);
             return first(e);
         }},
    };
    // A row marked "*" is run through all six kinds, the others through the kind they name, which
    // makes 7 * 6 + 7 = 49 loads. Positions count from 1: in "a: &x [1]" the anchor is at 1:4, and
    // of 65 opening brackets the last, at 1:65, is the first one past 64 levels.
    struct Case {
        const char* kind;
        std::string text, error;
    } cases[] = {
        // The same faults, whatever the kind.
        {"*", "a: &x [1]\nb: *x\n", "1:4: anchors (&name) are not allowed in our files: write the value out"},
        {"*", "a: 1\nb: { c: 2, c: 3 }\n", "2:12: duplicate key \"c\""},
        {"*", "a: \"x\\0y\"\n", "1:4: text holds a NUL character"},
        {"*", "a: 1\nb: \xff\n", "2:4: the file is not valid UTF-8"},
        {"*", "? [a]\n: 1\n", "1:3: a key must be plain text, not a list or a mapping"},
        {"*", "a: 1\n---\nb: 2\n", "one document per file"},
        {"*", std::string(65, '[') + std::string(65, ']'), "1:65: nested more than 64 levels deep"},
        // The faults found in each kind.
        {"mesh", "vertices: [[0x10, 0, 0]]\n", "1:13: expected a position [x, y, z]"},
        {"material", "floats: { a: 0.5, a: 0.9 }\n", "1:19: duplicate key \"a\""},
        {"material", "color: [\"1 \", 0, 0]\n", "1:8: expected a colour [r, g, b] or [r, g, b, a]"},
        {"animation", "name: a\nclips: [x]\nname: b\n", "3:1: duplicate key \"name\""},
        {"cutscene", "duration: \"2 \"\ntracks: []\n", "1:11: expected a number"},
        {"settings", "links:\n  a: \"https://x.example/ok\"\n  b: \"https://x.example\\0.evil\"\n", "3:6: text holds a NUL character"},
        {"settings", "links:\n  a: \"https://x.example/a b\"\n", "link \"a\" must be an https:// address without spaces"},
    };
    // The checks in the loop are EXPECTs, which carry on after a failure, so the line that turns
    // terminal output back on is still reached.
    Log::set_terminal(false);
    for (const Case& c : cases)
        for (const auto& [kind, load] : kinds) {
            // Both sides are turned into std::string where needed, because comparing two char
            // pointers would compare addresses and not the text.
            if (std::string(c.kind) != "*" && c.kind != std::string(kind)) continue;
            // One file name per kind, so each case overwrites the file of the case before it.
            const std::string file = write(std::string(kind) + ".yaml", c.text);
            const std::string error = load(file);
            // A search within the message, since the expected texts leave out the file name, and
            // some leave out the position too.
            EXPECT_NE(error.find(c.error), std::string::npos) << kind << ": " << c.text << "\n-> " << error;
            // rfind with position 0 can match only at the start, so this means "begins with the
            // file name". An empty error fails here as well.
            EXPECT_EQ(error.rfind(file + ":", 0), 0u) << kind << ": " << error;
        }
    Log::set_terminal(true);
}

TEST_F(InputChecks, NestedAliasesAreRefusedBeforeTheyExpand) {
    // Ten levels of ten aliases each: 10^10 scalars once expanded.
    std::string text = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    // Each key is a list of ten aliases to the key before it: b is [*a, *a, ...] and so stands for
    // a hundred x, c for a thousand, and so on up to k.
    for (char c = 'b'; c <= 'k'; ++c) {
        const std::string prev(1, char(c - 1));
        text += std::string(1, c) + ": &" + c + " [";
        for (int i = 0; i < 10; ++i) text += (i ? ", *" : "*") + prev;
        text += "]\n";
    }
    std::string error;
    // The position reported is the first anchor, on the first line, ahead of any alias in the
    // text.
    EXPECT_FALSE(parse_yaml_text(text, "bomb.yaml", error));
    EXPECT_EQ(error, "bomb.yaml:1:4: anchors (&name) are not allowed in our files: write the value out");
}

// A material, mesh or sound that is there but is no file says what it is instead.
TEST_F(InputChecks, AnAssetThatIsNoFileIsRefusedWithTheReason) {
    // The asset root is shared by the whole process, so it is put back at the end for the tests
    // that follow.
    const std::string saved = Assets::root();
    Assets::set_root(dir_);
    using Load = std::function<std::string(const std::string& path)>;
    // `path` is relative to the asset root, and `kind` is the noun used in the message, which for
    // AudioClip is "audio clip".
    struct Case {
        const char* path;
        Load load;
        const char* kind;
    } cases[] = {
        {"m.yaml", [](const std::string& p) { std::string e; Assets::load<Material>(p, e); return e; }, "material"},
        {"v.yaml", [](const std::string& p) { std::string e; Assets::load<Mesh>(p, e); return e; }, "mesh"},
        {"a.wav", [](const std::string& p) { std::string e; Assets::load<AudioClip>(p, e); return e; }, "audio clip"},
    };
    for (const Case& c : cases) {
        // The pipe and the folder need different names to exist side by side. Putting "dir-" in
        // front keeps the file ending, as in "dir-a.wav".
        const std::string fifo = c.path, folder = std::string("dir-") + c.path;
        ASSERT_EQ(::mkfifo((dir_ + "/" + fifo).c_str(), 0600), 0);
        fs::create_directory(dir_ + "/" + folder);
        // The message holds the name as it was asked for and then, in brackets, the full path with
        // the reason.
        EXPECT_EQ(c.load(fifo), std::string("cannot read the ") + c.kind + " \"" + fifo + "\" (" + dir_ + "/" + fifo +
                                    " is a pipe (FIFO), not a file)");
        EXPECT_EQ(c.load(folder), std::string("cannot read the ") + c.kind + " \"" + folder + "\" (" + dir_ + "/" +
                                      folder + " is a folder, not a file)");
    }
    Assets::set_root(saved);
}

TEST(AssetPaths, ANameTooLongForTheFilesystemIsAMissingAsset) {
    std::string error;
    // 300 characters exceed the 255 bytes that common filesystems allow for one name, so the
    // lookup fails with a different system error than a missing file. That still has to end as a
    // null result with a message, not as an exception.
    EXPECT_EQ(Assets::load<Material>("materials/" + std::string(300, 'a') + ".yaml", error), nullptr);
    EXPECT_NE(error.find("no material at"), std::string::npos) << error;
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
}

TEST(LogCapture, KeepsTheLatestLinesOnly) {
    Log::set_terminal(false);
    Log::clear_capture();
    // The count includes lines that have since been dropped, so a mark taken now stays usable
    // after the capture overflows.
    const uint64_t mark = Log::capture_count();
    for (size_t i = 0; i < Log::kCaptureLines + 10; ++i) Log::engine(LogLevel::Info, "line " + std::to_string(i));
    Log::set_terminal(true);
    EXPECT_EQ(Log::captured().size(), Log::kCaptureLines);
    EXPECT_EQ(Log::captured().front().text, "line 10");
    EXPECT_EQ(Log::capture_count(), mark + Log::kCaptureLines + 10);
    // Two before the current count asks for the last two lines. Numbering starts at 0, so these
    // are kCaptureLines + 8 and + 9.
    const std::vector<std::string> tail = Log::lines_since(Log::capture_count() - 2);
    EXPECT_EQ(tail, (std::vector<std::string>{"line " + std::to_string(Log::kCaptureLines + 8),
                                              "line " + std::to_string(Log::kCaptureLines + 9)}));
    EXPECT_EQ(Log::lines_since(mark).size(), Log::kCaptureLines) << "lines dropped since the mark are gone";
}

// The log on disk stays bounded: at its limit it becomes the one old copy; a line quoting a
// huge input is cut.
TEST_F(InputChecks, TheLogFileRotatesAtItsLimitAndCutsHugeLines) {
    const std::string log = dir_ + "/familyday.log";
    Log::set_terminal(false);
    ASSERT_TRUE(Log::open_file(log));
    const std::string line(1000, 'l');
    for (int i = 0; i < 2600; ++i) Log::engine(LogLevel::Info, line);  // 2.5 times the limit
    // 7 << 20 is 7340032 bytes. With the six of "huge: " the message is 7340038 bytes long, the
    // number the cut line has to state.
    Log::engine(LogLevel::Error, "huge: " + std::string(7 << 20, 'h'));
    Log::close_file();
    Log::set_terminal(true);
    EXPECT_LE(fs::file_size(log), Log::kMaxFileBytes);
    ASSERT_TRUE(fs::exists(log + ".1"));
    // The old copy may run over the limit by one message and its newline; the current file may
    // not.
    EXPECT_LE(fs::file_size(log + ".1"), Log::kMaxFileBytes + line.size() + 1);
    // The lines above fill the log more than once, so a later rotation has to replace the old copy
    // instead of numbering a further one.
    EXPECT_FALSE(fs::exists(log + ".2"));
    std::ifstream in(log);
    // The huge message was logged last, so it is the last line of the current file however often
    // the log rotated before it.
    std::string last, l;
    while (std::getline(in, l)) last = l;
    // The spare 100 bytes leave room for what is written around the cut text, such as the note
    // with the original size.
    EXPECT_LT(last.size(), Log::kMaxLineBytes + 100);
    EXPECT_NE(last.find("(line cut: " + std::to_string(6 + (7 << 20)) + " bytes)"), std::string::npos);
    // A log already past the limit when the game starts is rotated first.
    std::ofstream(log, std::ios::trunc) << std::string(Log::kMaxFileBytes + 10, 'o');
    ASSERT_TRUE(Log::open_file(log));
    Log::close_file();
    // Opening alone did the rotation: nothing was logged, the current file is empty, and the
    // oversized contents replaced the earlier old copy whole.
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_EQ(fs::file_size(log + ".1"), Log::kMaxFileBytes + 10);
}

}  // namespace
}  // namespace fd
