// Mesh data, the merge, mesh assets, built-in shapes, and the filter, renderer and collider components.
#include "engine/render/mesh.h"

#include <sys/mman.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/engine_state.h"
#include "engine/core/yaml_read.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <compare>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>

#include "engine/core/log.h"

namespace fd {

FD_REGISTER_ASSET(Mesh, "mesh");

// ---- mesh data --------------------------------------------------------------------------

size_t Mesh::index_count() const {
    size_t n = 0;
    for (const SubMesh& s : sub_meshes) n += s.indices.size();
    return n;
}

void Mesh::recalculate_bounds() {
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = {lo, hi};
}

std::string Mesh::check() const {
    const size_t n = vertices.size();
    auto channel = [n](size_t size, const char* name) -> std::string {
        if (size == 0 || size == n) return {};
        return std::string(name) + " has " + std::to_string(size) + " entries for " + std::to_string(n) +
               " vertices";
    };
    for (std::string e : {channel(normals.size(), "normals"), channel(uv.size(), "uv"),
                          channel(uv2.size(), "uv2")})
        if (!e.empty()) return e;
    for (size_t s = 0; s < sub_meshes.size(); ++s) {
        const auto& idx = sub_meshes[s].indices;
        if (idx.size() % 3 != 0)
            return "sub-mesh " + std::to_string(s) + " has " + std::to_string(idx.size()) +
                   " indices, not a whole number of triangles";
        for (uint32_t i : idx)
            if (i >= n)
                return "sub-mesh " + std::to_string(s) + " uses vertex " + std::to_string(i) + " of " +
                       std::to_string(n);
    }
    if (index_format == IndexFormat::UInt16 && n > kMaxVertices16)
        return std::to_string(n) + " vertices need 32-bit indices (16-bit indices address " +
               std::to_string(kMaxVertices16) + ")";
    return {};
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    uv2.clear();
    sub_meshes.clear();
    index_format = IndexFormat::UInt16;
    bounds_ = {};
}

// ---- the merge --------------------------------------------------------------------------

namespace {

// The part of one entry that is copied: the vertex range its sub-mesh uses, and where
// its vertices land in the result.
struct Piece {
    const CombineInstance* entry;
    const SubMesh* sub;
    uint32_t entry_index = 0;
    uint32_t lo = 0, hi = 0;
    uint32_t count = 0;
    size_t base = 0;
};

// The matrix's affine part, inlined into the vertex loops (a call per vertex costs more than the arithmetic).
struct Affine {
    float c[4][3];
    explicit Affine(const Mat4& m) {
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row) c[col][row] = m.m[col][row];
    }
    Vec3 vector(Vec3 v) const {
        return {c[0][0] * v.x + c[1][0] * v.y + c[2][0] * v.z, c[0][1] * v.x + c[1][1] * v.y + c[2][1] * v.z,
                c[0][2] * v.x + c[1][2] * v.y + c[2][2] * v.z};
    }
    Vec3 point(Vec3 p) const { return vector(p) + Vec3{c[3][0], c[3][1], c[3][2]}; }
    Vec3 translation() const { return {c[3][0], c[3][1], c[3][2]}; }
    Vec3 column(int i) const { return {c[i][0], c[i][1], c[i][2]}; }
};

// What an entry's matrix does to normals: nothing (translation only), a turn (rotation
// with one scale on every axis, undone by dividing by it), or anything else, which needs
// the inverse transpose and a renormalisation per normal.
enum class Shape { Translation, UniformScale, General };

Shape shape_of(const Affine& a, float& scale) {
    const Vec3 x = a.column(0), y = a.column(1), z = a.column(2);
    if (x == Vec3{1, 0, 0} && y == Vec3{0, 1, 0} && z == Vec3{0, 0, 1}) return Shape::Translation;
    const float xx = dot(x, x), yy = dot(y, y), zz = dot(z, z);
    constexpr float kTol = 1e-6f;
    if (xx > 0 && std::abs(yy - xx) <= kTol * xx && std::abs(zz - xx) <= kTol * xx && std::abs(dot(x, y)) <= kTol * xx &&
        std::abs(dot(y, z)) <= kTol * xx && std::abs(dot(z, x)) <= kTol * xx) {
        scale = std::sqrt(xx);
        return Shape::UniformScale;
    }
    return Shape::General;
}

// Normals already of unit length come out of a turn at unit length; others still need
// the renormalisation the general path gives them.
bool off_unit(const Vec3& n) { return std::abs(dot(n, n) - 1.0f) > 1e-6f; }

// Grows the box around points just written (still in cache), instead of a pass over the
// whole result at the end. Read as floats in runs of four points, so that each of twelve
// lanes keeps its own minimum and maximum, in vector registers where there are some.
void grow(Bounds& box, const Vec3* p, size_t count) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    const float* f = &p->x;
    const size_t runs = count / 4;
    alignas(16) float lo[12], hi[12];
    for (int k = 0; k < 12; ++k) lo[k] = (&box.min.x)[k % 3], hi[k] = (&box.max.x)[k % 3];
#if defined(__SSE__)
    __m128 l[3], h[3];
    for (int i = 0; i < 3; ++i) l[i] = _mm_load_ps(lo + 4 * i), h[i] = _mm_load_ps(hi + 4 * i);
    for (size_t r = 0; r < runs; ++r, f += 12)
        for (int i = 0; i < 3; ++i) {
            // The new value first: where it is not a number, the kept one stays, as with std::min.
            const __m128 v = _mm_loadu_ps(f + 4 * i);
            l[i] = _mm_min_ps(v, l[i]);
            h[i] = _mm_max_ps(v, h[i]);
        }
    for (int i = 0; i < 3; ++i) _mm_store_ps(lo + 4 * i, l[i]), _mm_store_ps(hi + 4 * i, h[i]);
#else
    for (size_t r = 0; r < runs; ++r, f += 12)
        for (int k = 0; k < 12; ++k) lo[k] = std::min(lo[k], f[k]), hi[k] = std::max(hi[k], f[k]);
#endif
    for (int k = 3; k < 12; ++k) {
        lo[k % 3] = std::min(lo[k % 3], lo[k]);
        hi[k % 3] = std::max(hi[k % 3], hi[k]);
    }
    box = {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
    for (size_t j = runs * 4; j < count; ++j) box.add(p[j]);
}

// A random-access view of `src[i]` mapped through `f`, for vector::insert: the vector
// then constructs each element once in its place, with no zero-fill before and no
// capacity check per element.
template <class S, class F>
class Mapped {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::invoke_result_t<const F&, const S&>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    Mapped(const S* at, const F* f) : at_(at), f_(f) {}
    value_type operator*() const { return (*f_)(*at_); }
    value_type operator[](difference_type i) const { return (*f_)(at_[i]); }
    Mapped& operator++() { return ++at_, *this; }
    Mapped operator++(int) { return {at_++, f_}; }
    Mapped& operator--() { return --at_, *this; }
    Mapped operator--(int) { return {at_--, f_}; }
    Mapped& operator+=(difference_type n) { return at_ += n, *this; }
    Mapped& operator-=(difference_type n) { return at_ -= n, *this; }
    Mapped operator+(difference_type n) const { return {at_ + n, f_}; }
    Mapped operator-(difference_type n) const { return {at_ - n, f_}; }
    difference_type operator-(const Mapped& o) const { return at_ - o.at_; }
    auto operator<=>(const Mapped& o) const { return at_ <=> o.at_; }
    bool operator==(const Mapped& o) const { return at_ == o.at_; }

private:
    const S* at_;
    const F* f_;
};

template <class T, class S, class F>
void append_mapped(std::vector<T>& out, const S* src, size_t count, const F& f) {
    out.insert(out.end(), Mapped<S, F>(src, &f), Mapped<S, F>(src + count, &f));
}

template <class T>
void append_copy(std::vector<T>& out, const T* src, size_t count) {
    out.insert(out.end(), src, src + count);
}

// Lowest and highest index, in a loop the compiler turns into vector instructions
// (std::minmax_element's iterators keep it one index at a time). Plain x86-64 has no
// unsigned 32-bit min and max, so newer processors get a copy of their own.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "sse4.1", "default")))
#endif
std::pair<uint32_t, uint32_t> index_range(const std::vector<uint32_t>& indices) {
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i : indices) {
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }
    return {lo, hi};
}

