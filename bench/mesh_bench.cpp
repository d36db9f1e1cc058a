// Mesh merge benchmark: 1,000 meshes of 1,000 vertices merged into one, on a cold and on a
// warm heap, set against a plain memcpy of the same vertex and index bytes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace {

constexpr int kMeshes = 1000;
constexpr int kVertices = 1000;
constexpr int kIndices = (kVertices - 2) * 3;
// Positions, normals, uv and uv2 per vertex, and the indices: what the merge writes.
constexpr size_t kVertexBytes = sizeof(fd::Vec3) * 2 + sizeof(fd::Vec2) * 2;
constexpr size_t kTotalBytes = (kVertexBytes * kVertices + sizeof(uint32_t) * kIndices) * kMeshes;

using Clock = std::chrono::steady_clock;

// Seconds per iteration of the memcpy reference in this run, for the ratio.
double g_memcpy_seconds = 0;

// How each entry is placed: the three shapes of matrix the merge tells apart.
enum class Placement { Translation, UniformScale, General };

fd::Mat4 placement(Placement p, int m) {
    const fd::Vec3 at{static_cast<float>(m % 10), 0, static_cast<float>(m / 10)};
    const fd::Quat turn = fd::Quat::euler({0, static_cast<float>(m), 0});
    switch (p) {
        case Placement::Translation: return fd::Mat4::trs(at, {}, {1, 1, 1});
        case Placement::UniformScale: return fd::Mat4::trs(at, turn, {1.5f, 1.5f, 1.5f});
        case Placement::General: break;
    }
    return fd::Mat4::trs(at, turn, {1, 1.5f, 1});
}

std::vector<fd::CombineInstance> make_entries(Placement p) {
    std::vector<fd::CombineInstance> entries;
    entries.reserve(kMeshes);
    for (int m = 0; m < kMeshes; ++m) {
        auto mesh = std::make_shared<fd::Mesh>();
        mesh->vertices.resize(kVertices);
        mesh->normals.resize(kVertices);
        mesh->uv.resize(kVertices);
        mesh->uv2.resize(kVertices);
        for (int v = 0; v < kVertices; ++v) {
            float f = static_cast<float>(v);
            mesh->vertices[v] = {f * 0.01f, static_cast<float>(m), f * -0.02f};
            mesh->normals[v] = fd::Vec3{1, f, 2}.normalized();
            mesh->uv[v] = {f / kVertices, 1 - f / kVertices};
            mesh->uv2[v] = {f / kVertices, 0.5f};
        }
        mesh->sub_meshes.resize(1);
        for (uint32_t v = 0; v + 2 < kVertices; ++v) mesh->sub_meshes[0].indices.insert(mesh->sub_meshes[0].indices.end(), {v, v + 1, v + 2});
        mesh->recalculate_bounds();
        fd::CombineInstance e;
        e.mesh = mesh;
        e.transform = placement(p, m);
        e.lightmap_scale = {0.5f, 0.5f};
        e.lightmap_offset = {0.25f, 0};
        entries.push_back(std::move(e));
    }
    return entries;
}

// The same vertex and index bytes copied channel by channel into buffers that already exist.
void BM_MemcpySameBytes(benchmark::State& state) {
    auto entries = make_entries(Placement::General);
    std::vector<fd::Vec3> pos(size_t(kMeshes) * kVertices), nrm(pos.size());
    std::vector<fd::Vec2> uv(pos.size()), uv2(pos.size());
    std::vector<uint32_t> idx(size_t(kMeshes) * kIndices);
    auto t0 = Clock::now();
    for (auto _ : state) {
        size_t at = 0, at_idx = 0;
        for (const auto& e : entries) {
            const fd::Mesh& m = *e.mesh;
            std::memcpy(pos.data() + at, m.vertices.data(), kVertices * sizeof(fd::Vec3));
            std::memcpy(nrm.data() + at, m.normals.data(), kVertices * sizeof(fd::Vec3));
            std::memcpy(uv.data() + at, m.uv.data(), kVertices * sizeof(fd::Vec2));
            std::memcpy(uv2.data() + at, m.uv2.data(), kVertices * sizeof(fd::Vec2));
            std::memcpy(idx.data() + at_idx, m.sub_meshes[0].indices.data(), kIndices * sizeof(uint32_t));
            at += kVertices;
            at_idx += kIndices;
        }
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(idx.data());
        benchmark::ClobberMemory();
    }
    g_memcpy_seconds = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// The full merge: matrices on positions and normals, lightmap scale and offset on uv2,
// indices into one sub-mesh. Cold: a fresh mesh each time, its memory handed back to the
// system between merges, so the result lands on pages never touched. Warm: merged again
// into the same mesh, which keeps its memory.
void BM_MergeMeshes(benchmark::State& state, Placement p, bool warm) {
    fd::Log::set_terminal(false);
    auto entries = make_entries(p);
    size_t vertices = 0, indices = 0;
    bool wide = false;
    fd::Mesh kept;
    if (warm) kept.combine(entries, true, true, true);
    double timed = 0;
    for (auto _ : state) {
        auto fresh = warm ? nullptr : std::make_unique<fd::Mesh>();
        fd::Mesh& merged = warm ? kept : *fresh;
        auto t0 = Clock::now();
        merged.combine(entries, true, true, true);
        benchmark::DoNotOptimize(merged.vertices.data());
        timed += std::chrono::duration<double>(Clock::now() - t0).count();
        vertices = merged.vertex_count();
        indices = merged.index_count();
        wide = merged.index_format == fd::IndexFormat::UInt32 && merged.sub_mesh_count() == 1;
        state.PauseTiming();
        fresh.reset();
        if (!warm) malloc_trim(0);
        state.ResumeTiming();
    }
    fd::Log::clear_capture();  // one line per merge about the 32-bit indices
    if (vertices != size_t(kMeshes) * kVertices || indices != size_t(kMeshes) * kIndices || !wide) {
        state.SkipWithError("the merged mesh is not the whole group in one 32-bit sub-mesh");
        return;
    }
    const double per_merge = timed / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
    // The figure: the merge's rate as a fraction of memcpy's on the same bytes.
    if (g_memcpy_seconds > 0) state.counters["rate_vs_memcpy"] = g_memcpy_seconds / per_merge;
}
BENCHMARK_CAPTURE(BM_MergeMeshes, translation_cold, Placement::Translation, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeMeshes, translation_warm, Placement::Translation, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeMeshes, uniform_scale_cold, Placement::UniformScale, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeMeshes, uniform_scale_warm, Placement::UniformScale, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeMeshes, general_cold, Placement::General, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeMeshes, general_warm, Placement::General, true)->Unit(benchmark::kMillisecond);

}  // namespace
