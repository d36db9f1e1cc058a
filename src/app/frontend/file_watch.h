// Saved content files seen as they are saved: inotify on a worker thread, read by the
// frame as a flag, so the frame makes no system call.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fd::frontend {

class FileWatch {
public:
    FileWatch() = default;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();

    // Watches each folder and the folders below it for .yaml files written or moved in
    // (an editor that saves through a temporary file moves it in). False with why.
    bool start(const std::vector<std::string>& folders, std::string& error);
    // True once after one or more saves; `files` gets the files saved since the last call.
    bool take(std::vector<std::string>& files);
    // A cheap look for the frame: something was saved and not taken yet.
    bool pending() const { return pending_.load(std::memory_order_acquire); }

private:
    void watch_tree(const std::string& folder);
    void run();

    int inotify_ = -1;
    int wake_[2] = {-1, -1};  // written to end the worker
    std::thread worker_;
    std::atomic<bool> pending_{false};
    std::mutex lock_;
    std::vector<std::string> saved_;  // under lock_
    std::vector<std::string> folders_;  // by watch descriptor, read by the worker only after start
};

}  // namespace fd::frontend
