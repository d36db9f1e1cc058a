// Tests for the preference store: values, the file format, damaged files and killed writers.
#include "engine/services/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "progress/keys.h"

namespace fd {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Values = std::map<std::string, int32_t, std::less<>>;

// A path that cannot be opened gives an empty string, the same as an empty file, so tests that
// must tell the two apart ask fs::exists() as well.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next line runs. Parent folders are not created, and a failed write goes unnoticed here.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the texts of the captured Error lines in log order, so the result outlives a later
// Log::clear_capture(). Tests that count errors clear the capture first, to leave out those of
// earlier steps.
std::vector<std::string> engine_errors() {
    std::vector<std::string> out;
    for (const LogLine& line : Log::captured()) {
        if (line.level == LogLevel::Error) out.push_back(line.text);
    }
    return out;
}

// Error lines of the form "<path>:<line>: ...", as the parser reports bad lines.
std::vector<std::string> line_reports(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& text : engine_errors()) {
        // The digit after the colon tells a line report from other messages about the same file:
        // "<path>:2: ..." is taken, "<path>: ..." has a space there and is not. The size check
        // keeps that index inside the text, and the cast is needed because isdigit() is undefined
        // for negative char values.
        if (text.starts_with(path + ":") && text.size() > path.size() + 1 &&
            std::isdigit(static_cast<unsigned char>(text[path.size() + 1]))) {
            out.push_back(text);
        }
    }
    return out;
}

// Gives each test a folder of its own, so that files() can be compared with an exact list and no
// test sees another's backups or temporaries.
class PrefsTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X's in place, so it needs this writable string,
        // which afterwards holds the real folder name.
        std::string pattern = testing::TempDir() + "prefs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
        path_ = dir_ + "/prefs.txt";
        Log::clear_capture();
    }
    void TearDown() override {
        // The error_code overload does not throw, so a folder that cannot be removed does not turn
        // into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Lists the test folder itself, without descending into subfolders. The names are sorted
    // because directory iteration has no defined order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
    std::string path_;
};

TEST_F(PrefsTest, ValuesPersistInASortedReadableFile) {
    PrefsStore store;
    ASSERT_TRUE(store.open(path_));
    // Asking for an absent key gives 0 and must not create it: the file compared below has no
    // "never.set" line.
    EXPECT_EQ(store.get_int("never.set"), 0);
    store.set_int("b", 2);
    store.set_int("with space", -3);
    store.set_int("a", 7);
    // The second set of "a" replaces the 7, which therefore must not appear in the file.
    store.set_int("a", 1);
    EXPECT_EQ(store.get_int("a"), 1);
    EXPECT_FALSE(fs::exists(path_)) << "nothing reaches the disk before flush";
    ASSERT_TRUE(store.flush());

    // The whole file is compared, which pins the header, the order by key rather than by insertion
    // (b, with space, a) and the escaping of a space as %20.
    EXPECT_EQ(read_bytes(path_),
              "# Family Day saved progress: one \"key = value\" per line\n"
              "a = 1\n"
              "b = 2\n"
              "with%20space = -3\n");
    EXPECT_EQ(files(), std::vector<std::string>{"prefs.txt"}) << "no temporary file left";

    PrefsStore reopened;
    ASSERT_TRUE(reopened.open(path_));
    EXPECT_EQ(reopened.values(), (Values{{"a", 1}, {"b", 2}, {"with space", -3}}));

    // clear() counts as a change: the flush after it must write a file without values. A third
    // store reads it back, since `reopened` could answer from memory.
    reopened.clear();
    EXPECT_EQ(reopened.get_int("a"), 0);
    ASSERT_TRUE(reopened.flush());
    PrefsStore emptied;
    ASSERT_TRUE(emptied.open(path_));
    EXPECT_TRUE(emptied.values().empty());
    EXPECT_TRUE(engine_errors().empty());
}

