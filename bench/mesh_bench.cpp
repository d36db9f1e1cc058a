// Mesh merge benchmark: 1,000 meshes of 1,000 vertices merged into one, set against a plain memcpy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace {

constexpr int kMeshes = 1000;
constexpr int kVertices = 1000;
// Positions, normals, uv and uv2: what the merge reads and writes per vertex.
constexpr size_t kVertexBytes = sizeof(fd::Vec3) * 2 + sizeof(fd::Vec2) * 2;
constexpr size_t kTotalBytes = kVertexBytes * kVertices * kMeshes;

using Clock = std::chrono::steady_clock;

// Seconds per iteration of the memcpy reference in this run, for the ratio.
double g_memcpy_seconds = 0;

std::vector<fd::CombineInstance> make_entries() {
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
        e.transform = fd::Mat4::trs({static_cast<float>(m % 10), 0, static_cast<float>(m / 10)},
                                    fd::Quat::euler({0, static_cast<float>(m), 0}), {1, 1.5f, 1});
        e.lightmap_scale = {0.5f, 0.5f};
        entries.push_back(std::move(e));
    }
    return entries;
}

// The same vertex bytes copied channel by channel into buffers that already exist.
void BM_MemcpyVertexBytes(benchmark::State& state) {
    auto entries = make_entries();
    std::vector<fd::Vec3> pos(size_t(kMeshes) * kVertices), nrm(pos.size());
    std::vector<fd::Vec2> uv(pos.size()), uv2(pos.size());
    auto t0 = Clock::now();
    for (auto _ : state) {
        size_t at = 0;
        for (const auto& e : entries) {
            const fd::Mesh& m = *e.mesh;
            std::memcpy(pos.data() + at, m.vertices.data(), kVertices * sizeof(fd::Vec3));
            std::memcpy(nrm.data() + at, m.normals.data(), kVertices * sizeof(fd::Vec3));
            std::memcpy(uv.data() + at, m.uv.data(), kVertices * sizeof(fd::Vec2));
            std::memcpy(uv2.data() + at, m.uv2.data(), kVertices * sizeof(fd::Vec2));
            at += kVertices;
        }
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(uv2.data());
        benchmark::ClobberMemory();
    }
    g_memcpy_seconds = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
}
BENCHMARK(BM_MemcpyVertexBytes)->Unit(benchmark::kMillisecond);

// The full merge: matrices on positions, inverse transposes on normals, lightmap scale
// and offset on uv2, indices into one sub-mesh, a fresh mesh each time.
void BM_MergeMeshes(benchmark::State& state) {
    fd::Log::set_terminal(false);
    auto entries = make_entries();
    size_t vertices = 0, indices = 0;
    bool wide = false;
    auto t0 = Clock::now();
    for (auto _ : state) {
        fd::Mesh merged;
        merged.combine(entries, true, true, true);
        vertices = merged.vertex_count();
        indices = merged.index_count();
        wide = merged.index_format == fd::IndexFormat::UInt32 && merged.sub_mesh_count() == 1;
        benchmark::DoNotOptimize(merged.vertices.data());
    }
    double per_merge = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(state.iterations());
    fd::Log::clear_capture();  // one line per merge about the 32-bit indices
    if (vertices != size_t(kMeshes) * kVertices || indices != size_t(kMeshes) * (kVertices - 2) * 3 || !wide) {
        state.SkipWithError("the merged mesh is not the whole group in one 32-bit sub-mesh");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotalBytes));
    // The figure: the merge's rate as a fraction of memcpy's on the same bytes.
    if (g_memcpy_seconds > 0) state.counters["rate_vs_memcpy"] = g_memcpy_seconds / per_merge;
}
BENCHMARK(BM_MergeMeshes)->Unit(benchmark::kMillisecond);

}  // namespace
