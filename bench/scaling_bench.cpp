// Scaling benchmark: generated scenes of 0 to 20,000 static boxes with meshes and colliders;
// the logic frame idle and with a walker going round among them, the frame drawn off screen
// at 1280×720 against a scene of only the boxes in view, and start-up to the first frame.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "app/frontend/renderer.h"
#include "app/frontend/scene_view.h"
#include "engine/actors/character.h"
#include "engine/core/assets.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scenes.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 1280, kHeight = 720;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Bullet's own allocations, counted while the timed frames run.
std::atomic<bool> g_bullet_counting{false};
std::atomic<uint64_t> g_bullet_allocations{0};
void* counted_alloc(size_t size) {
    if (g_bullet_counting.load(std::memory_order_relaxed)) g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void counted_free(void* p) { std::free(p); }

// The fixed view every drawn scene is seen from: above the walker's room, looking along
// +Z a little down, its far plane near enough that about 1,000 boxes of a large field
// are in view.
constexpr fd::Vec3 kViewAt{0, 8, -2};
constexpr float kViewPitch = 15, kViewFar = 125;
const fd::frontend::ViewPose& bench_view() {
    static const fd::frontend::ViewPose v = [] {
        fd::frontend::ViewPose p;
        p.position = kViewAt;
        p.rotation = fd::Quat::euler({kViewPitch, 0, 0});
        p.far_clip = kViewFar;
        return p;
    }();
    return v;
}

// Boxes 1 × 2 × 1 on a 4 m grid around a clear square of 16 m, `statics` of them.
std::vector<fd::Vec3> field_of(int statics) {
    std::vector<fd::Vec3> at;
    int side = static_cast<int>(std::ceil(std::sqrt(statics + 25.0)));
    for (int i = 0; i < side && int(at.size()) < statics; ++i)
        for (int j = 0; j < side && int(at.size()) < statics; ++j) {
            int gx = i - side / 2, gz = j - side / 2;
            if (std::abs(gx) <= 2 && std::abs(gz) <= 2) continue;  // the clear square
            at.push_back({float(gx * 4), 1, float(gz * 4)});
        }
    return at;
}

// Whether a box at `c` (its bounding sphere) touches the bench view's frustum.
bool in_view(fd::Vec3 c) {
    const fd::frontend::ViewPose& v = bench_view();
    const fd::Mat4 vp = fd::frontend::projection_matrix(v, float(kWidth) / kHeight) * fd::frontend::view_matrix(v);
    const float r = 1.23f;  // half the box's diagonal
    // Each plane is clip w plus or minus one of x, y, z (m is by column, then row).
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            float p[4];
            for (int col = 0; col < 4; ++col) p[col] = vp.m[col][3] + sign * vp.m[col][axis];
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if ((p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3]) / len < -r) return false;
        }
    return true;
}

// The walker in a small room where it goes round, sliding along a wall for part of each
// circle, a trigger so the contact pass has a pair to keep, the fixed camera, and the
// boxes, each a mesh and a collider.
std::string scene_of(const std::vector<fd::Vec3>& boxes) {
    std::string y = "objects:\n  - name: View\n    tag: MainCamera\n    transform: { position: [" + std::to_string(kViewAt.x) +
                    ", " + std::to_string(kViewAt.y) + ", " + std::to_string(kViewAt.z) + "], rotation: [" +
                    std::to_string(kViewPitch) + ", 0, 0] }\n    components: [{ type: Camera, farClipPlane: " +
                    std::to_string(kViewFar) + " }]\n";
    y += R"(
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 10 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [2000, 1, 2000] }]
  - name: Zone
    components: [{ type: BoxCollider, isTrigger: true, size: [4, 2, 4] }]
  - name: Room
    components:
      - { type: BoxCollider, center: [1.6, 1.25, 0], size: [0.2, 2.5, 3.4] }
      - { type: BoxCollider, center: [-1.6, 1.25, 0], size: [0.2, 2.5, 3.4] }
      - { type: BoxCollider, center: [0, 1.25, 1.6], size: [3.4, 2.5, 0.2] }
      - { type: BoxCollider, center: [0, 1.25, -1.6], size: [3.4, 2.5, 0.2] }
  - name: Walker
    transform: { position: [0.7, 0, 0] }
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
)";
    const char* materials[] = {"materials/furniture_wood.yaml", "materials/marker.yaml"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        y += "  - { name: S" + std::to_string(i) + ", transform: { position: [" + std::to_string(boxes[i].x) + ", " +
             std::to_string(boxes[i].y) + ", " + std::to_string(boxes[i].z) +
             "] }, components: [{ type: MeshFilter, primitive: box, size: [1, 2, 1] }, { type: MeshRenderer, material: " +
             materials[i % 2] + " }, { type: BoxCollider, size: [1, 2, 1] }] }\n";
    }
    return y;
}