TEST_F(PrefsTest, CheckpointKeysSurviveARestart) {
    PrefsStore& global = PrefsStore::global();
    ASSERT_TRUE(global.open(path_));
    // PlayerPrefs works on the global store, so these values reach path_ through global.flush().
    PlayerPrefs::SetInt(keys::is_restart_scene, 1);
    PlayerPrefs::SetInt(keys::force_pos_to_set_restart_scene, 2);
    PlayerPrefs::SetInt(keys::trigger_from_start, 5);
    ASSERT_TRUE(global.flush());

    ASSERT_TRUE(global.open(path_));  // what a restart of the game does
    EXPECT_EQ(PlayerPrefs::GetInt(keys::is_restart_scene), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::force_pos_to_set_restart_scene), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::trigger_from_start), 5);

    // Zero is stored like any other value and does not delete the key. get_int() gives 0 for an
    // absent key too, so the whole map is compared below to see that the entries are there.
    for (std::string_view key : {keys::is_restart_scene, keys::force_pos_to_set_restart_scene, keys::trigger_from_start}) {
        PlayerPrefs::SetInt(key, 0);
    }
    ASSERT_TRUE(global.flush());
    PrefsStore restarted;
    ASSERT_TRUE(restarted.open(path_));
    EXPECT_EQ(
        restarted.values(),
        (Values{{std::string(keys::force_pos_to_set_restart_scene), 0},
                {std::string(keys::is_restart_scene), 0},
                {std::string(keys::trigger_from_start), 0}}));
    // The global store outlives this test, so it is taken off path_ before TearDown removes the
    // folder.
    global.open_in_memory();
}

TEST_F(PrefsTest, OddKeysRoundTrip) {
    // Each key would break a naive writer: "a=b" and "=" hold the separator, "#not a comment"
    // would be skipped as a comment, and a newline would split the line. "%41" and "A" check that
    // the percent sign itself is escaped; written as it is, "%41" would be read back as "A" and
    // the two entries would collide.
    const Values odd = {
        {"with space", 1},
        {"a=b", 2},
        {"=", 3},
        {"h\xC3\xA9llo", 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 5},
        {"%41", 6},
        {"A", 7},
        {"#not a comment", 8},
        {" padded ", 9},
        {"tab\tand\nnewline", 10},
        {"100%", 11},
        {"plain.key_with-dashes", 12},
        {"\x01\x7f\xff", 13},
    };
    PrefsStore store;
    ASSERT_TRUE(store.open(path_));
    for (const auto& [key, value] : odd) store.set_int(key, value);
    ASSERT_TRUE(store.flush());

    // Every line on disk is a comment or a plain, escaped "key = value".
    const std::regex line_shape("#.*|[A-Za-z0-9_.%-]+ = -?[0-9]+");
    std::istringstream text(read_bytes(path_));
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_match(line, line_shape)) << line;
    }
    // The newline in front of the key pins the match to the start of a line; the header comment
    // guarantees that one comes before it.
    EXPECT_NE(read_bytes(path_).find("\nplain.key_with-dashes = 12\n"), std::string::npos)
        << "plain keys are written as they are";

    PrefsStore reopened;
    ASSERT_TRUE(reopened.open(path_));
    EXPECT_EQ(reopened.values(), odd);
    EXPECT_TRUE(engine_errors().empty());
}

// One input file and what open() must make of it. A damaged case must hold exactly one bad line,
// because the test expects exactly one report.
struct FileCase {
    const char* name;
    // A std::string, not a char pointer, because the binary case contains a zero byte that would
    // end a C string early.
    std::string text;
    // Counted from 1, with blank and comment lines included, as an editor shows them.
    int bad_line;  // 0 when the file is clean
    Values kept;
};

