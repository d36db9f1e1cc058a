// Tests for the sandbox analytics SDK: name rules, the events file, failures and the check.
#include "engine/sdk/analytics_sdk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"

namespace fd::test {
namespace {

namespace fs = std::filesystem;
using Params = std::vector<AnalyticsParameter>;

// Checks the static AnalyticsSdk from the name rules down to the lines it writes. An event is
// checked and kept in memory at once, held back while collection is off, and written as one JSON
// line once collection is on; a rejected name or parameter leaves an error line in the log
// instead. The fixture gives every test a private folder for the output file and reads results
// back from events(), the file and the captured log. Since the SDK's state outlives a test,
// TearDown resets it before removing the folder.
class AnalyticsSdkTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Process id and test name together keep tests that run at the same time apart. Leftovers
        // under the same name are removed before the folder is made, so no old lines are counted.
        dir_ = fs::temp_directory_path() /
               ("fd-analytics-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The reset undoes switches such as collection, forced failure and the output path, which
    // would otherwise carry over into the next test of this process.
    void TearDown() override {
        AnalyticsSdk::reset();
        fs::remove_all(dir_);
        WorldTest::TearDown();
    }
    std::string file() const { return (dir_ / "analytics.jsonl").string(); }
    // A file that does not exist reads as an empty list, because the stream fails to open and the
    // loop never runs. Tests use this to show that nothing has been written yet.
    std::vector<std::string> file_lines() const {
        std::ifstream in(file());
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Collects error lines since the last Log::clear_capture(), so a test that counts errors per
    // case has to clear before each one.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : Log::captured())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }
    fs::path dir_;
};

// One table serves both event names and parameter names, as the two follow the same rules.
// `problem` is only a fragment of the error line and is searched for inside it.
struct NameCase {
    std::string name;
    std::string problem;  // "" when accepted
};

// Positions in the messages count bytes from 1: in "two words" the space has index 3 and is
// reported at position 4. Printable characters are quoted, while others appear as hex, so the
// first byte of the accented letter is named as 0xc3. Lengths 40 and 41 sit on both sides of the
// limit.
const std::vector<NameCase> kNames = {
    {"a", ""},
    {"level_started_levelStarted__3", ""},
    {"Z9_", ""},
    {std::string(40, 'x'), ""},
    {std::string(41, 'x'), "it is 41 characters long"},
    {"", "the name is empty"},
    {"1abc", "it starts with '1', not a letter"},
    {"_abc", "it starts with '_', not a letter"},
    {"level_started_levelStarted: 3", "':' at position 27 is not a letter, digit or underscore"},
    {"two words", "' ' at position 4 is not a letter, digit or underscore"},
    {"caf\xc3\xa9", "byte 0xc3 at position 4 is not a letter, digit or underscore"},
    {"a\nb", "byte 0x0a at position 2 is not a letter, digit or underscore"},
};

TEST_F(AnalyticsSdkTest, EventNamesFollowTheRulesAndBadOnesAreDroppedWithAnErrorLine) {
    Log::set_enabled(false);  // the game's switch does not silence the SDK's own errors
    for (const NameCase& c : kNames) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        Log::clear_capture();
        // Accepted events pile up over the whole table, since only the log is cleared per row.
        // Acceptance is therefore measured as growth by exactly one.
        size_t before = AnalyticsSdk::events().size();
        EXPECT_NO_THROW(AnalyticsSdk::log_event(c.name));
        bool accepted = AnalyticsSdk::events().size() == before + 1;
        EXPECT_EQ(accepted, c.problem.empty());
        if (c.problem.empty()) {
            EXPECT_EQ(AnalyticsSdk::events().back().name, c.name);
            EXPECT_TRUE(errors().empty());
        } else {
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_NE(errors()[0].find(c.problem), std::string::npos) << errors()[0];
        }
    }
    Log::clear_capture();
    // The loop above looks only for fragments, so the complete wording, including the rule in
    // brackets, is pinned down once here.
    AnalyticsSdk::log_event("level_started_levelStarted: 3");
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "analytics: event \"level_started_levelStarted: 3\" dropped: ':' at position 27 is not a "
                            "letter, digit or underscore (names are 1-40 letters, digits and underscores, starting "
                            "with a letter)"});
}

