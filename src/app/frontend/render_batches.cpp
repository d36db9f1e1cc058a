// Meshes on the card: uploaded once and kept while alive; draws that stand still merged
// into one buffer per material and patch of ground, cut into chunks the frustum can skip.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include "app/frontend/render_parts.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace fd::frontend {

using namespace detail;

namespace {

// A draw that kept its mesh and matrix this many frames joins its material's batch.
constexpr uint32_t kStillFrames = 30;
// A mesh's own upload not asked for in this many frames is let go.
constexpr unsigned kUnusedFrames = 300;
// A frame in which more than half of at least this many draws are new: a scene arrived.
constexpr size_t kArrivalDraws = 50;
// The time a frame spends merging batches, past the first it merges.
constexpr std::chrono::milliseconds kMergeTime{4};
// Batches are made per patch of ground this many metres square, so that the frustum
// and the shadow map leave out the parts of the town not in them.
constexpr float kBatchCell = 40;
// Merged meshes are drawn in chunks of this many metres square, each only when in view.
constexpr float kChunkCell = 20;

// Sorts the triangles of a merged mesh (vertices as put_vertex lays them) by the patch
// their middle stands on, and lists the patches.
void cut_into_chunks(const std::vector<float>& vertices, std::vector<uint32_t>& indices, std::vector<Chunk>& chunks) {
    auto at = [&](uint32_t i) { return Vec3{vertices[i * 6], vertices[i * 6 + 1], vertices[i * 6 + 2]}; };
    const size_t triangles = indices.size() / 3;
    std::vector<std::pair<uint64_t, uint32_t>> keyed(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        Vec3 mid = (at(indices[t * 3]) + at(indices[t * 3 + 1]) + at(indices[t * 3 + 2])) * (1.0f / 3);
        auto cell = [](float a) { return uint64_t(uint32_t(int32_t(std::floor(a / kChunkCell + 0.5f)))); };
        keyed[t] = {cell(mid.x) << 32 | cell(mid.z), uint32_t(t)};
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint32_t> sorted;
    sorted.reserve(indices.size());
    chunks.clear();
    for (size_t k = 0; k < keyed.size(); ++k) {
        if (k == 0 || keyed[k].first != keyed[k - 1].first) chunks.push_back({uint32_t(sorted.size()), 0, Bounds::none()});
        Chunk& c = chunks.back();
        for (int corner = 0; corner < 3; ++corner) {
            uint32_t i = indices[keyed[k].second * 3 + corner];
            sorted.push_back(i);
            c.box.add(at(i));
        }
        c.count += 3;
    }
    indices.swap(sorted);
}

}  // namespace

namespace detail {

uint64_t key_of(ObjectId id) { return uint64_t(id.index) << 32 | id.gen; }

// A matrix that turns the world inside out (a negative scale) reverses the winding.
bool mirrors(const Mat4& m) {
    float det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
                m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
                m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
    return det < 0;
}

// A vertex on the card: position and normal; a mesh without normals gets upward ones.
void put_vertex(std::vector<float>& out, Vec3 p, Vec3 n) { out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z}); }

}  // namespace detail

Renderer::GpuMesh& Renderer::upload(const std::shared_ptr<const Mesh>& mesh) {
    auto& slot = meshes_[mesh.get()];
    if (slot && !slot->source.expired() && slot->data == mesh->vertices.data() &&
        slot->vertex_count == mesh->vertex_count() && slot->index_count == mesh->index_count()) {
        slot->used = frames_;
        return *slot;
    }
    slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    g.source = mesh;
    g.data = mesh->vertices.data();
    g.vertex_count = mesh->vertex_count();
    g.index_count = mesh->index_count();
    g.bounds = mesh->bounds();
    g.used = frames_;
    std::vector<float> vertices;
    vertices.reserve(mesh->vertex_count() * 6);
    const bool has_normals = mesh->normals.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertex_count(); ++i)
        put_vertex(vertices, mesh->vertices[i], has_normals ? mesh->normals[i] : Vec3{0, 1, 0});
    std::vector<uint32_t> indices;
    indices.reserve(mesh->index_count());
    for (const SubMesh& s : mesh->sub_meshes) {
        size_t first = indices.size();
        for (uint32_t i : s.indices)
            if (i < mesh->vertex_count()) indices.push_back(i);  // a broken index is dropped, not drawn
        indices.resize(first + (indices.size() - first) / 3 * 3);
    }
    g.fill(vertices, indices);
    return g;
}

