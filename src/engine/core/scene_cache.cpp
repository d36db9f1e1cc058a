// The kept forms of scene files, keyed by file and display name, checked against the text of
// the file and of every prefab it reached.
#include "engine/core/scene_cache.h"

#include <map>
#include <mutex>

#include "engine/core/assets.h"
#include "engine/core/engine_state.h"
#include "engine/core/input_file.h"
#include "engine/core/scene_file.h"

namespace fd::SceneCache {
namespace {

// Texts are compared whole: a hash could collide, and a time stamp can repeat within
// its tick when a file is rewritten at once.
struct Kept {
    std::string text;
    SceneFile::FileTexts prefabs;
    uint64_t assets = 0;
    std::shared_ptr<const SceneDesc> desc;
};

struct State {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, Kept> kept;
};

State& state() { return Engine::held<State>(Layer::Core); }
// Made before main, so that a scene-reading worker never makes it while the main thread
// reads a scene too.
[[maybe_unused]] const State& made_at_start = state();

// A prefab that cannot be read now (gone, or swapped for a FIFO) counts as changed: the
// fresh parse then says why.
bool prefabs_unchanged(const Kept& k) {
    std::string now, why;
    for (const auto& [file, text] : k.prefabs)
        if (!read_input_file(file, kMaxTextFileBytes, now, why) || now != text) return false;
    return true;
}

}  // namespace

std::shared_ptr<const SceneDesc> read(const std::string& file, const std::string& display,
                                      std::vector<std::string>& errors, std::atomic<float>* progress) {
    std::string text, why;
    if (!read_input_file(file, kMaxTextFileBytes, text, why)) {
        errors.push_back(display + ": cannot read " + why);
        return nullptr;
    }
    if (progress) progress->store(0.1f);

    State& s = state();
    const auto key = std::make_pair(file, display);
    const uint64_t assets = Assets::generation();
    {
        std::lock_guard hold(s.lock);
        auto it = s.kept.find(key);
        if (it != s.kept.end() && it->second.assets == assets && it->second.text == text &&
            prefabs_unchanged(it->second))
            return it->second.desc;
    }
    // Parsed outside the lock: two scenes may be read at once.
    Kept fresh{std::move(text), {}, assets, nullptr};
    fresh.desc = SceneFile::parse(fresh.text, display, errors, &fresh.prefabs);
    if (!fresh.desc) return nullptr;
    std::lock_guard hold(s.lock);
    auto desc = fresh.desc;
    s.kept[key] = std::move(fresh);
    return desc;
}

void clear() {
    std::lock_guard hold(state().lock);
    state().kept.clear();
}

}  // namespace fd::SceneCache