// A big merge's fresh memory costs more in page faults than in copying: asked for in
// huge pages, its 2 MB stretches fault once each instead of 512 times. Only a hint.
void prefer_huge_pages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data, (void)bytes;
#endif
}

// Empties a channel for reuse: what it holds goes, the memory it has stays.
template <class T>
void restart(std::vector<T>& v, size_t need) {
    v.clear();
    if (need <= v.capacity()) return;
    v.reserve(need);
    prefer_huge_pages(v.data(), need * sizeof(T));
}

// ---- the merge's channels: each is filled by one task, on its own from the others ---------

struct MergeFlags {
    bool use_matrices, use_lightmaps, merge_sub_meshes;
};

void merge_positions(const std::vector<Piece>& pieces, const MergeFlags& how, std::vector<Vec3>& out, Bounds& box) {
    for (const Piece& p : pieces) {
        const Vec3* src = p.entry->mesh->vertices.data() + p.lo;
        const Affine mat(p.entry->transform);
        float scale = 1;
        if (!how.use_matrices) {
            append_copy(out, src, p.count);
        } else if (shape_of(mat, scale) == Shape::Translation) {
            const Vec3 t = mat.translation();
            append_mapped(out, src, p.count, [t](const Vec3& v) { return v + t; });
        } else {
            append_mapped(out, src, p.count, [&mat](const Vec3& v) { return mat.point(v); });
        }
        grow(box, out.data() + p.base, p.count);
    }
}

