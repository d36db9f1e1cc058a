// Engine benchmarks: frame cost with sleeping and due routines, and scene loading set against bare YAML parsing.
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

namespace {

constexpr int kObjects = 10000;
constexpr float kStep = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The fastest wall-clock frame of the objects-only runs so far: the frame with sleeping
// routines states its ratio to it. Noise only ever adds time, so the ratio errs high.
double g_frame_objects_only = 0;

// Any engine line means a fault the figures must not hide.
bool log_is_clean(benchmark::State& state) {
    if (fd::Log::captured().empty()) return true;
    state.SkipWithError(("engine logged: " + fd::Log::captured().front().text).c_str());
    return false;
}

void fresh_world() {
    fd::Log::set_terminal(false);
    fd::Engine::get().reset();
}

// ---- components ---------------------------------------------------------------------------

// Counts its frames; a sleeper also parks one routine far in the future.
class BenchTicker : public fd::Component {
public:
    bool sleeper = false;
    int64_t ticks = 0;
    int64_t woken = 0;

    void start() override {
        if (sleeper) fd::start_routine(*this, sleep_long());
    }
    void update() override { ++ticks; }
    static void bind(fd::Bind<BenchTicker>& b) { b.field("sleeper", &BenchTicker::sleeper); }

private:
    fd::Routine sleep_long() {
        co_await fd::wait(1e9);
        ++woken;
    }
};
FD_REGISTER(BenchTicker);

int64_t g_resumes = 0;

// One routine that is due every frame, on the real or the scaled clock.
class BenchLooper : public fd::Component {
public:
    bool real_clock = false;

    void start() override { fd::start_routine(*this, loop()); }
    static void bind(fd::Bind<BenchLooper>& b) { b.field("realClock", &BenchLooper::real_clock); }

private:
    fd::Routine loop() {
        co_await fd::wait(0);
        for (;;) {
            ++g_resumes;
            co_await (real_clock ? fd::next_frame() : fd::wait(0));
        }
    }
};
FD_REGISTER(BenchLooper);

// Something for scene references and button bindings to aim at.
class BenchTarget : public fd::Component {
public:
    fd::GameObjectRef link;
    float weight = 1;
    int32_t pings = 0;

    void ping() { ++pings; }
    static void bind(fd::Bind<BenchTarget>& b) {
        b.field("link", &BenchTarget::link).field("weight", &BenchTarget::weight).op("ping", &BenchTarget::ping);
    }
};
FD_REGISTER(BenchTarget);

// Root objects in the persistent scene, awake and past their scene start, so the
// timed frames are steady-state frames.
template <class C, class Setup>
std::vector<C*> populate(int n, Setup setup) {
    fresh_world();
    std::vector<C*> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        fd::GameObject* o = fd::world().create_object("Bench" + std::to_string(i), fd::Scenes::kPersistent);
        C* c = o->add_component<C>();
        setup(*c);
        out.push_back(c);
    }
    fd::world().awaken_scene(fd::Scenes::kPersistent);
    fd::world().step(kStep);  // scene start: routines reach their first wait
    return out;
}

// ---- 1. a frame of 10,000 updating objects, with and without 10,000 sleeping routines ------

void BM_Frame(benchmark::State& state, bool sleepers) {
    auto tickers = populate<BenchTicker>(kObjects, [&](BenchTicker& t) { t.sleeper = sleepers; });
    size_t expected_routines = sleepers ? kObjects : 0;
    if (fd::world().routine_count() != expected_routines) {
        state.SkipWithError(("routines alive: " + std::to_string(fd::world().routine_count()) + ", expected " +
                             std::to_string(expected_routines))
                                .c_str());
        return;
    }

    auto t0 = Clock::now();
    for (auto _ : state) fd::world().step(kStep);
    double per_frame = seconds_since(t0) / static_cast<double>(state.iterations());

    int64_t ticks = 0, woken = 0;
    for (BenchTicker* t : tickers) {
        ticks += t->ticks;
        woken += t->woken;
    }
    // One update per object per frame, the warm-up frame included; no sleeper woke.
    int64_t expected_ticks = (static_cast<int64_t>(state.iterations()) + 1) * kObjects;
    if (ticks != expected_ticks || woken != 0) {
        state.SkipWithError(("updates " + std::to_string(ticks) + " (expected " + std::to_string(expected_ticks) +
                             "), sleepers woken " + std::to_string(woken))
                                .c_str());
        return;
    }
    if (!log_is_clean(state)) return;

    state.counters["routines"] = static_cast<double>(expected_routines);
    if (!sleepers) {
        if (g_frame_objects_only == 0 || per_frame < g_frame_objects_only) g_frame_objects_only = per_frame;
    } else if (g_frame_objects_only > 0) {
        state.counters["vs_objects_only"] = per_frame / g_frame_objects_only;
    }
    fresh_world();
}
BENCHMARK_CAPTURE(BM_Frame, objects_only, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, with_sleeping_routines, true)->Unit(benchmark::kMicrosecond);

