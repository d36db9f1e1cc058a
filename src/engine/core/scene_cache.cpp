// The kept forms of scene files, keyed by file and display name, checked against the file's text.
#include "engine/core/scene_cache.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/core/scene_file.h"

namespace fd::SceneCache {
namespace {

struct Kept {
    std::string text;  // compared whole: a hash could collide, a time stamp can repeat
    uint64_t assets = 0;
    std::shared_ptr<const SceneDesc> desc;
};

struct State {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, Kept> kept;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::shared_ptr<const SceneDesc> read(const std::string& file, const std::string& display,
                                      std::vector<std::string>& errors, std::atomic<float>* progress) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(display + ": cannot open " + file);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = std::move(ss).str();
    if (progress) progress->store(0.1f);

    State& s = state();
    const auto key = std::make_pair(file, display);
    const uint64_t assets = Assets::generation();
    {
        std::lock_guard hold(s.lock);
        auto it = s.kept.find(key);
        if (it != s.kept.end() && it->second.assets == assets && it->second.text == text) return it->second.desc;
    }
    // Parsed outside the lock: two scenes may be read at once.
    std::shared_ptr<const SceneDesc> desc = SceneFile::parse(text, display, errors);
    if (!desc) return nullptr;
    std::lock_guard hold(s.lock);
    s.kept[key] = Kept{std::move(text), assets, desc};
    return desc;
}

void clear() {
    std::lock_guard hold(state().lock);
    state().kept.clear();
}

}  // namespace fd::SceneCache