TEST_F(PrefsTest, DamagedFileReportsTheLineKeepsABackupAndTheGoodValues) {
    const FileCase cases[] = {
        {"tolerated whitespace, CRLF, comments and the int32 limits",
         "  a\t=\t-7  \r\n\n# note\r\nb=2147483647\nc = -2147483648",
         0,
         {{"a", -7}, {"b", 2147483647}, {"c", -2147483647 - 1}}},
        {"no '='", "a = 1\nabc\nb = 2\n", 2, {{"a", 1}, {"b", 2}}},
        {"empty key", "# header\n = 5\nb = 2\n", 2, {{"b", 2}}},
        {"bad escape", "a = 1\nb%zz = 2\n", 2, {{"a", 1}}},
        {"cut escape", "b%4 = 2\na = 1\n", 1, {{"a", 1}}},
        {"raw space in key", "my key = 3\nb = 2\n", 1, {{"b", 2}}},
        {"not an integer", "a = x\nb = 2\n", 1, {{"b", 2}}},
        {"trailing junk", "b = 2\na = 12abc\n", 2, {{"b", 2}}},
        {"no value", "a =\nb = 2", 1, {{"b", 2}}},
        {"above int32", "a = 2147483648\nb = 2\n", 1, {{"b", 2}}},
        {"below int32", "b = 2\na = -2147483649\n", 2, {{"b", 2}}},
        {"duplicate key", "a = 1\nb = 2\na = 3\n", 3, {{"a", 1}, {"b", 2}}},
        {"binary garbage", "a = 1\n\0\x01\xff\nb = 2\n"s, 2, {{"a", 1}, {"b", 2}}},
        {"bad line far down",
         "# c\n\na = 1\n\n# c\nb = 2\n?\nc = 3\n",
         7,
         {{"a", 1}, {"b", 2}, {"c", 3}}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // `c` refers to the array element itself, so the pointer difference is its index. With a
        // folder for each case, every backup is numbered from .bad-1 again.
        const std::string path = dir_ + "/" + std::to_string(&c - cases) + "/prefs.txt";
        fs::create_directories(fs::path(path).parent_path());
        write_bytes(path, c.text);
        Log::clear_capture();

        PrefsStore store;
        ASSERT_TRUE(store.open(path));
        EXPECT_EQ(store.values(), c.kept);
        const std::vector<std::string> reports = line_reports(path);
        const std::string backup = path + ".bad-1";

        // The tolerated case has tabs, CRLF and a comment that a rewrite would change, so equal
        // bytes after flush() show that loading alone does not make the store dirty.
        if (c.bad_line == 0) {
            EXPECT_TRUE(engine_errors().empty());
            EXPECT_FALSE(fs::exists(backup));
            ASSERT_TRUE(store.flush());
            EXPECT_EQ(read_bytes(path), c.text) << "a clean file is not rewritten";
            continue;
        }
        // Fatal on a mismatch, because reports[0] is read next.
        ASSERT_EQ(reports.size(), 1u);
        // For the "no '='" case, at index 1, the report must start with "<dir>/1/prefs.txt:2: ".
        EXPECT_TRUE(reports[0].starts_with(path + ":" + std::to_string(c.bad_line) + ": "))
            << reports[0];
        EXPECT_NE(reports[0].find("expected"), std::string::npos) << reports[0];
        // The backup has to exist right after open(), before any flush() can overwrite the
        // original.
        ASSERT_TRUE(fs::exists(backup));
        EXPECT_EQ(read_bytes(backup), c.text);

        // The next flush replaces the damaged file with a clean one, without being asked twice.
        ASSERT_TRUE(store.flush());
        // No value was set since open(), so it is the damage alone that gives this flush something
        // to write.
        EXPECT_NE(read_bytes(path), c.text);
        Log::clear_capture();
        PrefsStore reopened;
        // Loading once more without errors shows that the bad line is gone from the file and the
        // kept values were written.
        ASSERT_TRUE(reopened.open(path));
        EXPECT_TRUE(engine_errors().empty());
        EXPECT_EQ(reopened.values(), c.kept);
    }
}

TEST_F(PrefsTest, EachDamageGetsItsOwnBackup) {
    write_bytes(path_, "first damage\n");
    PrefsStore store;
    ASSERT_TRUE(store.open(path_));
    // The file is damaged a second time with no flush between. A single fixed backup name would
    // lose the first copy here; the store has to move on to the next number instead. Reading a as
    // 4 shows that the second open() really loaded the new text.
    write_bytes(path_, "a = 4\nsecond damage\n");
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.get_int("a"), 4);
    EXPECT_EQ(read_bytes(path_ + ".bad-1"), "first damage\n");
    EXPECT_EQ(read_bytes(path_ + ".bad-2"), "a = 4\nsecond damage\n");
}