void merge_normals(const std::vector<Piece>& pieces, const MergeFlags& how, std::vector<Vec3>& out) {
    for (const Piece& p : pieces) {
        const Mesh& m = *p.entry->mesh;
        if (m.normals.empty()) {
            out.insert(out.end(), p.count, Vec3{});
            continue;
        }
        const Vec3* ns = m.normals.data() + p.lo;
        if (!how.use_matrices) {
            append_copy(out, ns, p.count);
            continue;
        }
        const Affine mat(p.entry->transform);
        float scale = 1;
        const Shape shape = shape_of(mat, scale);
        // The fast paths check each normal's length as they go; a piece with one that is
        // not of unit length is written again the general way.
        bool general = shape == Shape::General;
        if (shape == Shape::Translation) {
            append_mapped(out, ns, p.count, [&general](const Vec3& n) {
                general |= off_unit(n);
                return n;
            });
        } else if (shape == Shape::UniformScale) {
            const float inv = 1.0f / scale;
            append_mapped(out, ns, p.count, [&mat, inv, &general](const Vec3& n) {
                general |= off_unit(n);
                return mat.vector(n) * inv;
            });
        }
        if (!general) continue;
        // Normals stay perpendicular to surfaces under non-uniform scale this way.
        const Affine nm(p.entry->transform.inverse().transposed());
        auto renormalised = [&nm](const Vec3& n) { return nm.vector(n).normalized(); };
        if (shape == Shape::General) append_mapped(out, ns, p.count, renormalised);
        else std::transform(ns, ns + p.count, out.end() - p.count, renormalised);
    }
}

// One uv set; lightmap coordinates (`lightmap`) go through each entry's scale and offset
// when the merge uses lightmaps.
void merge_uv(const std::vector<Piece>& pieces, const MergeFlags& how, bool lightmap, std::vector<Vec2>& out) {
    for (const Piece& p : pieces) {
        const std::vector<Vec2>& from = lightmap ? p.entry->mesh->uv2 : p.entry->mesh->uv;
        const Vec2* us = from.data() + p.lo;
        if (from.empty()) {
            out.insert(out.end(), p.count, Vec2{});
        } else if (lightmap && how.use_lightmaps) {
            const Vec2 s = p.entry->lightmap_scale, o = p.entry->lightmap_offset;
            append_mapped(out, us, p.count, [s, o](const Vec2& u) { return Vec2{u.x * s.x + o.x, u.y * s.y + o.y}; });
        } else {
            append_copy(out, us, p.count);
        }
    }
}

void merge_indices(const std::vector<Piece>& pieces, const MergeFlags& how, std::vector<SubMesh>& out) {
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        std::vector<uint32_t>& dst = out[how.merge_sub_meshes ? 0 : k].indices;
        const uint32_t shift = static_cast<uint32_t>(p.base) - p.lo;  // wraps as intended when lo > base
        append_mapped(dst, p.sub->indices.data(), p.sub->indices.size(), [shift](uint32_t i) { return i + shift; });
    }
}

// Below this many bytes a merge is over before threads would have started.
constexpr size_t kParallelBytes = size_t(4) << 20;

