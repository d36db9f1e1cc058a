// The inotify worker behind --watch.
#include "app/frontend/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fd::frontend {

namespace {
// Raised when a written file is closed or renamed into place, not at each write, so a save in
// progress is not reported halfway.
constexpr uint32_t kSaved = IN_CLOSE_WRITE | IN_MOVED_TO;
}

// The byte in the pipe ends the worker's poll, and the join comes before the closes so that the
// worker cannot poll or read a closed descriptor.
FileWatch::~FileWatch() {
    if (worker_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &stop, 1);
        worker_.join();
    }
    for (int fd : {inotify_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

void FileWatch::watch_tree(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    const int wd = inotify_add_watch(inotify_, folder.c_str(), kSaved);
    if (wd < 0) return;
    // Watch descriptors count up from 1, so a first folder with descriptor 1 makes two slots and
    // leaves slot 0 empty.
    if (static_cast<size_t>(wd) >= folders_.size()) folders_.resize(wd + 1);
    folders_[wd] = folder;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec))
        if (it->is_directory(ec)) watch_tree(it->path().string());
}

bool FileWatch::start(const std::vector<std::string>& folders, std::string& error) {
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        error = std::string("cannot watch the asset folder: ") + std::strerror(errno);
        return false;
    }
    for (const std::string& f : folders) watch_tree(f);
    if (folders_.empty()) {
        error = "none of the folders to watch is there";
        return false;
    }
    // Started last: run() reads folders_ without the lock, so the list must be complete by now.
    worker_ = std::thread([this] { run(); });
    return true;
}

void FileWatch::run() {
    // Events are read in place through a cast pointer, so the bytes need the event's alignment.
    alignas(inotify_event) std::array<char, 4096> buf;
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const ssize_t n = read(inotify_, buf.data(), buf.size());
        if (n <= 0) continue;
        std::vector<std::string> seen;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf.data() + at);
            // Records vary in length: a fixed header, then `len` bytes of zero-padded name. An
            // event about the watched folder itself has no name and is dropped below.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const std::string name = e->len ? e->name : "";
            if (name.size() < 5 || name.compare(name.size() - 5, 5, ".yaml") != 0) continue;
            if (e->wd >= 0 && static_cast<size_t>(e->wd) < folders_.size())
                seen.push_back((std::filesystem::path(folders_[e->wd]) / name).string());
        }
        if (seen.empty()) continue;
        // The paths were built before locking, so a frame calling take() waits for no more than
        // the append.
        std::lock_guard hold(lock_);
        saved_.insert(saved_.end(), seen.begin(), seen.end());
        pending_.store(true, std::memory_order_release);
    }
}

// The flag is cleared under the lock the worker sets it under, so a save lands either in this
// batch or in the next with the flag raised again. A file saved twice is listed twice, and `files`
// is left alone when nothing is pending.
bool FileWatch::take(std::vector<std::string>& files) {
    if (!pending()) return false;
    std::lock_guard hold(lock_);
    files = std::move(saved_);
    saved_.clear();
    pending_.store(false, std::memory_order_release);
    return !files.empty();
}

}  // namespace fd::frontend