// ---- 2. a frame that wakes 10,000 due routines -------------------------------------------

void BM_DueRoutines(benchmark::State& state, bool real_clock) {
    populate<BenchLooper>(kObjects, [&](BenchLooper& l) { l.real_clock = real_clock; });
    fd::world().step(kStep);  // the first wait(0) is over: every routine is in its loop
    if (fd::world().routine_count() != static_cast<size_t>(kObjects)) {
        state.SkipWithError("not every routine is alive after warm-up");
        return;
    }

    int64_t before = g_resumes;
    for (auto _ : state) fd::world().step(kStep);
    int64_t resumed = g_resumes - before;
    int64_t frames = static_cast<int64_t>(state.iterations());
    if (resumed != frames * kObjects) {
        state.SkipWithError(("resumed " + std::to_string(resumed) + " times in " + std::to_string(frames) +
                             " frames, expected every routine every frame")
                                .c_str());
        return;
    }
    if (!log_is_clean(state)) return;

    state.counters["routines/frame"] = static_cast<double>(resumed) / static_cast<double>(frames);
    state.counters["resumes"] = benchmark::Counter(static_cast<double>(resumed), benchmark::Counter::kIsRate);
    fresh_world();
}
BENCHMARK_CAPTURE(BM_DueRoutines, next_frame, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DueRoutines, wait_0, false)->Unit(benchmark::kMicrosecond);

// ---- 3. loading a scene file of 5,000 objects --------------------------------------------

constexpr int kGroups = 50, kPanels = 9, kItems = 10;
constexpr int kSceneObjects = kGroups * (1 + kPanels * (1 + kItems));  // 5,000

std::string vec3(float x, float y, float z) {
    std::string s = "[";
    s += fd::format_float(x);
    s += ", ";
    s += fd::format_float(y);
    s += ", ";
    s += fd::format_float(z);
    s += "]";
    return s;
}

// Groups with a trigger box, panels with a label and a reference back to their group,
// items that are labels, buttons bound to their panel, or solid boxes.
std::string bench_scene() {
    std::string s = "# generated for the engine benchmarks\nobjects:\n";
    for (int g = 0; g < kGroups; ++g) {
        std::string group = "Group" + std::to_string(g);
        s += "  - name: " + group + "\n";
        s += "    tag: Area\n";
        s += "    transform: { position: " + vec3(g * 10.0f, 0, 0) + ", rotation: " + vec3(0, g * 7.0f, 0) + " }\n";
        s += "    components:\n";
        s += "      - type: BoxCollider\n        center: [0, 1, 0]\n        size: [8, 2, 8]\n        isTrigger: true\n";
        s += "    children:\n";
        for (int p = 0; p < kPanels; ++p) {
            std::string panel = "Panel" + std::to_string(p);
            s += "      - name: " + panel + "\n";
            s += "        transform: { position: " + vec3(0, p * 0.5f, 1) + ", scale: [1, 1, 1] }\n";
            s += "        components:\n";
            s += "          - type: Text\n            text: \"Panel " + std::to_string(g) + "." + std::to_string(p) +
                 "\"\n            fontSize: 20\n            color: [1, 0.9, 0.2, 1]\n";
            s += "          - type: BenchTarget\n            link: " + group + "\n            weight: 0.5\n";
            s += "        children:\n";
            for (int i = 0; i < kItems; ++i) {
                s += "          - name: Item" + std::to_string(i) + "\n";
                s += "            transform: { position: " + vec3(i * 0.25f, 0, 0) +
                     ", rotation: [0, 0, 5], scale: [0.5, 0.5, 0.5] }\n";
                s += "            components:\n";
                switch (i % 3) {
                    case 0:
                        s += "              - type: Text\n                text: Item " + std::to_string(i) +
                             "\n                fontSize: 14\n";
                        break;
                    case 1:
                        s += "              - type: Text\n                text: Press\n";
                        s += "              - type: Button\n                interactable: true\n"
                             "                onClick:\n"
                             "                  - { target: " +
                             group + "/" + panel + ", call: BenchTarget.ping }\n";
                        break;
                    default:
                        s += "              - type: BoxCollider\n                size: [0.5, 0.5, 0.5]\n";
                        break;
                }
            }
        }
    }
    return s;
}