// Runs the tasks, on threads of their own when the work is big enough to pay for them
// (and here when no thread can be had). The tasks allocate nothing: what they fill is
// reserved before.
void run_tasks(std::initializer_list<std::function<void()>> tasks, bool parallel) {
    std::vector<std::jthread> threads;
    auto it = tasks.begin();
    for (++it; parallel && it != tasks.end(); ++it) {
        try {
            threads.emplace_back(*it);
        } catch (const std::system_error&) {
            break;
        }
    }
    (*tasks.begin())();
    for (; it != tasks.end(); ++it) (*it)();
}

// ---- the merge's steps --------------------------------------------------------------------

using Skipped = std::vector<std::pair<size_t, std::string>>;  // entry index, why

// Why an entry cannot be merged; empty when it can.
std::string entry_fault(const CombineInstance& e) {
    if (!e.mesh) return "it has no mesh";
    const Mesh& m = *e.mesh;
    if (e.sub_mesh_index < 0 || e.sub_mesh_index >= m.sub_mesh_count())
        return "sub-mesh " + std::to_string(e.sub_mesh_index) + " does not exist (the mesh has " +
               std::to_string(m.sub_mesh_count()) + ")";
    const size_t n = m.vertices.size();
    if ((!m.normals.empty() && m.normals.size() != n) || (!m.uv.empty() && m.uv.size() != n) ||
        (!m.uv2.empty() && m.uv2.size() != n))
        return "its mesh's normals or uv sets do not match its " + std::to_string(n) + " vertices";
    if (m.sub_meshes[static_cast<size_t>(e.sub_mesh_index)].indices.size() % 3 != 0)
        return "its sub-mesh is not a whole number of triangles";
    return {};
}

// The entries fit to merge, in order, and the bytes of index their sub-meshes hold.
std::vector<Piece> mergeable_entries(const std::vector<CombineInstance>& entries, Skipped& skipped, size_t& index_bytes) {
    std::vector<Piece> candidates;
    candidates.reserve(entries.size());
    index_bytes = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CombineInstance& e = entries[i];
        if (std::string why = entry_fault(e); !why.empty()) {
            skipped.emplace_back(i, std::move(why));
            continue;
        }
        const SubMesh& sub = e.mesh->sub_meshes[static_cast<size_t>(e.sub_mesh_index)];
        candidates.push_back(Piece{&e, &sub, static_cast<uint32_t>(i)});
        index_bytes += sub.indices.size() * sizeof(uint32_t);
    }
    return candidates;
}

// The vertex range each sub-mesh uses, in slices on threads for a big merge: reading
// every index is a pass over memory.
void find_vertex_ranges(std::vector<Piece>& candidates, bool parallel) {
    auto ranges = [&candidates](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            if (!candidates[k].sub->indices.empty()) std::tie(candidates[k].lo, candidates[k].hi) = index_range(candidates[k].sub->indices);
    };
    const size_t c = candidates.size();
    run_tasks({[&] { ranges(0, c / 4); }, [&] { ranges(c / 4, c / 2); }, [&] { ranges(c / 2, 3 * c / 4); },
               [&] { ranges(3 * c / 4, c); }},
              parallel);
}

// The size of the result, and which channels it has.
struct MergeTotals {
    size_t vertices = 0, indices = 0;
    bool normals = false, uv = false, uv2 = false;
};

// The candidates whose range lies within their mesh, each given its place in the result.
std::vector<Piece> place_pieces(std::vector<Piece>& candidates, Skipped& skipped, MergeTotals& total) {
    std::vector<Piece> pieces;
    pieces.reserve(candidates.size());
    for (Piece& p : candidates) {
        const Mesh& m = *p.entry->mesh;
        if (!p.sub->indices.empty() && p.hi >= m.vertices.size()) {
            skipped.emplace_back(p.entry_index, "its sub-mesh uses vertex " + std::to_string(p.hi) + " of " +
                                                    std::to_string(m.vertices.size()));
            continue;
        }
        p.count = p.sub->indices.empty() ? 0 : p.hi - p.lo + 1;
        p.base = total.vertices;
        total.vertices += p.count;
        total.indices += p.sub->indices.size();
        total.normals |= !m.normals.empty();
        total.uv |= !m.uv.empty();
        total.uv2 |= !m.uv2.empty();
        pieces.push_back(p);
    }
    return pieces;
}