std::vector<fd::Vec3> only_in_view(std::vector<fd::Vec3> boxes) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](fd::Vec3 c) { return !in_view(c); }), boxes.end());
    return boxes;
}

bool load(benchmark::State& state, const std::vector<fd::Vec3>& boxes) {
    static bool hooked = (btAlignedAllocSetCustom(counted_alloc, counted_free), true);
    (void)hooked;
    fd::Log::set_terminal(false);
    fd::world().reset();
    fd::Log::clear_capture();
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_text(scene_of(boxes), "scaling.yaml", errors)) {
        state.SkipWithError(errors.empty() ? "scene did not load" : errors.front().c_str());
        return false;
    }
    return true;
}

bool logged_nothing(benchmark::State& state) {
    if (fd::Log::captured().empty()) return true;
    state.SkipWithError(("engine logged: " + fd::Log::captured().front().text).c_str());
    return false;
}

// One step; a walking walker turns its camera, so it goes round in a circle.
void step(fd::ThirdPersonCamera* cam, bool walking) {
    if (walking) cam->yaw = std::fmod(cam->yaw + 3, 360.0f);
    fd::world().step(kStep);
}

std::map<std::pair<int64_t, int64_t>, double> g_logic;  // by (statics, walking): the fastest frame, seconds

void BM_LogicFrame(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    const bool walking = state.range(1) != 0;
    if (!load(state, field_of(statics))) return;
    auto* cam = fd::world().find_object_of_type<fd::ThirdPersonCamera>();
    fd::Input::set_axis(0, walking ? 1 : 0);
    // Settle: the broadphase moves the new statics into its fixed tree over the first frames.
    for (int i = 0; i < 240; ++i) step(cam, walking);
    g_bullet_allocations = 0;
    fd_bench::AllocationCount heap;
    g_bullet_counting = true;
    double best = 1e9;
    for (auto _ : state) {
        auto t0 = Clock::now();
        step(cam, walking);
        best = std::min(best, seconds_since(t0));
    }
    g_bullet_counting = false;
    const uint64_t allocations = heap.stop();
    fd::Input::reset();
    if (!logged_nothing(state)) return;
    g_logic[{statics, walking}] = best;
    state.counters["best_us"] = best * 1e6;
    state.counters["heap_allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.counters["bullet_allocs_per_frame"] = double(g_bullet_allocations.load()) / double(state.iterations());
    if (g_logic.count({0, walking})) state.counters["ratio_to_none"] = best / g_logic[{0, walking}];
}
BENCHMARK(BM_LogicFrame)
    ->ArgNames({"statics", "walking"})
    ->ArgsProduct({{0, 1000, 5000, 20000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The off-screen window and its OpenGL 3.3 context, opened once for the whole run.
SDL_Window* gl_window(std::string& error) {
    static SDL_Window* window = nullptr;
    static std::string failed;
    if (window || !failed.empty()) {
        error = failed;
        return window;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = failed = std::string("no video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("scaling", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w || !SDL_GL_CreateContext(w)) {
        error = failed = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    return window = w;
}

// A picture from the game's step to the finished frame, as `familyday --bench-frames` times it.
void frame(fd::frontend::Renderer& renderer, fd::frontend::SceneSnapshot& scene, SDL_Window* window,
           fd::ThirdPersonCamera* cam) {
    step(cam, true);
    fd::frontend::gather_scene(scene);
    renderer.draw(scene, kWidth, kHeight);
    SDL_GL_SwapWindow(window);
    glFinish();  // the software renderer draws here: count it
}

std::map<std::pair<int64_t, int64_t>, double> g_drawn;  // by (statics, only those in view): the fastest frame

void BM_DrawnFrame(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    const bool only_seen = state.range(1) != 0;
    std::string error;
    SDL_Window* window = gl_window(error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<fd::Vec3> boxes = field_of(statics);
    const size_t seen = only_in_view(boxes).size();
    if (only_seen) boxes = only_in_view(std::move(boxes));
    if (!load(state, boxes)) return;
    fd::frontend::Renderer renderer;
    if (!renderer.init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* cam = fd::world().find_object_of_type<fd::ThirdPersonCamera>();
    fd::Input::set_axis(0, 1);
    fd::frontend::SceneSnapshot scene;
    // The physics settles and the renderer finds what stands still before the timing.
    for (int i = 0; i < 180; ++i) step(cam, true);
    for (int i = 0; i < 60; ++i) frame(renderer, scene, window, cam);
    double best = 1e9;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frame(renderer, scene, window, cam);
        best = std::min(best, seconds_since(t0));
    }
    const fd::frontend::FrameStats stats = renderer.stats();
    fd::Input::reset();
    renderer.shutdown();
    if (!logged_nothing(state)) return;
    g_drawn[{statics, only_seen}] = best;
    state.counters["draw_calls"] = stats.draw_calls;
    state.counters["batches"] = stats.batches;
    state.counters["best_ms"] = best * 1e3;
    state.counters["meshes"] = double(boxes.size());
    state.counters["in_view"] = double(seen);
    if (!only_seen && g_drawn.count({statics, 1})) state.counters["ratio_to_only_in_view"] = best / g_drawn[{statics, 1}];
}
BENCHMARK(BM_DrawnFrame)
    ->ArgNames({"statics", "only_in_view"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({20000, 1})
    ->Args({20000, 0})
    ->MinTime(1.5)  // enough frames that some run while the shared machine is quiet
    ->Unit(benchmark::kMillisecond);

std::map<int64_t, double> g_start;  // by statics: the fastest start-up, seconds

// From a scene file on disk, read for the first time, to its first drawn frame: read,
// checked, built, stepped, its meshes sent to the driver and drawn.
void BM_StartUp(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    std::string error;
    SDL_Window* window = gl_window(error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fd_scaling_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "scaling.yaml").string();
    std::ofstream(file) << scene_of(field_of(statics));
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    fd::Log::set_terminal(false);
    double best = 1e9;
    for (auto _ : state) {
        fd::world().reset();
        fd::SceneCache::clear();
        fd::Log::clear_capture();
        auto t0 = Clock::now();
        std::vector<std::string> errors;
        if (!fd::world().scenes().load_now(file, -1, errors)) {
            state.SkipWithError(errors.empty() ? "scene did not load" : errors.front().c_str());
            break;
        }
        fd::frontend::Renderer renderer;
        if (!renderer.init(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        fd::frontend::SceneSnapshot scene;
        frame(renderer, scene, window, fd::world().find_object_of_type<fd::ThirdPersonCamera>());
        best = std::min(best, seconds_since(t0));
        state.PauseTiming();
        renderer.shutdown();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    if (!logged_nothing(state)) return;
    g_start[statics] = best;
    state.counters["best_s"] = best;
    state.counters["share_of_1s"] = best / 1.0;  // the budget for a world of 20k objects
    if (g_start.count(0)) state.counters["ratio_to_none"] = best / g_start[0];
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
