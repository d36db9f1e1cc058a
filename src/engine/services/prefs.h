// Persistent integer preferences: the game's only saved state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace fd {

// One human-readable file of `key = value` lines. Reads of a missing key give 0;
// a write is visible at once and reaches the disk at the next flush(), which the
// frame loop calls once at the end of every frame and at exit.
class PrefsStore {
public:
    PrefsStore() = default;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;
    ~PrefsStore();

    // Opens (and creates the folder of) the store file. A damaged file is
    // reported line by line, kept aside as "<file>.bad-<n>", and what could be
    // read is kept. Returns false only when the folder cannot be created.
    //
    // The store then saves only where nothing can be lost, and says why otherwise:
    // - one copy of the game per data folder (an advisory lock on the folder): a
    //   second copy reads the saved values and plays without saving;
    // - a file that cannot be read (permissions, a FIFO, a folder, too large) is
    //   kept as it is, and this run plays without saving;
    // - a symbolic link is followed: the save replaces the file it points at, whose
    //   folder is locked as well;
    // - a damaged file whose copy cannot be kept aside is kept as it is, and this run
    //   plays without saving.
    bool open(const std::string& path);
    // A store with no file behind it (tests, --script runs before `load`).
    void open_in_memory();

    int32_t get_int(std::string_view key) const;
    void set_int(std::string_view key, int32_t value);
    void clear();  // removes every key (scenario `prefs clear`)

    // Writes the file atomically if anything changed since the last flush:
    // temporary file in the same folder, fsync, rename, fsync of the folder.
    bool flush();

    const std::string& path() const { return path_; }
    // False when open() found a reason not to write (see above).
    bool saving() const { return saving_; }
    const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

    // The global store that game code reaches through PlayerPrefs below.
    static PrefsStore& global();

private:
    void release_folder();
    // The steps of open().
    void play_without_saving(const std::string& why);
    void lock_data_folder(const std::string& dir);
    bool follow_link(const std::string& dir);  // false: a link to nothing, so no file to read
    int read_lines(const std::string& bytes);  // keeps what reads; returns how many lines did not
    void keep_damage_aside(const std::string& bytes);

    std::string path_;
    std::string file_;    // what is read and replaced: path_, or the file its link points at
    std::string locked_;  // the data folder this store holds the lock of
    std::string locked_target_;  // ... and the folder of the file its link points at
    bool saving_ = true;
    std::map<std::string, int32_t, std::less<>> values_;
    bool dirty_ = false;
    bool save_failing_ = false;
};

// The two operations game code uses, named as the game's scripts know them.
struct PlayerPrefs {
    static int32_t GetInt(std::string_view key) { return PrefsStore::global().get_int(key); }
    static void SetInt(std::string_view key, int32_t value) {
        PrefsStore::global().set_int(key, value);
    }
};

}  // namespace fd
