// Scene changes: validated before the old scenes go, applied at the end of the frame.
#include "engine/core/scenes.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scene_file.h"

namespace fd {

// One scene file read and checked on a worker; the main thread takes the result. When the
// main thread needs it before the worker has even begun (a busy machine), it reads the
// file itself rather than wait for the worker to be scheduled.
struct SceneRead {
    enum : int { Queued, Running, Done };
    // Whoever moves this from Queued to Running does the read and alone writes desc, errors, notes
    // and thrown until Done.
    std::atomic<int> state{Queued};
    std::atomic<float> progress{0};
    std::shared_ptr<const SceneDesc> desc;  // written by whoever runs it, before Done
    std::vector<std::string> errors, notes;
    std::string file, display;
    std::exception_ptr thrown;  // what the worker's read threw (no memory left), for wait()
    std::thread worker;

    SceneRead(std::string f, std::string d) : file(std::move(f)), display(std::move(d)) {
        try {
            // The thread starts inside the constructor, which works because worker is the last
            // member: everything run() touches is already built.
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the main thread reads it when it needs it.
        }
    }
    ~SceneRead() {
        int queued = Queued;
        state.compare_exchange_strong(queued, Done);  // not begun: no one wants it now
        // A read that is already running is waited for here, since it writes into this object and
        // a std::thread destroyed while joinable ends the program.
        if (worker.joinable()) worker.join();
    }