TEST_F(PrefsTest, OpenPreparesTheFolderAndSweepsTemporaries) {
    const std::string nested = dir_ + "/save/slot/prefs.txt";
    PrefsStore store;
    // Neither "save" nor "slot" exists yet: open() has to create the whole chain of folders, and a
    // missing file counts as an empty store, not as an error.
    ASSERT_TRUE(store.open(nested));
    EXPECT_TRUE(store.values().empty());
    store.set_int("a", 1);
    ASSERT_TRUE(store.flush());

    // Leftovers of a killed writer go; the file itself and unrelated files stay.
    write_bytes(nested + ".tmp-12345", "a = 99\n");
    // The sweep goes by the prefix "prefs.txt.tmp-", so a name with nothing after the dash goes
    // too, while other.txt.tmp-1 belongs to another file and stays.
    write_bytes(nested + ".tmp-", "half");
    write_bytes(dir_ + "/save/slot/other.txt.tmp-1", "not ours");
    write_bytes(nested + ".bad-1", "kept");
    ASSERT_TRUE(store.open(nested));
    // The leftover held a = 99, so reading 1 shows that a temporary is not taken for the saved
    // file.
    EXPECT_EQ(store.get_int("a"), 1);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ + "/save/slot")) {
        left.push_back(e.path().filename());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other.txt.tmp-1", "prefs.txt", "prefs.txt.bad-1"}));

    // A folder that cannot exist is the one failure open() admits to.
    write_bytes(dir_ + "/plainfile", "");
    Log::clear_capture();
    // The path needs a folder below a regular file, which no user can create, root included.
    EXPECT_FALSE(store.open(dir_ + "/plainfile/sub/prefs.txt"));
    ASSERT_EQ(engine_errors().size(), 1u);
    EXPECT_NE(engine_errors()[0].find(dir_ + "/plainfile"), std::string::npos);
}

TEST_F(PrefsTest, FailedFlushKeepsValuesAndRetries) {
    PrefsStore memory;
    memory.open_in_memory();
    memory.set_int("a", 1);
    // With no file behind it, an in-memory store reports a successful flush and keeps its values.
    EXPECT_TRUE(memory.flush());
    EXPECT_EQ(memory.get_int("a"), 1);

    PrefsStore store;
    ASSERT_TRUE(store.open(path_));
    store.set_int("a", 1);
    ASSERT_TRUE(store.flush());
    store.set_int("a", 2);

    // A folder in the way of the temporary file makes the save fail even for root.
    const std::string blocker = path_ + ".tmp-" + std::to_string(::getpid());
    // The blocker has to match the store's own temporary name: the path, ".tmp-" and the process
    // id. It is made after open(), since open() sweeps names of that form.
    ASSERT_TRUE(fs::create_directory(blocker));
    Log::clear_capture();
    EXPECT_FALSE(store.flush());
    const std::vector<std::string> errors = engine_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path_), std::string::npos) << errors[0];
    // EISDIR is what the system answers when a folder is opened for writing, so the log must carry
    // the system's reason.
    EXPECT_NE(errors[0].find(std::strerror(EISDIR)), std::string::npos) << errors[0];
    EXPECT_EQ(store.get_int("a"), 2);
    // The capture is not cleared between the two failing flushes, so the count of 1 below covers
    // both of them.
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(engine_errors().size(), 1u) << "a save retried every frame is reported once";
    PrefsStore on_disk;
    ASSERT_TRUE(on_disk.open(path_));
    EXPECT_EQ(on_disk.get_int("a"), 1) << "the old file is untouched";

    fs::remove(blocker);
    ASSERT_TRUE(store.flush()) << "still dirty, so the retry writes";
    // Checked before the next open(), while the last captured line is still the one from this
    // flush.
    EXPECT_EQ(Log::captured().back().text, "preferences saved again to " + path_);
    ASSERT_TRUE(on_disk.open(path_));
    EXPECT_EQ(on_disk.get_int("a"), 2);
}

