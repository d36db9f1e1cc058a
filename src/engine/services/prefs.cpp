// Preference store: the text file format, damage recovery and the atomic save.
#include "engine/services/prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/input_file.h"
#include "engine/core/log.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/engine_state.h"

namespace fd {
namespace {

constexpr std::string_view kHeader = "# Family Day saved progress: one \"key = value\" per line\n";
// A shredded file can have thousands of lines; the first few say enough.
constexpr int kMaxReportedLines = 20;

void report(const std::string& text) {
    Log::engine(LogLevel::Error, text);
}

std::string os_error(int err) {
    return std::strerror(err);
}

bool plain_key_char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

// Everything else is written as %XX, so '=', '#', spaces and UTF-8 bytes can't break a line.
std::string escape_key(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (plain_key_char(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Fails on a broken escape or on a raw character the writer would have escaped.
bool unescape_key(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int hi = hex_digit(text[i + 1]);
            const int lo = hex_digit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (plain_key_char(static_cast<unsigned char>(c))) {
            out += c;
        } else {
            return false;
        }
    }
    return true;
}

std::string_view trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\v\f";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

// A short, quoted copy of a bad line that is safe to print.
std::string excerpt(std::string_view line) {
    constexpr size_t kMax = 60;
    std::string out = "\"";
    for (size_t i = 0; i < line.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (line.size() > kMax) out += "...";
    out += '"';
    return out;
}

// Parses one `key = value` line; on failure returns what was expected instead.
std::string parse_line(std::string_view line, std::string& key, int32_t& value) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return "expected \"key = integer\"";
    const std::string_view raw_key = trim(line.substr(0, eq));
    const std::string_view raw_value = trim(line.substr(eq + 1));
    if (raw_key.empty()) return "expected a key before '='";
    if (!unescape_key(raw_key, key)) {
        return "expected a key of letters, digits, '_', '.', '-' and %XX escapes";
    }
    const char* end = raw_value.data() + raw_value.size();
    const auto [ptr, ec] = std::from_chars(raw_value.data(), end, value);
    if (ec == std::errc::result_out_of_range) {
        return "expected an integer from -2147483648 to 2147483647";
    }
    if (raw_value.empty() || ec != std::errc() || ptr != end) {
        return "expected an integer after '='";
    }
    return {};
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// mkdir -p; the last component must end up a directory.
bool make_dirs(const std::string& dir, int& err) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        if (dir[pos - 1] == '/') continue;
        const std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        err = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        err = ENOTDIR;
        return false;
    }
    return true;
}

// A writer killed between creating its temporary file and the rename leaves it behind.
void remove_stale_temporaries(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = base + ".tmp-";
    while (const dirent* e = ::readdir(d)) {
        if (std::string_view(e->d_name).starts_with(prefix)) {
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
    }
    ::closedir(d);
}

std::string backup_name(const std::string& path, int n) {
    return path + ".bad-" + std::to_string(n);
}

// Writes the damaged bytes to the first free "<path>.bad-<n>"; returns that name or "".
std::string keep_copy_aside(const std::string& path, const std::string& bytes) {
    for (int n = 1;; ++n) {
        const std::string name = backup_name(path, n);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            report("cannot keep damaged preferences as " + name + ": " + os_error(errno));
            return {};
        }
        bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
        int err = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::unlink(name.c_str());
            report("cannot keep damaged preferences as " + name + ": " + os_error(err));
            return {};
        }
        return name;
    }
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string name_in_folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One lock per data folder and process: stores of one process share it, another
// process is refused. flock() on the folder itself leaves no file behind.
struct FolderLock {
    int fd = -1;
    int users = 0;
};
// Never destroyed: the engine's store lets go of its lock while the engine is destroyed.
std::map<std::string, FolderLock>& folder_locks() {
    static auto* locks = new std::map<std::string, FolderLock>;
    return *locks;
}

enum class LockResult { Held, Busy, Unsupported };

LockResult lock_folder(const std::string& dir, int& err) {
    FolderLock& l = folder_locks()[dir];
    if (l.users > 0) {
        ++l.users;
        return LockResult::Held;
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        if (fd >= 0) ::close(fd);
        folder_locks().erase(dir);
        return err == EWOULDBLOCK ? LockResult::Busy : LockResult::Unsupported;
    }
    l.fd = fd;
    l.users = 1;
    return LockResult::Held;
}

void unlock_folder(const std::string& dir) {
    auto it = folder_locks().find(dir);
    if (it == folder_locks().end() || --it->second.users > 0) return;
    ::close(it->second.fd);
    folder_locks().erase(it);
}

}  // namespace

PrefsStore::~PrefsStore() { release_folder(); }

void PrefsStore::release_folder() {
    if (!locked_.empty()) unlock_folder(locked_);
    if (!locked_target_.empty()) unlock_folder(locked_target_);
    locked_.clear();
    locked_target_.clear();
}

bool PrefsStore::open(const std::string& path) {
    release_folder();
    values_.clear();
    dirty_ = false;
    saving_ = true;
    save_failing_ = false;
    // Kept even if the folder is missing, so that saves fail loudly rather than vanish.
    path_ = path;
    file_ = path;

    const std::string dir = folder_of(path);
    const std::string base = name_in_folder(path);
    if (base.empty() || base == "." || base == "..") {
        report("cannot open preferences " + path + ": not a file name");
        return false;
    }
    int err = 0;
    if (!make_dirs(dir, err)) {
        report("cannot create folder " + dir + " for preferences " + path + ": " + os_error(err));
        return false;
    }
    lock_data_folder(dir);
    if (!follow_link(dir)) return true;
    if (saving_) remove_stale_temporaries(folder_of(file_), name_in_folder(file_));

    std::string bytes, why;
    switch (read_input_file(file_, kMaxTextFileBytes, bytes, why, err)) {
        case InputResult::Missing:
            return true;
        case InputResult::Failed:
            // Not damage: the file may hold the player's progress, so it stays untouched.
            play_without_saving("cannot read it: " + why + "; the file is kept as it is (fix it, or move it away, and start again)");
            return true;
        case InputResult::Ok:
            break;
    }
    if (read_lines(bytes) > 0) keep_damage_aside(bytes);
    return true;
}

void PrefsStore::play_without_saving(const std::string& why) {
    report("preferences " + path_ + ": " + why + "; this run plays without saving");
    saving_ = false;
}

void PrefsStore::lock_data_folder(const std::string& dir) {
    int err = 0;
    switch (lock_folder(dir, err)) {
        case LockResult::Held: locked_ = dir; break;
        case LockResult::Busy:
            play_without_saving("another copy of the game is using the folder " + dir);
            break;
        case LockResult::Unsupported:
            // A filesystem without locks still saves: one copy is the common case.
            report("preferences " + path_ + ": cannot lock the folder " + dir + " (" + os_error(err) +
                   "); two copies of the game on it would overwrite each other's saves");
            break;
    }
}

// A link is kept: saves replace the file it points at.
bool PrefsStore::follow_link(const std::string& dir) {
    struct stat link {};
    if (::lstat(path_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    char* real = ::realpath(path_.c_str(), nullptr);
    if (!real) {
        play_without_saving("it is a symbolic link to nothing that can be read (" + os_error(errno) +
                            "); the link is kept");
        return false;
    }
    file_ = real;
    std::free(real);
    Log::engine(LogLevel::Info, "preferences " + path_ + " is a link: saving to " + file_);
    // Two data folders may link to one file: its own folder is locked too.
    const std::string target_dir = folder_of(file_);
    if (!saving_ || target_dir == dir) return true;
    int err = 0;
    switch (lock_folder(target_dir, err)) {
        case LockResult::Held: locked_target_ = target_dir; break;
        case LockResult::Busy:
            play_without_saving("another copy of the game is using the file it links to, " + file_);
            break;
        case LockResult::Unsupported: break;  // said above for its own folder, if at all
    }
    return true;
}

int PrefsStore::read_lines(const std::string& bytes) {
    std::map<std::string, int, std::less<>> first_line;
    int bad_lines = 0;
    int line_no = 0;
    std::string key;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view raw(bytes.data() + start, end - start);
        start = end + 1;
        ++line_no;

        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        int32_t value = 0;
        std::string expected = parse_line(line, key, value);
        if (expected.empty()) {
            const auto [it, fresh] = first_line.try_emplace(key, line_no);
            if (fresh) {
                values_.emplace(key, value);
                continue;
            }
            expected =
                "expected each key once (first set on line " + std::to_string(it->second) + ")";
        }
        if (++bad_lines <= kMaxReportedLines) {
            report(path_ + ":" + std::to_string(line_no) + ": " + expected + ", found " +
                   excerpt(raw));
        }
    }
    if (bad_lines > kMaxReportedLines) {
        report(path_ + ": " + std::to_string(bad_lines - kMaxReportedLines) +
               " more bad lines not shown");
    }
    return bad_lines;
}

void PrefsStore::keep_damage_aside(const std::string& bytes) {
    // A copy that does not save leaves the repair to the one that does.
    if (!saving_) return;
    const std::string kept = keep_copy_aside(path_, bytes);
    if (kept.empty()) {
        // Rewriting it now would lose the lines that could not be read.
        play_without_saving("it is damaged and no copy of it could be kept aside; the file is kept as it is");
        return;
    }
    report(path_ + ": damaged preferences kept as " + kept + "; the readable values stay");
    // The next flush writes a clean file with what could be read.
    dirty_ = true;
}

void PrefsStore::open_in_memory() {
    release_folder();
    saving_ = true;
    path_.clear();
    file_.clear();
    values_.clear();
    dirty_ = false;
}

int32_t PrefsStore::get_int(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void PrefsStore::set_int(std::string_view key, int32_t value) {
    // An empty key has no spelling on disk that reads back as a key.
    if (key.empty()) {
        report("preferences: ignored a value for an empty key");
        return;
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
}

void PrefsStore::clear() {
    values_.clear();
    dirty_ = true;
}

bool PrefsStore::flush() {
    if (path_.empty() || !dirty_ || !saving_) return true;

    std::string text(kHeader);
    for (const auto& [key, value] : values_) {
        text += escape_key(key);
        text += " = ";
        text += std::to_string(value);
        text += '\n';
    }

    const std::string dir = folder_of(file_);
    const std::string tmp = file_ + ".tmp-" + std::to_string(::getpid());

    // The frame loop retries every frame: say it once, and again when it works.
    auto fail = [&](const std::string& step, int err) {
        if (!save_failing_)
            report("cannot save preferences " + path_ + ": " + step + ": " + os_error(err) +
                   " (the game keeps the values and keeps trying)");
        save_failing_ = true;
        return false;
    };

    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("create " + tmp, errno);
    const char* step = nullptr;
    if (!write_all(fd, text)) {
        step = "write ";
    } else if (::fsync(fd) != 0) {
        step = "fsync ";
    }
    int err = errno;
    if (::close(fd) != 0 && !step) {
        step = "close ";
        err = errno;
    }
    if (!step && ::rename(tmp.c_str(), file_.c_str()) != 0) {
        step = "rename ";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return fail(step + tmp, err);
    }

    // The rename only survives a power cut once the folder itself is on disk.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return fail("open folder " + dir, errno);
    // Some filesystems cannot sync a folder at all (EINVAL); the rename is done regardless.
    const bool synced = ::fsync(dir_fd) == 0 || errno == EINVAL;
    err = errno;
    ::close(dir_fd);
    if (!synced) return fail("fsync folder " + dir, err);

    dirty_ = false;
    if (save_failing_) Log::engine(LogLevel::Info, "preferences saved again to " + path_);
    save_failing_ = false;
    return true;
}

PrefsStore& PrefsStore::global() { return Engine::held<PrefsStore>(Layer::Services); }

namespace {
// A fresh process has an empty store and no data folder of its own.
[[maybe_unused]] const bool hooked =
    (layer_hooks::add_engine_reset(Layer::Services, "preference store", [] { PrefsStore::global().open_in_memory(); }),
     true);
}  // namespace

}  // namespace fd