// Empties `out`'s channels and reserves what the merge writes into them.
void make_room(Mesh& out, const std::vector<Piece>& pieces, const MergeTotals& total, bool merge_sub_meshes) {
    restart(out.vertices, total.vertices);
    restart(out.normals, total.normals ? total.vertices : 0);
    restart(out.uv, total.uv ? total.vertices : 0);
    restart(out.uv2, total.uv2 ? total.vertices : 0);
    out.sub_meshes.resize(merge_sub_meshes ? 1 : pieces.size());
    for (size_t k = 0; k < out.sub_meshes.size(); ++k)
        restart(out.sub_meshes[k].indices, merge_sub_meshes ? total.indices : pieces[k].sub->indices.size());
}

// Writes every channel of the result, one task each; `box` grows around the positions.
void fill_channels(Mesh& out, const std::vector<Piece>& pieces, const MergeFlags& how, const MergeTotals& total,
                   bool parallel, Bounds& box) {
    run_tasks({[&] { merge_positions(pieces, how, out.vertices, box); },
               [&] {
                   if (total.normals) merge_normals(pieces, how, out.normals);
               },
               [&] {
                   if (total.uv) merge_uv(pieces, how, false, out.uv);
               },
               [&] {
                   if (total.uv2) merge_uv(pieces, how, true, out.uv2);
               },
               [&] { merge_indices(pieces, how, out.sub_meshes); }},
              parallel);
}

// Told in entry order, whichever step skipped them.
void report_skipped(Skipped& skipped) {
    std::stable_sort(skipped.begin(), skipped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [i, why] : skipped)
        Log::engine(LogLevel::Error, "mesh combine: entry " + std::to_string(i) + " skipped: " + why);
}

}  // namespace

void Mesh::combine(const std::vector<CombineInstance>& entries, bool merge_sub_meshes, bool use_matrices,
                   bool use_lightmaps) {
    Skipped skipped;
    size_t index_bytes = 0;
    std::vector<Piece> candidates = mergeable_entries(entries, skipped, index_bytes);
    const bool parallel = index_bytes >= kParallelBytes;
    find_vertex_ranges(candidates, parallel);
    MergeTotals total;
    const std::vector<Piece> pieces = place_pieces(candidates, skipped, total);

    // Written in place, reusing this mesh's memory, unless an entry reads this very mesh:
    // then built aside.
    const bool reads_itself =
        std::any_of(candidates.begin(), candidates.end(), [this](const Piece& p) { return p.entry->mesh.get() == this; });
    Mesh aside;
    Mesh& out = reads_itself ? aside : *this;
    make_room(out, pieces, total, merge_sub_meshes);
    Bounds box = Bounds::none();
    fill_channels(out, pieces, MergeFlags{use_matrices, use_lightmaps, merge_sub_meshes}, total, parallel, box);
    if (reads_itself) {
        vertices = std::move(aside.vertices);
        normals = std::move(aside.normals);
        uv = std::move(aside.uv);
        uv2 = std::move(aside.uv2);
        sub_meshes = std::move(aside.sub_meshes);
    }
    bounds_ = total.vertices ? box : Bounds{};
    report_skipped(skipped);
    index_format = IndexFormat::UInt16;
    if (total.vertices > kMaxVertices16) {
        index_format = IndexFormat::UInt32;
        Log::engine(LogLevel::Info, "mesh combine: " + std::to_string(total.vertices) +
                                        " vertices are more than 16-bit indices address (" +
                                        std::to_string(kMaxVertices16) + "); the merged mesh uses 32-bit indices");
    }
}

// ---- mesh assets ------------------------------------------------------------------------

namespace {

class MeshReader {
public:
    MeshReader(const std::string& file, std::string& error) : file_(file), error_(error) {}

    bool fail(const YAML::Node& n, const std::string& msg) {
        if (error_.empty())
            error_ = file_ + ":" + std::to_string(n.Mark().line + 1) + ":" + std::to_string(n.Mark().column + 1) +
                     ": " + msg;
        return false;
    }

    bool floats(const YAML::Node& n, float* out, size_t count, const char* what) {
        if (!n.IsSequence() || n.size() != count) return fail(n, std::string("expected ") + what);
        for (size_t i = 0; i < count; ++i) {
            const YAML::Node& e = n[i];
            if (!yaml_float(e, out[i])) return fail(e, std::string("expected ") + what);
        }
        return true;
    }