// Writes rounds of equal values until killed; tells the parent once the first round is saved.
[[noreturn]] void write_until_killed(const std::string& path, const std::vector<std::string>& keys,
                                     int ready_fd) {
    // Runs in a forked child, where gtest checks would be lost with the process. Each failure has
    // its own exit code for the parent to print, and _exit() keeps the child from running the
    // parent's exit handlers or flushing its inherited output buffers.
    PrefsStore store;
    if (!store.open(path)) ::_exit(2);
    // Continues from the round in the file, so the numbers grow across writers: if the last one
    // left 7, this one starts at 8. A missing file reads as 0 and gives round 1.
    for (int32_t round = store.get_int(keys[0]) + 1;; ++round) {
        for (const std::string& key : keys) store.set_int(key, round);
        if (!store.flush()) ::_exit(3);
        // The byte is sent after the first successful flush and just once; from then on the parent
        // may kill at any moment and still find a whole file.
        if (ready_fd >= 0) {
            const char byte = 1;
            if (::write(ready_fd, &byte, 1) != 1) ::_exit(4);
            ::close(ready_fd);
            ready_fd = -1;
        }
    }
}

TEST_F(PrefsTest, KilledWriterLeavesOneWholeRound) {
    std::vector<std::string> keys = {"a", "b", "c"};
    // Padding makes each save several kilobytes, so a torn write would show.
    for (int i = 0; i < 200; ++i) keys.push_back("pad." + std::to_string(i));

    // The seed is printed with a failure so that the same delays can be tried again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // A varying delay makes the kill land at different points of a save.
    std::uniform_int_distribution<int> delay_ms(1, 30);

    // ctest's prefs_kill_soak (label long) runs hundreds of rounds.
    const char* rounds_env = std::getenv("FD_KILL_ROUNDS");
    const int rounds = rounds_env ? std::atoi(rounds_env) : 20;
    // atoi() gives 0 for text that is not a number; without this check the loop would not run at
    // all and the test would pass.
    ASSERT_GT(rounds, 0);
    int32_t last = 0;
    for (int kill_round = 0; kill_round < rounds; ++kill_round) {
        SCOPED_TRACE("kill " + std::to_string(kill_round));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            ::close(ready[0]);
            write_until_killed(path_, keys, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        // Gives 1 after the first save, or 0 if the child ends before it. That end of file arrives
        // only because the parent has closed its own copy of the write end.
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before any check on `got`, so a failure leaves no process behind,
        // and the writer is surely gone before the file is opened again.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "the writer died before its first save, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        Log::clear_capture();
        PrefsStore store;
        ASSERT_TRUE(store.open(path_));
        // The message after << is evaluated only when the check fails, so indexing the list is
        // fine while it is empty.
        EXPECT_TRUE(engine_errors().empty()) << engine_errors()[0];
        ASSERT_EQ(store.values().size(), keys.size());
        // Any key can serve as the reference, because a round sets all of them to one number. If a
        // were 12 and some pad key 11, the file would mix two saves.
        const int32_t round = store.get_int("a");
        for (const auto& [key, value] : store.values()) {
            ASSERT_EQ(value, round) << key << " is from another round";
        }
        // The writer began one above the stored round and reported only after a flush, so the file
        // must hold at least last + 1.
        EXPECT_GT(round, last) << "every writer saved at least once on top of the last";
        last = round;
        // Checked after open(), which has to sweep the temporary that a kill in mid-save can
        // leave.
        EXPECT_EQ(files(), std::vector<std::string>{"prefs.txt"});
    }
}

}  // namespace
}  // namespace fd