const std::string& scene_text() {
    static const std::string text = bench_scene();
    return text;
}

int count_objects(const fd::GameObject& o) {
    int n = 1;
    for (fd::ObjectId c : o.children())
        if (fd::GameObject* child = fd::world().object(c)) n += count_objects(*child);
    return n;
}

// The built scene is whole: every object is there and a button reaches its panel.
bool scene_is_whole(benchmark::State& state) {
    int n = 0;
    std::vector<fd::GameObject*> roots = fd::world().roots(fd::world().scenes().active_scene());
    for (fd::GameObject* r : roots) n += count_objects(*r);
    if (n != kSceneObjects) {
        state.SkipWithError(("built " + std::to_string(n) + " objects, expected " + std::to_string(kSceneObjects)).c_str());
        return false;
    }
    fd::GameObject* panel = roots.empty() ? nullptr : roots.front()->child(0);
    fd::GameObject* item = panel ? panel->child(1) : nullptr;
    fd::Button* button = item ? item->get_component<fd::Button>() : nullptr;
    if (!button || button->onClick.bindings.size() != 1 || button->onClick.bindings[0].target != panel->id()) {
        state.SkipWithError("Group0/Panel0/Item1's button is not bound to its panel");
        return false;
    }
    return true;
}

void set_scene_counters(benchmark::State& state) {
    double loads = static_cast<double>(state.iterations());
    state.counters["objects"] = benchmark::Counter(loads * kSceneObjects, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(loads * static_cast<double>(scene_text().size())));
}

// Hands freed memory back, so the next big allocation does not pay for the heap
// consolidating what a previous scene or node tree left behind.
void settle_heap() { malloc_trim(0); }

// yaml-cpp alone on the same text (load and free), timed by hand in the paused part of each iteration:
// both sides of the ratio then see the same machine at the same moment, each starting
// from a settled heap.
double yaml_reference_load(benchmark::State& state) {
    state.PauseTiming();
    settle_heap();
    auto t0 = Clock::now();
    {
        YAML::Node root = YAML::Load(scene_text());
        benchmark::DoNotOptimize(root);
    }
    double took = seconds_since(t0);
    settle_heap();
    state.ResumeTiming();
    return took;
}

// The floor: yaml-cpp building its node tree from the same text and freeing it, nothing else.
void BM_SceneYamlOnly(benchmark::State& state) {
    const std::string& text = scene_text();
    for (auto _ : state) {
        {
            YAML::Node root = YAML::Load(text);
            benchmark::DoNotOptimize(root);
        }
        state.PauseTiming();
        settle_heap();
        state.ResumeTiming();
    }
    set_scene_counters(state);
}
BENCHMARK(BM_SceneYamlOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Read and validated against the registry, references resolved; no object created.
void BM_SceneParse(benchmark::State& state) {
    fresh_world();
    const std::string& text = scene_text();
    std::vector<std::string> errors;
    double timed = 0, yaml = 0;
    for (auto _ : state) {
        yaml += yaml_reference_load(state);
        auto t0 = Clock::now();
        auto desc = fd::SceneFile::parse(text, "bench.yaml", errors);
        timed += seconds_since(t0);
        benchmark::DoNotOptimize(desc);
        state.PauseTiming();
        desc.reset();
        state.ResumeTiming();
        if (!errors.empty()) {
            state.SkipWithError(errors.front().c_str());
            break;
        }
    }
    if (state.error_occurred()) return;
    set_scene_counters(state);
    state.counters["vs_yaml"] = timed / yaml;
}
BENCHMARK(BM_SceneParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole load: parse, build the objects and wake the scene. Tearing the previous
// scene down is left out of the timing.
void BM_SceneLoad(benchmark::State& state) {
    const std::string& text = scene_text();
    std::vector<std::string> errors;
    double timed = 0, yaml = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_world();
        state.ResumeTiming();
        yaml += yaml_reference_load(state);
        auto t0 = Clock::now();
        bool ok = fd::world().scenes().load_text(text, "bench.yaml", errors);
        timed += seconds_since(t0);
        if (!ok) {
            state.SkipWithError(errors.empty() ? "scene not loaded" : errors.front().c_str());
            break;
        }
    }
    if (state.error_occurred()) return;
    if (!scene_is_whole(state) || !log_is_clean(state)) return;
    set_scene_counters(state);
    state.counters["vs_yaml"] = timed / yaml;
    fresh_world();
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