    template <class V, size_t N>
    bool list(const YAML::Node& n, std::vector<V>& out, const char* what) {
        if (!n.IsSequence()) return fail(n, std::string("expected a list of ") + what);
        out.reserve(n.size());
        for (const YAML::Node& e : n) {
            float f[N];
            if (!floats(e, f, N, what)) return false;
            if constexpr (N == 3) out.push_back({f[0], f[1], f[2]});
            else out.push_back({f[0], f[1]});
        }
        return true;
    }

    bool indices(const YAML::Node& n, std::vector<SubMesh>& out, size_t vertex_count) {
        if (!n.IsSequence()) return fail(n, "expected a list of sub-meshes, each a list of vertex indices");
        for (const YAML::Node& s : n) {
            if (!s.IsSequence()) return fail(s, "expected a sub-mesh: a list of vertex indices, three per triangle");
            if (s.size() % 3 != 0)
                return fail(s, "a sub-mesh lists three indices per triangle; this one has " + std::to_string(s.size()));
            SubMesh sub;
            sub.indices.reserve(s.size());
            for (const YAML::Node& e : s) {
                uint32_t v = 0;
                const std::string t = e.IsScalar() ? e.Scalar() : "";
                auto r = std::from_chars(t.data(), t.data() + t.size(), v);
                if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
                    return fail(e, "expected a vertex index (a whole number from 0)");
                if (v >= vertex_count)
                    return fail(e, "vertex index " + t + " is past the last vertex (" +
                                       std::to_string(vertex_count) + " vertices)");
                sub.indices.push_back(v);
            }
            out.push_back(std::move(sub));
        }
        return true;
    }

private:
    const std::string& file_;
    std::string& error_;
};

}  // namespace

std::shared_ptr<Mesh> Mesh::load(const std::string& file, std::string& error) {
    auto doc = read_yaml_file(file, error);
    if (!doc) return nullptr;
    const YAML::Node& root = *doc;
    MeshReader r(file, error);
    if (!root.IsMap()) {
        r.fail(root, "a mesh is a mapping (vertices, normals, uv, uv2, subMeshes)");
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    // Duplicate keys were refused by read_yaml_file.
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it->first.Scalar();
        if (key != "vertices" && key != "normals" && key != "uv" && key != "uv2" && key != "subMeshes") {
            r.fail(it->first, "unknown key \"" + key + "\" in a mesh (expected vertices, normals, uv, uv2, subMeshes)");
            return nullptr;
        }
    }
    if (!root["vertices"]) {
        r.fail(root, "a mesh needs \"vertices\"");
        return nullptr;
    }
    if (!r.list<Vec3, 3>(root["vertices"], m->vertices, "a position [x, y, z]")) return nullptr;
    const size_t n = m->vertices.size();
    struct Channel {
        const char* key;
        std::vector<Vec3>* v3;
        std::vector<Vec2>* v2;
    };
    for (Channel c : {Channel{"normals", &m->normals, nullptr}, Channel{"uv", nullptr, &m->uv},
                      Channel{"uv2", nullptr, &m->uv2}}) {
        const YAML::Node node = root[c.key];
        if (!node) continue;
        bool good = c.v3 ? r.list<Vec3, 3>(node, *c.v3, "a normal [x, y, z]")
                         : r.list<Vec2, 2>(node, *c.v2, "a texture coordinate [u, v]");
        if (!good) return nullptr;
        size_t got = c.v3 ? c.v3->size() : c.v2->size();
        if (got != n) {
            r.fail(node, std::string(c.key) + " lists " + std::to_string(got) + " entries for " + std::to_string(n) +
                             " vertices");
            return nullptr;
        }
    }
    if (root["subMeshes"] && !r.indices(root["subMeshes"], m->sub_meshes, n)) return nullptr;
    if (n > kMaxVertices16) m->index_format = IndexFormat::UInt32;
    m->recalculate_bounds();
    return m;
}

// ---- built-in shapes --------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Few faces: flat shading shows each one anyway, and a town of trees and lamps pays for
// every triangle on a software renderer.
constexpr int kSegments = 12;  // around the Y axis
constexpr int kRings = 6;      // pole to pole