namespace fd {
namespace {

// What the store was given, and that it neither lost nor replaced it.
struct KeptCase {
    // Also becomes the name of the test instance, so it must be unique and keep to letters, digits
    // and underscores.
    const char* name;
    std::function<void(const std::string& path)> make;
    // Part of the error text that must give the reason the file was not read.
    const char* says;
    // Set where the case relies on permission bits, which do not stop root from reading.
    bool needs_non_root = false;
};

class PrefsKeptTest : public PrefsTest, public testing::WithParamInterface<KeptCase> {};

// A file that cannot be read is not damage: reported, kept as it is, and no save replaces it.
TEST_P(PrefsKeptTest, UnreadableFileIsReportedKeptAndNotReplaced) {
    const KeptCase& c = GetParam();
    if (c.needs_non_root && ::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    c.make(path_);
    struct stat before {};
    // lstat() looks at the entry itself. stat() would follow the dangling link and fail, and for a
    // link it could not show whether the link was replaced.
    ASSERT_EQ(::lstat(path_.c_str(), &before), 0);

    PrefsStore store;
    ASSERT_TRUE(store.open(path_));  // returns at once: a FIFO must not block start-up
    EXPECT_FALSE(store.saving());
    const std::vector<std::string> errors = engine_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path_), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("plays without saving"), std::string::npos) << errors[0];