TEST_F(AnalyticsSdkTest, ABadParameterIsDroppedAloneAndTheRestKeepTheirOrder) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE("parameter \"" + c.name + "\"");
        Log::clear_capture();
        // The name under test sits between two good parameters, so dropping it must neither lose a
        // neighbour nor change the order.
        AnalyticsSdk::log_event("e", {{"before", "x"}, {c.name, int64_t{1}}, {"after", -2}});
        ASSERT_FALSE(AnalyticsSdk::events().empty());
        // Here the number is a plain int, while the call passed an int64_t. The two have to
        // compare equal.
        Params expected = c.problem.empty() ? Params{{"before", "x"}, {c.name, 1}, {"after", -2}}
                                            : Params{{"before", "x"}, {"after", -2}};
        EXPECT_EQ(AnalyticsSdk::events().back().params, expected);
        EXPECT_EQ(errors().size(), c.problem.empty() ? 0u : 1u);
    }

    // This letter takes two bytes in UTF-8. A hundred of them make 200 bytes but 100 characters
    // and are kept; one more "v" makes 101 characters and the parameter is dropped.
    std::string e_acute = "\xc3\xa9";
    std::string hundred_accents;
    for (int i = 0; i < 100; ++i) hundred_accents += e_acute;
    struct {
        std::string value;
        bool kept;
    } texts[] = {{"", true},
                 {std::string(100, 'v'), true},
                 {std::string(101, 'v'), false},
                 {hundred_accents, true},  // characters count, not bytes
                 {hundred_accents + "v", false}};
    for (auto& t : texts) {
        SCOPED_TRACE("text of " + std::to_string(t.value.size()) + " bytes");
        Log::clear_capture();
        AnalyticsSdk::log_event("e", {{"screen_name", t.value}});
        // A text that is too long costs the event its parameter and not its place: the event is
        // still recorded, with an empty list.
        EXPECT_EQ(AnalyticsSdk::events().back().params.size(), t.kept ? 1u : 0u);
        EXPECT_EQ(errors().empty(), t.kept);
    }

    Log::clear_capture();
    // For a repeated name the first value wins, even when the second has another type. The number
    // 1 stays and the text "2" is reported.
    AnalyticsSdk::log_event("e", {{"level", 1}, {"level", "2"}});
    EXPECT_EQ(AnalyticsSdk::events().back().params, (Params{{"level", 1}}));
    EXPECT_EQ(errors(), std::vector<std::string>{"analytics: parameter \"level\" of event \"e\" dropped: the event "
                                                 "already has a parameter of that name"});
}