void Renderer::forget_unused() {
    // A mesh drawn only in its merged batch for a while gives its own copy back: on a
    // software rasteriser the card's memory is the machine's.
    std::erase_if(meshes_, [&](const auto& kv) {
        return !kv.second || kv.second->source.expired() || frames_ - kv.second->used > kUnusedFrames;
    });
    std::erase_if(tracks_, [&](const auto& kv) { return frames_ - kv.second.seen > 60; });
    std::erase_if(batches_, [&](const auto& kv) { return frames_ - kv.second->seen > 60; });
}

size_t Renderer::group_end(const SceneSnapshot& scene, size_t first) const {
    const uint32_t a = order_[first];
    size_t last = first + 1;
    while (last < order_.size() && scene.meshes[order_[last]].material == scene.meshes[a].material &&
           cells_[order_[last]] == cells_[a])
        ++last;
    return last;
}

void Renderer::sort_and_batch(const SceneSnapshot& scene) {
    const size_t n = scene.meshes.size();
    // Last frame's order holds while each draw keeps its material, mesh, object and patch:
    // a world that stands still is not sorted again every frame.
    bool same_order = n == order_.size() && n == sort_keys_.size();
    sort_keys_.resize(n);
    cells_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = scene.meshes[i];
        Bounds b = world_box(d.mesh->bounds(), d.model);
        // Patches centred on the origin, where a scene's middle usually is.
        auto cell = [](float a, float b) { return uint32_t(int32_t(std::floor((a + b) * 0.5f / kBatchCell + 0.5f))); };
        const SortKey key{d.material, d.mesh.get(), key_of(d.object),
                          uint64_t(cell(b.min.x, b.max.x)) << 32 | cell(b.min.z, b.max.z)};
        same_order = same_order && key == sort_keys_[i];
        sort_keys_[i] = key;
        cells_[i] = key.cell;
    }
    if (same_order) {
        batch_draws(scene);
        return;
    }
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), 0u);
    // State sorting: one material's draws together, by patch of ground, one mesh's draws
    // next to each other.
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const MeshDraw &x = scene.meshes[a], &y = scene.meshes[b];
        if (x.material != y.material) return std::less<>()(x.material, y.material);
        if (cells_[a] != cells_[b]) return cells_[a] < cells_[b];
        if (x.mesh != y.mesh) return std::less<>()(x.mesh.get(), y.mesh.get());
        return key_of(x.object) < key_of(y.object);
    });
    batch_draws(scene);
}