    // Called by both the worker and wait(). The exchange lets one of them through, and the other
    // returns at once without touching the results.
    void run() {
        int queued = Queued;
        if (!state.compare_exchange_strong(queued, Running)) return;
        try {
            desc = SceneCache::read(file, display, errors, notes, &progress);
        } catch (...) {
            // An exception leaving a thread's function would end the program, so it is kept and
            // rethrown by wait() on the calling thread.
            thrown = std::current_exception();
        }
        // The release pairs with the acquire in finished(): a thread that sees Done also sees the
        // results written before it.
        state.store(Done, std::memory_order_release);
    }
    bool finished() const { return state.load(std::memory_order_acquire) == Done; }
    void wait() {
        // Reads the file here if the worker has not begun or was never made. If the worker has
        // begun, this returns at once and the join below waits for it.
        run();
        if (worker.joinable()) worker.join();
        if (thrown) std::rethrow_exception(thrown);
    }
};

namespace {
// What a read on a worker had to say, logged on the main thread.
void log_notes(const std::vector<std::string>& notes) {
    for (const std::string& n : notes) Log::engine(LogLevel::Info, n);
}
}  // namespace

// Defined here because the unique_ptr to SceneRead can only be destroyed where that type is
// complete; the header merely declares it.
AsyncLoad::AsyncLoad() = default;
AsyncLoad::~AsyncLoad() = default;

Scenes::Scenes() = default;
Scenes::~Scenes() = default;

void Scenes::set_build_table(std::vector<BuildEntry> table) { table_ = std::move(table); }

int Scenes::build_index_of(std::string_view name) const {
    // With duplicate names the first entry wins.
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Scenes::file_of(int index) const {
    // No range check here: the index must already be known to lie inside the table.
    return (std::filesystem::path(Assets::root()) / table_[index].file).string();
}

void Scenes::load(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(table_.size())) {
        Log::engine(LogLevel::Error, "cannot load scene " + std::to_string(build_index) +
                                         ": the build table has " + std::to_string(table_.size()) +
                                         " scenes");
        return;
    }
    // There is one pending slot, so of several direct loads asked for in a frame the last one
    // counts.
    pending_ = Pending::Index;
    pending_index_ = build_index;
    pending_at_ = Clock::now();
}

void Scenes::load(std::string_view name) {
    int i = build_index_of(name);
    if (i < 0) {
        Log::engine(LogLevel::Error, "cannot load scene \"" + std::string(name) +
                                         "\": no scene of that name in the build table");
        return;
    }
    load(i);
}

void Scenes::load_file(std::string file) {
    pending_ = Pending::File;
    pending_file_ = std::move(file);
    pending_at_ = Clock::now();
}

std::shared_ptr<AsyncLoad> Scenes::load_async(int build_index) {
    auto op = std::make_shared<AsyncLoad>();
    op->requested_frame = world().time().frame;
    op->requested_at = Clock::now();
    if (build_index < 0 || build_index >= static_cast<int>(table_.size())) {
        Log::engine(LogLevel::Error,
                    "cannot load scene " + std::to_string(build_index) + " asynchronously: not in the build table");
        // The handle comes back already done and failed and is never queued, so a caller polling
        // is_done() does not wait for ever.
        op->done_ = op->failed_ = true;
        return op;
    }
    op->build_index = build_index;
    op->read = take_prefetched(file_of(build_index));
    if (!op->read) op->read = std::make_unique<SceneRead>(file_of(build_index), "assets/" + table_[build_index].file);
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncLoad> Scenes::load_async(std::string_view name) {
    int i = build_index_of(name);
    if (i < 0) Log::engine(LogLevel::Error, "no scene named \"" + std::string(name) + "\" in the build table");
    // An unknown name goes on as -1, which the index overload rejects, so the caller still gets a
    // failed handle rather than null.
    return load_async(i);
}

void Scenes::prefetch(std::string_view name) {
    const int i = build_index_of(name);
    if (i < 0) {
        Log::engine(LogLevel::Error, "cannot read scene \"" + std::string(name) + "\" ahead: not in the build table");
        return;
    }
    const std::string file = file_of(i);
    for (const auto& r : prefetched_)
        if (r->file == file) return;
    prefetched_.push_back(std::make_unique<SceneRead>(file, "assets/" + table_[i].file));
}

std::unique_ptr<SceneRead> Scenes::take_prefetched(const std::string& file) {
    for (size_t i = 0; i < prefetched_.size(); ++i)
        if (prefetched_[i]->file == file) {
            // Ownership moves to the caller, so a read ahead serves one load.
            std::unique_ptr<SceneRead> r = std::move(prefetched_[i]);
            prefetched_.erase(prefetched_.begin() + std::ptrdiff_t(i));
            return r;
        }
    return nullptr;
}

bool Scenes::load_waiting() const {
    // Comparing floats exactly is sound here: end_of_frame() stores this same literal, and
    // progress during a read is capped at 0.85.
    return std::any_of(async_.begin(), async_.end(), [](const auto& o) { return !o->done_ && o->progress_ == 0.9f; });
}

bool Scenes::is_loaded(int scene) const {
    // Handles given to scenes start at 1, so kPersistent (0) is never in loaded_ and needs its own
    // test.
    return scene == kPersistent || std::find(loaded_.begin(), loaded_.end(), scene) != loaded_.end();
}

bool Scenes::switch_to(const std::shared_ptr<const SceneDesc>& desc, int build_index, Clock::time_point requested) {
    // Objects of the persistent scene survive, as its handle is not in loaded_.
    for (int s : loaded_) world().destroy_scene_objects(s);
    loaded_.clear();
    int handle = next_handle_++;
    SceneFile::build(*desc, handle);
    loaded_.push_back(handle);
    active_ = handle;
    active_index_ = build_index;
    active_name_ = build_index >= 0 ? table_[build_index].name
                                    : std::filesystem::path(SceneFile::name_of(*desc)).stem().string();
    // Runs after the active handle, index and name are set, so code woken here already sees the
    // new scene as the active one.
    world().awaken_scene(handle);
    if (load_timed_)
        load_timed_(active_name_, std::chrono::duration<double, std::milli>(Clock::now() - requested).count());
    return true;
}

std::string Scenes::display_of(const std::string& file) const {
    std::error_code ec;
    // Relative to the asset root's parent, so the root's own folder stays in the name: with root
    // /game/assets, /game/assets/levels/a.yaml becomes assets/levels/a.yaml.
    auto rel = std::filesystem::relative(file, std::filesystem::path(Assets::root()).parent_path(), ec);
    // A result beginning with ".." lies outside that parent folder; such a file is shown by the
    // path it was given.
    if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.string();
    return file;
}

bool Scenes::load_now(const std::string& file, int build_index, std::vector<std::string>& errors) {
    return load_now(file, build_index, errors, Clock::now());
}

bool Scenes::load_now(const std::string& file, int build_index, std::vector<std::string>& errors,
                      Clock::time_point requested) {
    // A read ahead of this file is finished first: then the kept form is what it read.
    if (std::unique_ptr<SceneRead> ahead = take_prefetched(file)) {
        ahead->wait();
        log_notes(ahead->notes);
    }
    if (build_index < -1 || build_index >= static_cast<int>(table_.size())) {
        errors.push_back(file + ": build index " + std::to_string(build_index) + " is not in the build table (0-" +
                         std::to_string(static_cast<int>(table_.size()) - 1) + ", or -1 for a scene outside it)");
        return false;
    }
    std::vector<std::string> notes;
    auto desc = SceneCache::read(file, display_of(file), errors, notes);
    log_notes(notes);
    // Returning before switch_to() is what leaves the current scenes untouched on errors.
    if (!desc) return false;
    return switch_to(desc, build_index, requested);
}

bool Scenes::load_text(const std::string& yaml, const std::string& display, std::vector<std::string>& errors) {
    auto desc = SceneFile::parse(yaml, display, errors);
    if (!desc) return false;
    return switch_to(desc, -1, Clock::now());
}

void Scenes::end_of_frame() {
    if (pending_ != Pending::None) {
        Pending p = pending_;
        // Cleared before loading, so a direct load requested by objects waking in the new scene
        // stays pending for the next frame.
        pending_ = Pending::None;
        std::vector<std::string> errors;
        bool ok = p == Pending::Index ? load_now(file_of(pending_index_), pending_index_, errors, pending_at_)
                                      : load_now(pending_file_, -1, errors, pending_at_);
        if (!ok) {
            Log::engine(LogLevel::Error, "scene not loaded; the current scene stays:");
            for (const auto& e : errors) Log::engine(LogLevel::Error, e);
        }
        async_.clear();  // a direct load replaces whatever was loading
        return;
    }
    // Asynchronous loads: read and checked on a worker, taken at the end of the frame
    // after the request, then held at 0.9 until activation is allowed.
    for (size_t i = 0; i < async_.size(); ++i) {
        // With reads waited for, a load asked for in frame 10 is skipped at the end of 10, reaches
        // 0.9 at the end of 11 and switches at the end of 12 if activation is allowed. The copied
        // pointer keeps the operation alive when async_ is cleared below.
        auto op = async_[i];
        if (op->done_) continue;
        if (op->read) {
            if (op->requested_frame == world().time().frame) continue;
            // Without frames_run_during_reads_ this falls through to wait(), which blocks until
            // the read ends, so the frame of arrival does not depend on the machine's speed.
            if (!op->read->finished() && frames_run_during_reads_) {
                op->progress_ = std::min(op->read->progress.load(), 0.85f);
                continue;
            }
            // Emptying op->read marks the reading stage as over; later frames go straight to the
            // activation test.
            std::unique_ptr<SceneRead> read = std::move(op->read);
            read->wait();
            log_notes(read->notes);
            op->desc = std::move(read->desc);
            if (!op->desc) {
                Log::engine(LogLevel::Error, "scene not loaded; the current scene stays:");
                for (const auto& e : read->errors) Log::engine(LogLevel::Error, e);
                op->done_ = op->failed_ = true;
                continue;
            }
            op->progress_ = 0.9f;
            continue;  // activation at the earliest in a later frame
        }
        if (op->desc && op->allow_scene_activation) {
            auto desc = std::move(op->desc);
            int index = op->build_index;
            const Clock::time_point requested = op->requested_at;
            op->progress_ = 1.0f;
            op->done_ = true;
            // Cleared before the switch, so other queued loads are dropped but those started by
            // the waking scene are kept. The loop must not go on after this, hence the return.
            async_.clear();
            switch_to(desc, index, requested);
            return;
        }
    }
    // Only the list's share is dropped; a caller holding the handle can still ask it for done or
    // failed.
    async_.erase(std::remove_if(async_.begin(), async_.end(), [](auto& o) { return o->done_; }),
                 async_.end());
}

void Scenes::reset() {
    frames_run_during_reads_ = false;
    // Destroying these waits for reads already running and cancels those not begun.
    prefetched_.clear();
    // Only forgets the handles; no objects are destroyed here. next_handle_ is not rewound, so a
    // handle from before the reset is not given out again.
    loaded_.clear();
    active_ = -1;
    active_index_ = -1;
    active_name_.clear();
    pending_ = Pending::None;
    async_.clear();
}

}  // namespace fd