TEST_F(AnalyticsSdkTest, EachEventIsOneEscapedJsonLine) {
    // The event is filled in by hand because json_line needs nothing but the event itself, so
    // sequence and frame can be fixed numbers.
    AnalyticsEvent e;
    e.seq = 3;
    e.frame = 120;
    e.name = "ad_impression";
    e.params = {{"q", "say \"hi\"\\ now"},
                {"ctl", "a\nb\tc\rd\x01\x1f\x7f"},
                {"utf8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
                {"bad", "x\xff\xc3(\xed\xa0\x80y"},  // stray, cut and surrogate bytes
                {"value", int64_t{-9000000000}}};
    EXPECT_EQ(AnalyticsSdk::json_line(e),
              "{\"seq\":3,\"frame\":120,\"event\":\"ad_impression\",\"params\":{"
              "\"q\":\"say \\\"hi\\\"\\\\ now\","
              "\"ctl\":\"a\\nb\\tc\\rd\\u0001\\u001f\x7f\","
              "\"utf8\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae\","
              "\"bad\":\"x\\ufffd\\ufffd(\\ufffd\\ufffd\\ufffdy\","
              "\"value\":-9000000000}}");
    // Without parameters the "params" object is still written, so each line has the same four
    // fields.
    e.params.clear();
    EXPECT_EQ(AnalyticsSdk::json_line(e), "{\"seq\":3,\"frame\":120,\"event\":\"ad_impression\",\"params\":{}}");
}

TEST_F(AnalyticsSdkTest, EventsWaitForCollectionThenReachTheFileInOrder) {
    AnalyticsSdk::set_output_file(file());
    // Two frames pass first so that the frame number in the lines is 2 and not a default. Held
    // events keep the frame in which they were logged.
    frames(2);
    AnalyticsSdk::log_event("first");
    AnalyticsSdk::log_event("screen_view", {{"screen_name", "MainMenu"}});
    EXPECT_EQ(AnalyticsSdk::events().size(), 2u);  // accepted at once, kept in memory
    EXPECT_TRUE(file_lines().empty());
    // Turning collection on writes the held events before any new one, which keeps the file in
    // sequence order 1, 2, 3.
    AnalyticsSdk::set_collection_enabled(true);
    AnalyticsSdk::log_event("third", {{"level", 3}});
    EXPECT_EQ(file_lines(), (std::vector<std::string>{
                                "{\"seq\":1,\"frame\":2,\"event\":\"first\",\"params\":{}}",
                                "{\"seq\":2,\"frame\":2,\"event\":\"screen_view\",\"params\":{\"screen_name\":\"MainMenu\"}}",
                                "{\"seq\":3,\"frame\":2,\"event\":\"third\",\"params\":{\"level\":3}}"}));

    // A new run appends to the same file.
    AnalyticsSdk::set_output_file(file());
    // Collection is still on after the path is set again, so this event is written at once. Four
    // lines instead of one show that the old three were not cut off.
    AnalyticsSdk::log_event("fourth");
    EXPECT_EQ(file_lines().size(), 4u);
}

TEST_F(AnalyticsSdkTest, HeldEventsAreCappedAndTheDropIsReported) {
    AnalyticsSdk::set_output_file(file());
    const size_t extra = 5;
    // Five more than the limit are logged while collection is off, and the oldest give way. Events
    // 1 to 5 are lost, so the first line in the file carries sequence number 6.
    for (size_t i = 0; i < AnalyticsSdk::kMaxHeld + extra; ++i) AnalyticsSdk::log_event("e");
    AnalyticsSdk::set_collection_enabled(true);
    auto lines = file_lines();
    ASSERT_EQ(lines.size(), AnalyticsSdk::kMaxHeld);
    EXPECT_TRUE(lines.front().starts_with("{\"seq\":6,")) << lines.front();
    EXPECT_TRUE(logged("analytics: 5 events logged while collection was off were dropped (at most " +
                       std::to_string(AnalyticsSdk::kMaxHeld) + " are kept)"));
}

TEST_F(AnalyticsSdkTest, AnUnwritableFileIsReportedOnceAndEventsStayInMemory) {
    std::ofstream(dir_ / "plain") << "not a folder";
    // The parent of this path is a regular file, so the output can neither be opened nor its
    // folder created, whatever rights the user has.
    AnalyticsSdk::set_output_file((dir_ / "plain" / "analytics.jsonl").string());
    AnalyticsSdk::set_collection_enabled(true);
    AnalyticsSdk::log_event("a");
    AnalyticsSdk::log_event("b");
    EXPECT_EQ(AnalyticsSdk::events().size(), 2u);
    // Two events met the same failure but only one error line may come, otherwise a bad path would
    // fill the log with one line per event.
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(errors()[0].starts_with("analytics: cannot write events to ")) << errors()[0];
}

TEST_F(AnalyticsSdkTest, AFailingSdkThrowsAndRecordsNothing) {
    AnalyticsSdk::set_failing(true);
    EXPECT_THROW(AnalyticsSdk::log_event("a"), AnalyticsError);
    EXPECT_THROW(AnalyticsSdk::log_event("a", {{"level", 1}}), AnalyticsError);
    bool called = false;
    // A failing SDK throws from the check itself and must not also answer later. The frames below
    // give a late answer the chance to show up.
    EXPECT_THROW(AnalyticsSdk::check_and_fix_dependencies([&](DependencyStatus) { called = true; }), AnalyticsError);
    frames(3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(AnalyticsSdk::events().empty());
    AnalyticsSdk::set_failing(false);
    AnalyticsSdk::log_event("a");
    // The count is 1 and not 3: the calls that threw were not stored for later.
    EXPECT_EQ(AnalyticsSdk::events().size(), 1u);
}

TEST_F(AnalyticsSdkTest, CheckAnswersOnTheMainThreadInTheNextFrame) {
    std::ofstream(dir_ / "plain") << "not a folder";
    struct {
        const char* what;
        // With no forced result the check looks at the output path itself. A forced one wins over
        // that, as the "forced" row shows with a writable file.
        std::optional<DependencyStatus> forced;
        std::string output;
        DependencyStatus expected;
    } cases[] = {
        {"nothing to write", std::nullopt, "", DependencyStatus::Available},
        {"writable file", std::nullopt, file(), DependencyStatus::Available},
        {"file under a plain file", std::nullopt, (dir_ / "plain" / "a.jsonl").string(),
         DependencyStatus::OutputUnwritable},
        {"forced", DependencyStatus::Disabled, file(), DependencyStatus::Disabled},
        {"forced other", DependencyStatus::Other, "", DependencyStatus::Other},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyticsSdk::set_dependency_result(c.forced);
        AnalyticsSdk::set_output_file(c.output);
        std::vector<DependencyStatus> answers;
        std::thread::id on;
        AnalyticsSdk::check_and_fix_dependencies([&](DependencyStatus s) {
            answers.push_back(s);
            on = std::this_thread::get_id();
        });
        // The answer must not arrive inside the call, so callers can finish their own set-up
        // before the continuation runs.
        EXPECT_TRUE(answers.empty());
        frames(1);
        ASSERT_EQ(answers, std::vector<DependencyStatus>{c.expected});
        EXPECT_EQ(on, std::this_thread::get_id());
        // Two further frames make sure that one request is answered once and is not repeated every
        // frame.
        frames(2);
        EXPECT_EQ(answers.size(), 1u);
    }
    EXPECT_TRUE(fs::exists(file()));  // the writable case created it
}

TEST_F(AnalyticsSdkTest, ChecksAreStillAnsweredAfterAWorldReset) {
    int answers = 0;
    AnalyticsSdk::check_and_fix_dependencies([&](DependencyStatus) { ++answers; });
    frames(1);
    // The SDK has to attach itself to the world again for the next check. If it trusted its
    // earlier hook, the second answer would never come and the count would stay at 1.
    world().reset();  // drops every end-of-frame hook
    AnalyticsSdk::check_and_fix_dependencies([&](DependencyStatus) { ++answers; });
    frames(1);
    EXPECT_EQ(answers, 2);

    // A failing continuation is reported and does not stop the next one.
    AnalyticsSdk::check_and_fix_dependencies([](DependencyStatus) { throw std::runtime_error("boom"); });
    AnalyticsSdk::check_and_fix_dependencies([&](DependencyStatus) { ++answers; });
    frames(1);
    EXPECT_EQ(answers, 3);
    EXPECT_TRUE(logged("analytics: the dependency check's continuation failed: boom"));
}

}  // namespace
}  // namespace fd::test