void Renderer::batch_draws(const SceneSnapshot& scene) {
    const size_t n = scene.meshes.size();
    batched_.assign(n, 0);
    still_.assign(n, 0);
    frame_batches_.clear();
    size_t fresh = 0;
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = scene.meshes[i];
        Track& t = tracks_[key_of(d.object)];
        bool same = t.mesh == d.mesh.get() && t.data == d.mesh->vertices.data() &&
                    t.vertex_count == d.mesh->vertex_count() && std::equal(&t.model.m[0][0], &t.model.m[0][0] + 16, &d.model.m[0][0]);
        const bool first_seen = !t.mesh;
        if (same && t.seen + 1 >= frames_) {
            if (t.still < kStillFrames) ++t.still;
        } else {
            t = {d.mesh.get(), d.mesh->vertices.data(), d.mesh->vertex_count(), d.model, 0, frames_, frames_};
        }
        t.seen = frames_;
        still_[i] = first_seen;
        fresh += first_seen;
    }
    // A scene that has just arrived stands as it was built: merged at once rather than
    // drawn piece by piece until its draws count as still. What moves leaves its batch.
    const bool arrived = n >= kArrivalDraws && fresh * 2 > n;
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = scene.meshes[i];
        uint32_t still = 0;
        if (arrived && still_[i]) tracks_[key_of(d.object)].still = still = kStillFrames;
        else still = still_[i] ? 0 : tracks_[key_of(d.object)].still;
        bool opaque = (!d.material || d.material->color.a >= 0.999f) && d.opacity >= 0.999f;
        // A lamp's glow comes and goes with the night, and a batch casts one shadow for all:
        // those are drawn on their own.
        still_[i] = still >= kStillFrames;
        batched_[i] = still_[i] && opaque && d.glow == MeshDraw::Glow::None && d.flash == 0 && d.casts_shadow;
    }
    // One batch per material and patch, rebuilt when the still draws it holds change;
    // past the frame's time for merging, the rest wait for the next frame, drawn one by one.
    const auto start = std::chrono::steady_clock::now();
    bool merged = false;
    for (size_t first = 0; first < n;) {
        size_t last = group_end(scene, first);
        keys_.clear();
        for (size_t k = first; k < last; ++k)
            if (batched_[order_[k]]) {
                const uint64_t key = key_of(scene.meshes[order_[k]].object);
                keys_.emplace_back(key, tracks_[key].since);
            }
        Batch* batch = nullptr;
        if (!keys_.empty()) {
            auto& slot = batches_[{scene.meshes[order_[first]].material, cells_[order_[first]]}];
            if (!slot) slot = std::make_unique<Batch>();
            Batch& b = *slot;
            const bool in_time = !merged || std::chrono::steady_clock::now() - start < kMergeTime;
            if (b.members == keys_ || in_time) {
                if (b.members != keys_) rebuild(b, scene, first, last), merged = true;
                b.seen = frames_;
                batch = &b;
            } else {
                for (size_t k = first; k < last; ++k) batched_[order_[k]] = 0;
            }
        }
        frame_batches_.push_back(batch);
        first = last;
    }
}

void Renderer::rebuild(Batch& b, const SceneSnapshot& scene, size_t first, size_t last) {
    ++batch_version_;
    b.members = keys_;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    Bounds box = Bounds::none();
    for (size_t k = first; k < last; ++k) {
        if (!batched_[order_[k]]) continue;
        const MeshDraw& d = scene.meshes[order_[k]];
        const Mesh& mesh = *d.mesh;
        auto base = uint32_t(vertices.size() / 6);
        const Mat4 nm = d.model.inverse().transposed();
        const bool has_normals = mesh.normals.size() == mesh.vertices.size();
        for (size_t v = 0; v < mesh.vertex_count(); ++v) {
            Vec3 w = d.model.transform_point(mesh.vertices[v]);
            put_vertex(vertices, w, nm.transform_vector(has_normals ? mesh.normals[v] : Vec3{0, 1, 0}).normalized());
            box.add(w);
        }
        const bool mirrored = mirrors(d.model);
        for (const SubMesh& s : mesh.sub_meshes) {
            size_t start = indices.size();
            for (uint32_t i : s.indices)
                if (i < mesh.vertex_count()) indices.push_back(base + i);
            indices.resize(start + (indices.size() - start) / 3 * 3);
            // Merged in world space: a mirrored member's triangles are turned back outwards.
            if (mirrored)
                for (size_t t = start; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
        }
    }
    b.gpu.bounds = box;
    cut_into_chunks(vertices, indices, b.chunks);
    b.gpu.fill(vertices, indices);
}

}  // namespace fd::frontend
