// Scaling benchmark: the idle logic frame of generated scenes of 1,000, 5,000 and 20,000
// static meshes with colliders, set against the frame of an empty scene in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A grid of boxes, each a drawn mesh with a solid collider, nothing moving.
std::string generated_scene(int meshes) {
    std::string s = meshes ? "objects:\n" : "objects: []\n";
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(meshes)));
    for (int i = 0; i < meshes; ++i) {
        const int x = i % side, z = i / side;
        s += "  - name: Box" + std::to_string(i) + "\n";
        s += "    transform: { position: [" + std::to_string(x * 3) + ", 0, " + std::to_string(z * 3) + "] }\n";
        s += "    components:\n";
        s += "      - { type: MeshFilter, primitive: box, size: [2, 2, 2] }\n";
        s += "      - { type: MeshRenderer }\n";
        s += "      - { type: BoxCollider, size: [2, 2, 2] }\n";
    }
    return s;
}

double g_empty_scene_frame = 0;

void BM_IdleLogicFrame(benchmark::State& state) {
    const int meshes = static_cast<int>(state.range(0));
    fd::Log::set_terminal(false);
    fd::world().reset();
    fd::Log::clear_capture();
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_text(generated_scene(meshes), "scaling.yaml", errors)) {
        state.SkipWithError(errors.empty() ? "scene not loaded" : errors.front().c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) fd::world().step(kStep);  // past every scene start
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) fd::world().step(kStep);
    const double per_frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                             static_cast<double>(state.iterations());
    if (!fd::Log::captured().empty()) {
        state.SkipWithError(("engine logged: " + fd::Log::captured().front().text).c_str());
        return;
    }
    state.counters["meshes_and_colliders"] = meshes;
    if (meshes == 0) g_empty_scene_frame = per_frame;
    else if (g_empty_scene_frame > 0) state.counters["vs_empty_scene"] = per_frame / g_empty_scene_frame;
    fd::world().reset();
}
BENCHMARK(BM_IdleLogicFrame)->Arg(0)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