// Triangles wind so that cross(b - a, c - a) points out of the shape.
void quad(Mesh& m, Vec3 centre, Vec3 n, Vec3 u, Vec3 v) {
    uint32_t b = static_cast<uint32_t>(m.vertices.size());
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.sub_meshes[0].indices.push_back(b + i);
}

void add_box(Mesh& m, Vec3 h) {
    // Each face: outward normal n and in-face axes u, v with cross(u, v) = n.
    const Vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    struct Face {
        Vec3 n, u, v;
        float hn, hu, hv;
    };
    const Face faces[6] = {{X, Y, Z, h.x, h.y, h.z},  {-X, Z, Y, h.x, h.z, h.y}, {Y, Z, X, h.y, h.z, h.x},
                           {-Y, X, Z, h.y, h.x, h.z}, {Z, X, Y, h.z, h.x, h.y},  {-Z, Y, X, h.z, h.y, h.x}};
    for (const Face& f : faces) quad(m, f.n * f.hn, f.n, f.u * f.hu, f.v * f.hv);
}

// Surface normal of the axis-aligned ellipsoid or elliptic cylinder with half extents h at unit direction d.
Vec3 stretched_normal(Vec3 d, Vec3 h) {
    auto div = [](float a, float b) { return b > 0 ? a / b : 0.0f; };
    return Vec3{div(d.x, h.x), div(d.y, h.y), div(d.z, h.z)}.normalized();
}

void add_cylinder(Mesh& m, Vec3 h) {
    auto& idx = m.sub_meshes[0].indices;
    uint32_t side = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i <= kSegments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / kSegments;
        Vec3 d{std::cos(a), 0, std::sin(a)};
        Vec3 n = stretched_normal(d, {h.x, 1, h.z});
        float u = static_cast<float>(i) / kSegments;
        m.vertices.push_back({d.x * h.x, -h.y, d.z * h.z});
        m.normals.push_back(n);
        m.uv.push_back({u, 0});
        m.vertices.push_back({d.x * h.x, h.y, d.z * h.z});
        m.normals.push_back(n);
        m.uv.push_back({u, 1});
    }
    for (uint32_t i = 0; i < kSegments; ++i) {
        uint32_t b0 = side + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        for (uint32_t k : {b0, t0, t1, b0, t1, b1}) idx.push_back(k);
    }
    for (float y : {h.y, -h.y}) {
        Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        uint32_t centre = static_cast<uint32_t>(m.vertices.size());
        m.vertices.push_back({0, y, 0});
        m.normals.push_back(n);
        m.uv.push_back({0.5f, 0.5f});
        for (int i = 0; i <= kSegments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / kSegments;
            m.vertices.push_back({std::cos(a) * h.x, y, std::sin(a) * h.z});
            m.normals.push_back(n);
            m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        for (uint32_t i = 0; i < kSegments; ++i) {
            uint32_t r0 = centre + 1 + i, r1 = r0 + 1;
            if (y > 0) idx.insert(idx.end(), {centre, r1, r0});
            else idx.insert(idx.end(), {centre, r0, r1});
        }
    }
}

void add_sphere(Mesh& m, Vec3 h) {
    auto& idx = m.sub_meshes[0].indices;
    const uint32_t row = kSegments + 1;
    for (int j = 0; j <= kRings; ++j) {
        float th = kPi * static_cast<float>(j) / kRings;
        for (int i = 0; i <= kSegments; ++i) {
            float ph = 2 * kPi * static_cast<float>(i) / kSegments;
            Vec3 d{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m.vertices.push_back(scale(d, h));
            m.normals.push_back(stretched_normal(d, h));
            m.uv.push_back({static_cast<float>(i) / kSegments, 1.0f - static_cast<float>(j) / kRings});
        }
    }
    for (uint32_t j = 0; j < kRings; ++j)
        for (uint32_t i = 0; i < kSegments; ++i) {
            uint32_t u0 = j * row + i, u1 = u0 + 1, l0 = u0 + row, l1 = l0 + 1;
            // The triangle that would collapse onto a pole is left out.
            if (j != 0) idx.insert(idx.end(), {l0, u0, u1});
            if (j != kRings - 1) idx.insert(idx.end(), {l0, u1, l1});
        }
}

}  // namespace

