// The kept forms of scene files, keyed by file and display name, checked against the text of
// the file and of every prefab it reached.
#include "engine/core/scene_cache.h"

#include <map>
#include <mutex>

#include "engine/core/assets.h"
#include "engine/core/engine_state.h"
#include "engine/core/input_file.h"
#include "engine/core/scene_desc.h"
#include "engine/core/scene_file.h"
#include "engine/core/scene_store.h"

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

// A store is far larger than its YAML, but not without bound.
constexpr size_t kMaxStoreBytes = size_t(256) << 20;

const char* verdict_text(SceneStore::Verdict v) {
    switch (v) {
        case SceneStore::Verdict::Stale: return "out of date";
        case SceneStore::Verdict::Foreign: return "from another build";
        default: return "damaged";
    }
}

// The stored form of `file` when it is whole and every input is as it was. A store that
// is there but cannot serve says why in one note; it is then read afresh and written again.
std::shared_ptr<SceneDesc> from_store(const std::string& file, const std::string& text, const std::string& display,
                                      SceneFile::FileTexts& prefabs, std::vector<std::string>& notes) {
    const std::string path = SceneStore::path_for(file);
    if (path.empty()) return nullptr;  // the folder was let go meanwhile
    std::string bytes, why;
    int err = 0;
    const InputResult got = read_input_file(path, kMaxStoreBytes, bytes, why, err);
    if (got == InputResult::Missing) return nullptr;  // the first run: it is made below
    if (got != InputResult::Ok) {
        notes.push_back("scene store " + path + " ignored: cannot read it (" + why + "); " + display + " read afresh");
        return nullptr;
    }
    SceneStore::Opened o = SceneStore::open(bytes, file);
    if (o.verdict == SceneStore::Verdict::Hit && o.inputs.front().text != text) {
        o.verdict = SceneStore::Verdict::Stale;
        o.why = file + " changed while it was read";
    }
    if (o.verdict != SceneStore::Verdict::Hit) {
        notes.push_back("scene store " + path + " ignored, " + verdict_text(o.verdict) + ": " + o.why + "; " + display +
                        " read afresh and stored again");
        return nullptr;
    }
    o.desc->display = display;  // the same file may be named otherwise in messages
    for (size_t i = 1; i < o.inputs.size(); ++i) prefabs.emplace_back(std::move(o.inputs[i].file), std::move(o.inputs[i].text));
    return std::move(o.desc);
}

void to_store(const std::string& file, const Kept& k, std::vector<std::string>& notes) {
    std::vector<SceneStore::Input> inputs{{file, k.text}};
    for (const auto& [f, t] : k.prefabs) inputs.push_back({f, t});
    const std::string bytes = SceneStore::encode(*k.desc, inputs);
    std::string why;
    if (bytes.empty()) notes.push_back("scene store: " + file + " holds what only a fresh read makes; not stored");
    else if (!SceneStore::write(file, bytes, why)) notes.push_back("scene store not written: " + why);
}

}  // namespace

std::shared_ptr<const SceneDesc> read(const std::string& file, const std::string& display,
                                      std::vector<std::string>& errors, std::vector<std::string>& notes,
                                      std::atomic<float>* progress) {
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
    // Read outside the lock: two scenes may be read at once.
    Kept fresh{std::move(text), {}, assets, nullptr};
    const bool stored = !SceneStore::folder().empty();
    if (stored) fresh.desc = from_store(file, fresh.text, display, fresh.prefabs, notes);
    if (!fresh.desc) {
        fresh.prefabs.clear();
        fresh.desc = SceneFile::parse(fresh.text, display, errors, &fresh.prefabs);
        if (!fresh.desc) return nullptr;
        if (stored) to_store(file, fresh, notes);
    }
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