    store.set_int("currLevel", 3);
    // While saving is off, flush() still reports success; that nothing was written is shown by the
    // comparison below.
    EXPECT_TRUE(store.flush());
    struct stat after {};
    ASSERT_EQ(::lstat(path_.c_str(), &after), 0);
    // Renaming another file over this name would change the inode number, even if the new file
    // looked the same.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    for (const std::string& f : files()) EXPECT_EQ(f.find(".bad-"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsKeptTest,
    testing::Values(
        KeptCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a pipe (FIFO)"},
        KeptCase{"folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder"},
        KeptCase{"too_large",
                 [](const std::string& p) {
                     write_bytes(p, "a = 1\n");
                     // Grows the file to 9 << 20 = 9437184 bytes; the added part reads as zeros.
                     fs::resize_file(p, 9u << 20);
                 },
                 "over the limit"},
        KeptCase{"no_permission",
                 [](const std::string& p) {
                     // The content is valid, so the missing permission is the one reason to refuse
                     // it. TearDown can still delete the file, because that depends on the
                     // folder's permissions.
                     write_bytes(p, "currLevel = 9\n");
                     ::chmod(p.c_str(), 0);
                 },
                 std::strerror(EACCES), true},
        KeptCase{"dangling_link", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, "symbolic link"}),
    [](const testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

TEST_F(PrefsTest, ALinkIsFollowedAndKept) {
    const std::string target = dir_ + "/synced/real-prefs.txt";
    fs::create_directories(dir_ + "/synced");
    write_bytes(target, "currLevel = 4\n");
    fs::create_symlink(target, path_);

    PrefsStore store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_TRUE(store.saving());
    EXPECT_EQ(store.get_int("currLevel"), 4);
    store.set_int("currLevel", 5);
    ASSERT_TRUE(store.flush());
    // Renaming a temporary over path_ would destroy the link and leave the target with the old
    // value, so the save has to land at the link's target.
    EXPECT_TRUE(fs::is_symlink(path_)) << "the link was replaced by a plain file";
    EXPECT_NE(read_bytes(target).find("currLevel = 5\n"), std::string::npos);
    EXPECT_TRUE(engine_errors().empty());
}

// A second copy of the game on the same data folder reads the saves and writes none.
TEST_F(PrefsTest, ASecondCopyOnTheFolderPlaysWithoutSaving) {
    write_bytes(path_, "currLevel = 2\n");
    // `ready` tells the parent that the child holds the folder; `done` keeps the child there until
    // the parent has finished its checks.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore first;
        if (!first.open(path_) || !first.saving()) ::_exit(2);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        // `first` stays open while this read blocks. The ! before the call silences GCC's
        // unused-result warning, which a plain cast to void does not.
        char wait = 0;
        (void)!::read(done[0], &wait, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    PrefsStore second;
    ASSERT_TRUE(second.open(path_));
    EXPECT_FALSE(second.saving());
    EXPECT_EQ(second.get_int("currLevel"), 2);
    ASSERT_EQ(engine_errors().size(), 1u);
    EXPECT_NE(engine_errors()[0].find("another copy of the game is using the folder " + dir_), std::string::npos)
        << engine_errors()[0];
    second.set_int("currLevel", 7);
    // The result does not matter here. A save would add at least the header comment, so the
    // unchanged bytes below show that nothing was written.
    second.flush();
    EXPECT_EQ(read_bytes(path_), "currLevel = 2\n");

    // Still refused while the other copy runs; once it is gone, saving works again.
    PrefsStore again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_FALSE(again.saving());
    (void)!::write(done[1], &byte, 1);
    int status = 0;
    // The child leaves through _exit(), which runs no destructors, so it is the end of the process
    // that frees the folder. It must be reaped before `later` opens.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    PrefsStore later;
    ASSERT_TRUE(later.open(path_));
    EXPECT_TRUE(later.saving());
}

}  // namespace
}  // namespace fd

namespace fd {
namespace {

// A damaged file is rewritten only once its copy is safe: when the copy cannot be kept the
// original stays as it is and the run plays without saving.
TEST_F(PrefsTest, ADamagedFileWhoseCopyCannotBeKeptIsLeftAlone) {
    const std::string damaged = "currLevel = 6\nnot a line\n";
    // The first path has a 250-byte name, which fits the usual limit of 255, but ".bad-1" brings
    // the copy's name to 256.
    struct Case {
        const char* name;
        std::string path;
        // In bytes. The damaged text is 25 bytes long, so with a limit of 4 its copy cannot be
        // completed.
        long file_size_limit;  // 0: none
    } cases[] = {
        // Its ".bad-1" name is longer than a folder entry may be.
        {"copy cannot be created", dir_ + "/" + std::string(250, 'p'), 0},
        // The disk takes no more bytes (a file size limit stands in for a full disk).
        {"copy cannot be written", dir_ + "/full/prefs.txt", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(c.path).parent_path());
        write_bytes(c.path, damaged);
        struct stat before {};
        ASSERT_EQ(::stat(c.path.c_str(), &before), 0);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        // The size limit and the ignored signal hold for a whole process, and an ordinary user
        // cannot raise a lowered hard limit again, so they are set in a child. By default SIGXFSZ
        // would kill it; when ignored, the write fails with an error the store can handle.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.file_size_limit) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit lim{static_cast<rlim_t>(c.file_size_limit), static_cast<rlim_t>(c.file_size_limit)};
                ::setrlimit(RLIMIT_FSIZE, &lim);
            }
            Log::set_terminal(false);
            // The fork copied the parent's captured lines too; dropping them leaves just the
            // child's own errors to report.
            Log::clear_capture();
            PrefsStore store;
            if (!store.open(c.path)) ::_exit(2);
            store.set_int("currLevel", 7);
            store.flush();
            // The report is the saving state on the first line, then one error per line. It goes
            // through a pipe, which the file size limit does not affect.
            std::string said = store.saving() ? "saving\n" : "not saving\n";
            for (const std::string& e : engine_errors()) said += e + "\n";
            (void)!::write(out[1], said.data(), said.size());
            ::_exit(store.get_int("currLevel") == 7 ? 0 : 3);
        }
        ::close(out[1]);
        std::string said;
        char buf[4096];
        // Reads to the end of the pipe before waiting for the child, so a long report cannot leave
        // the child blocked on a full pipe. One read may return just a part.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(said.starts_with("not saving\n")) << said;
        EXPECT_NE(said.find("cannot keep damaged preferences as " + c.path + ".bad-1"), std::string::npos) << said;
        EXPECT_NE(said.find("no copy of it could be kept aside; the file is kept as it is; this run plays without saving"),
                  std::string::npos)
            << said;
        EXPECT_EQ(read_bytes(c.path), damaged);
        struct stat after {};
        ASSERT_EQ(::stat(c.path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the damaged file was replaced";
        std::error_code ec;
        // For the over-long name the query itself fails, and the overload without `ec` would
        // throw. In the other case this checks that no half-written copy is left.
        EXPECT_FALSE(fs::exists(c.path + ".bad-1", ec));
    }
}

// Two data folders whose preference files link to one file: the second copy of the game
// must not save over the first one's progress.
TEST_F(PrefsTest, TwoFoldersLinkedToOneFileDoNotBothSave) {
    // The folders a and b differ, so holding one's own folder is not enough to notice the other
    // copy; the shared target has to be guarded as well.
    const std::string target = dir_ + "/shared/prefs.txt";
    fs::create_directories(dir_ + "/shared");
    fs::create_directories(dir_ + "/a");
    fs::create_directories(dir_ + "/b");
    write_bytes(target, "currLevel = 2\n");
    fs::create_symlink(target, dir_ + "/a/prefs.txt");
    fs::create_symlink(target, dir_ + "/b/prefs.txt");
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds its store until the test closes `done`, however the test ends.
        ::close(done[1]);
        PrefsStore first;
        if (!first.open(dir_ + "/a/prefs.txt") || !first.saving()) ::_exit(2);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        char wait = 0;
        (void)!::read(done[0], &wait, 1);
        ::_exit(0);
    }
    ::close(done[0]);
    ::close(ready[1]);
    // Lets the child go and reaps it. Closing the write end of `done` ends the child's blocking
    // read, which works because the child closed its own copy. Setting fd to -1 makes a second
    // finish() just return the status, and the destructor covers a test that leaves early through
    // a failed ASSERT.
    struct Release {
        int fd;
        pid_t pid;
        int status = -1;
        int finish() {
            if (fd >= 0) ::close(fd), fd = -1, ::waitpid(pid, &status, 0);
            return status;
        }
        ~Release() { finish(); }
    } other{done[1], child};
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    PrefsStore second;
    ASSERT_TRUE(second.open(dir_ + "/b/prefs.txt"));
    EXPECT_FALSE(second.saving());
    EXPECT_EQ(second.get_int("currLevel"), 2);
    ASSERT_EQ(engine_errors().size(), 1u);
    EXPECT_NE(engine_errors()[0].find("another copy of the game is using the file it links to, " + target),
              std::string::npos)
        << engine_errors()[0];
    second.set_int("currLevel", 9);
    second.flush();
    EXPECT_EQ(read_bytes(target), "currLevel = 2\n");
    // Called explicitly, ahead of the destructor, because the child must be gone before `later`
    // opens and its exit status is still to be checked.
    const int status = other.finish();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Once the first copy is gone the link's own folder saves again.
    PrefsStore later;
    ASSERT_TRUE(later.open(dir_ + "/b/prefs.txt"));
    EXPECT_TRUE(later.saving());
}

}  // namespace
}  // namespace fd
