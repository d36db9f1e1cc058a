// Scenes: the build table, direct and asynchronous loads, the persistent scene.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

struct SceneDesc;
struct SceneRead;

struct BuildEntry {
    std::string name;
    std::string file;  // relative to the asset root
};

// The handle of an asynchronous load. The file is read and checked on a worker; progress
// stops at exactly 0.9 while the new scene is ready but held back; activation then
// replaces the current scenes.
class AsyncLoad {
public:
    AsyncLoad();
    ~AsyncLoad();  // waits for its worker
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    bool allow_scene_activation = true;

private:
    friend class Scenes;
    int build_index = -1;
    std::unique_ptr<SceneRead> read;
    std::shared_ptr<const SceneDesc> desc;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    uint64_t requested_frame = 0;
    std::chrono::steady_clock::time_point requested_at;
};

class Scenes {
public:
    static constexpr int kPersistent = 0;  // objects kept across scene loads

    Scenes();
    ~Scenes();

    void set_build_table(std::vector<BuildEntry> table);
    const std::vector<BuildEntry>& build_table() const { return table_; }
    int build_index_of(std::string_view name) const;  // -1 when unknown

    // Direct loads replace every loaded scene at the end of the frame. An unknown
    // index or name is logged and ignored.
    void load(int build_index);
    void load(std::string_view name);
    void load_file(std::string file);  // a scene file outside the build table (tests, scripts)
    std::shared_ptr<AsyncLoad> load_async(int build_index);
    std::shared_ptr<AsyncLoad> load_async(std::string_view name);
    void reload_active() { load(active_name_); }
    // Reads and checks a scene of the build table on a worker now, so that a load of it
    // later finds it read (a level, while the player is still in the menus). A load of
    // the file waits for the read rather than reading it a second time.
    void prefetch(std::string_view name);

    // Loads at once (start-up, tests). On errors nothing changes and they are returned.
    bool load_now(const std::string& file, int build_index, std::vector<std::string>& errors);
    bool load_text(const std::string& yaml, const std::string& display, std::vector<std::string>& errors);

    int active_scene() const { return active_; }
    const std::string& active_scene_name() const { return active_name_; }
    int active_build_index() const { return active_index_; }
    bool is_loaded(int scene) const;
    bool has_pending_load() const { return pending_ != Pending::None; }
    // True while an asynchronous load is read and built and waits to be let in.
    bool load_waiting() const;

    // An asynchronous load is ready in the frame after its request, as the reading and
    // checking of an ordinary scene takes (the end of that frame waits for the worker), so
    // runs replay frame for frame. With `on` the frames go on while a slow read lasts,
    // the progress moving, and the scene arrives when it is read (the window).
    void set_frames_run_during_reads(bool on) { frames_run_during_reads_ = on; }

    bool frames_run_during_reads() const { return frames_run_during_reads_; }

    // Told of each scene switched to: its name and the milliseconds from the request (a
    // click) to the scene built and awake. Kept across reset().
    using LoadTimed = std::function<void(const std::string& scene, double ms)>;
    void on_load_timed(LoadTimed f) { load_timed_ = std::move(f); }

    // Called by the world at the end of each frame.
    void end_of_frame();
    void reset();

private:
    enum class Pending { None, Index, File };
    using Clock = std::chrono::steady_clock;
    bool switch_to(const std::shared_ptr<const SceneDesc>& desc, int build_index, Clock::time_point requested);
    bool load_now(const std::string& file, int build_index, std::vector<std::string>& errors,
                  Clock::time_point requested);
    std::string display_of(const std::string& file) const;
    std::string file_of(int build_index) const;

    std::vector<BuildEntry> table_;
    std::vector<int> loaded_;
    int next_handle_ = 1;
    int active_ = -1;
    int active_index_ = -1;
    std::string active_name_;
    Pending pending_ = Pending::None;
    int pending_index_ = -1;
    std::string pending_file_;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
    std::vector<std::unique_ptr<SceneRead>> prefetched_;
    std::unique_ptr<SceneRead> take_prefetched(const std::string& file);
    bool frames_run_during_reads_ = false;
    Clock::time_point pending_at_;
    LoadTimed load_timed_;
};

}  // namespace fd
