// Asset cache and loaders by kind.
#include "engine/core/assets.h"
#include "engine/core/engine_state.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <typeindex>

namespace fd {
namespace {

// Finds assets by C++ type and relative path, loading each through the loader registered for its
// type. Loaders, cache, root folder and generation counter sit together in one AssetState. A load
// tries the cache first, then needs a registered loader, an acceptable path and a regular file
// before it calls the loader. Only successes are cached, so a failed load is tried afresh next
// time.
struct Kind {
    const char* name;
    Assets::Loader load;
};

struct AssetState {
    std::map<std::type_index, Kind> kinds;
    // Type is part of the key, so one path can be loaded as two kinds without either being cast to
    // the other.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    std::string root = FD_DEFAULT_ASSET_DIR;
    uint64_t generation = 1;
    // Recursive: a loader may load the assets it refers to.
    std::recursive_mutex lock;
};

AssetState& state() { return Engine::held<AssetState>(Layer::Core); }

}  // namespace

void Assets::register_kind(const std::type_info& type, const char* kind_name, Loader load) {
    state().kinds[std::type_index(type)] = Kind{kind_name, std::move(load)};
}

const char* Assets::kind_name(const std::type_info& type) {
    auto it = state().kinds.find(std::type_index(type));
    return it == state().kinds.end() ? "asset" : it->second.name;
}

std::shared_ptr<Asset> Assets::load(const std::type_info& type, const std::string& path,
                                    std::string& error) {
    AssetState& s = state();
    // Held through the loader call as well: a second thread asking for the same asset waits, then
    // finds it in the cache instead of loading it twice.
    std::lock_guard hold(s.lock);
    auto key = std::make_pair(std::type_index(type), path);
    // A hit skips the path checks below, which is sound because a path enters the cache only after
    // passing them.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto kind = s.kinds.find(std::type_index(type));
    if (kind == s.kinds.end()) {
        error = "no loader for this kind of asset";
        return nullptr;
    }
    // Asset paths come from scene files: keep them inside the asset folder.
    std::filesystem::path rel(path);
    // The search for ".." is plain text, so a name such as "a..b.wav" is refused too.
    if (path.empty() || rel.is_absolute() || path.find("..") != std::string::npos) {
        error = "asset path \"" + path + "\" must be relative to the asset folder, without \"..\"";
        return nullptr;
    }
    std::string file = (std::filesystem::path(s.root) / rel).string();
    // The error_code form: a name too long for the filesystem is a missing asset, not an abort.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (!std::filesystem::is_regular_file(st)) {
        namespace fs = std::filesystem;
        // When status fails for a reason such as an over-long name, exists() is false, so the "no
        // ... at" message is used with ec's text added. An ordinary missing file adds nothing.
        const bool there = fs::exists(st);
        const char* what = fs::is_directory(st) ? "is a folder, not a file"
                           : fs::is_fifo(st)    ? "is a pipe (FIFO), not a file"
                                                : "is not a regular file";
        error = there ? std::string("cannot read the ") + kind->second.name + " \"" + path + "\" (" + file + " " +
                            what + ")"
                      : std::string("no ") + kind->second.name + " at \"" + path + "\" (looked for " + file +
                            (ec && ec != std::errc::no_such_file_or_directory ? ": " + ec.message() : std::string()) +
                            ")";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = kind->second.load(file, error);
    if (!asset) {
        // Guarantees a message for every failed load, even when the loader gave none.
        if (error.empty()) error = "cannot read " + file;
        return nullptr;
    }
    asset->path_ = path;
    // Stored under the relative path, not the full file name, to match the lookup above.
    s.cache[key] = asset;
    return asset;
}

const std::string& Assets::root() { return state().root; }
void Assets::set_root(std::string dir) {
    std::lock_guard hold(state().lock);
    state().root = std::move(dir);
    // Entries loaded under the old root must not answer for the new one. Assets still held
    // elsewhere stay alive through their shared pointers.
    state().cache.clear();
    ++state().generation;
}
void Assets::clear_cache() {
    std::lock_guard hold(state().lock);
    state().cache.clear();
    ++state().generation;
}
uint64_t Assets::generation() {
    std::lock_guard hold(state().lock);
    return state().generation;
}

}  // namespace fd