std::shared_ptr<Mesh> make_primitive(PrimitiveType type, Vec3 size) {
    if (type == PrimitiveType::None) return nullptr;
    auto m = std::make_shared<Mesh>();
    m->sub_meshes.resize(1);
    Vec3 h = size * 0.5f;
    switch (type) {
        case PrimitiveType::Box: add_box(*m, h); break;
        case PrimitiveType::Plane: quad(*m, {}, {0, 1, 0}, {0, 0, h.z}, {h.x, 0, 0}); break;
        case PrimitiveType::Cylinder: add_cylinder(*m, h); break;
        case PrimitiveType::Sphere: add_sphere(*m, h); break;
        case PrimitiveType::None: break;
    }
    m->recalculate_bounds();
    return m;
}

namespace {

// Every filter that names the same shape and size draws one mesh: a prefab placed a
// hundred times holds one box, not a hundred. Weak, so a shape no scene uses is freed.
struct SharedShapes {
    std::mutex lock;  // filters are read on scene-loading workers too
    std::map<std::array<uint32_t, 4>, std::weak_ptr<Mesh>> made;
    size_t swept_at = 64;
};

SharedShapes& shared_shapes() { return Engine::held<SharedShapes>(Layer::Render); }

}  // namespace

std::shared_ptr<Mesh> shared_primitive(PrimitiveType type, Vec3 size) {
    if (type == PrimitiveType::None) return nullptr;
    SharedShapes& s = shared_shapes();
    const std::array<uint32_t, 4> key{uint32_t(type), std::bit_cast<uint32_t>(size.x), std::bit_cast<uint32_t>(size.y),
                                      std::bit_cast<uint32_t>(size.z)};
    std::lock_guard hold(s.lock);
    std::weak_ptr<Mesh>& slot = s.made[key];
    if (std::shared_ptr<Mesh> m = slot.lock()) return m;
    std::shared_ptr<Mesh> m = make_primitive(type, size);
    slot = m;
    // Shapes of scenes gone are swept out whenever the table has doubled since the last sweep.
    if (s.made.size() >= s.swept_at * 2) {
        std::erase_if(s.made, [](const auto& kv) { return kv.second.expired(); });
        s.swept_at = std::max<size_t>(64, s.made.size());
    }
    return m;
}

// ---- components -------------------------------------------------------------------------

const std::shared_ptr<Mesh>& MeshFilter::shared_mesh() const {
    if (!mesh_ && primitive_ != PrimitiveType::None) mesh_ = shared_primitive(primitive_, size_);
    return mesh_;
}

void MeshFilter::set_shared_mesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    primitive_ = PrimitiveType::None;  // an explicit mesh, even none, replaces the scene's shape
}

void MeshFilter::bind(Bind<MeshFilter>& b) {
    b.field("mesh", &MeshFilter::mesh_)
        .field("primitive", &MeshFilter::primitive_,
               {{"none", 0}, {"box", 1}, {"plane", 2}, {"cylinder", 3}, {"sphere", 4}})
        .field("size", &MeshFilter::size_);
}
FD_REGISTER(MeshFilter);

void MeshRenderer::bind(Bind<MeshRenderer>& b) {
    b.field("material", &MeshRenderer::material).field("castShadows", &MeshRenderer::cast_shadows);
}
FD_REGISTER(MeshRenderer);

void MeshCollider::awake() {
    if (!mesh_)
        if (const MeshFilter* f = get_component<MeshFilter>()) mesh_ = f->shared_mesh();
    copy_triangles();
}

void MeshCollider::set_shared_mesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    copy_triangles();
    reshaped();
}

void MeshCollider::copy_triangles() {
    if (!mesh_ || mesh_->vertices.empty()) {
        soup_.reset();
        return;
    }
    std::vector<uint32_t> indices;
    for (const SubMesh& s : mesh_->sub_meshes)  // whole triangles only, so one list's rest never shifts the next
        indices.insert(indices.end(), s.indices.begin(), s.indices.begin() + s.indices.size() / 3 * 3);
    soup_ = make_triangle_soup(mesh_->vertices, std::move(indices));
}

void MeshCollider::bind(Bind<MeshCollider>& b) {
    b.base<Collider>().field("mesh", &MeshCollider::mesh_).field("isTrigger", &MeshCollider::is_trigger);
}
FD_REGISTER(MeshCollider);

}  // namespace fd
