// Navigation mesh tiles from world triangles (Recast), and path queries (Detour).
#include "engine/nav/navmesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/log.h"

namespace fd {

// The three corners are appended as fresh vertices and never shared with earlier triangles: with
// 18 floats stored, base is 6 and the new indices are 6, 7, 8. The bounds grow in the same step,
// and prepare() lays out its tile grid from them.
void NavGeometry::add_triangle(Vec3 a, Vec3 b, Vec3 c) {
    int base = static_cast<int>(verts.size() / 3);
    for (Vec3 p : {a, b, c}) {
        verts.insert(verts.end(), {p.x, p.y, p.z});
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    tris.insert(tris.end(), {base, base + 1, base + 2});
}

// The bits of the corner number choose the sides: bit 0 is +x, bit 1 is +y, bit 2 is +z, so corner
// 6 (110 in binary) lies at -x, +y, +z. The offset is applied in local space before the matrix,
// which lets a rotated box keep its shape. The face table depends on this numbering.
void NavGeometry::add_box(const Mat4& m, Vec3 c, Vec3 s) {
    Vec3 h = s * 0.5f;
    Vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = m.transform_point({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
    // Counter-clockwise seen from outside, so the top faces up (Recast's walkable test).
    static const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        add_triangle(p[f[0]], p[f[1]], p[f[2]]);
        add_triangle(p[f[0]], p[f[2]], p[f[3]]);
    }
}

namespace {

// Frees a Recast object with its matching function at the end of the scope, so the early returns
// in the tile steps below need no cleanup of their own.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* q) : p(q) {}
    ~Owned() { Free(p); }
    T& operator*() const { return *p; }
};

// The smallest power of two not below v: 5 gives 8, 8 gives 8, 0 gives 1.
unsigned next_pow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Scratch of one maker of tiles: the main thread's, or a worker's own.
struct TileScratch {
    // False turns off the context's logging and timers.
    rcContext ctx{false};
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

// Log2 rounded down: 8 gives 3, and both 1 and 0 give 0. It is exact for the powers of two that
// next_pow2() returns.
unsigned ilog2(unsigned v) {
    unsigned r = 0;
    while (v >>= 1) ++r;
    return r;
}

}  // namespace

struct NavMesh::Impl {
    NavConfig cfg;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float origin[3] = {0, 0, 0};
    int tiles_x = 0, tiles_z = 0;
    // Used by build_tile() only; NavTileRecipe::make() has a scratch of its own, so the two can
    // run side by side.
    TileScratch scratch;  // reused between tiles
    // Per tile: kNone, kBuilt (tried once already), kClaimed (a worker makes it) or
    // kRemaking (built, and a worker makes it again); and its latest claim.
    std::vector<unsigned char> built;
    // Raised by each claim and by each build done here, so an answer counts only while its number
    // still equals the one stored.
    std::vector<uint32_t> claims;
    static constexpr unsigned char kNone = 0, kBuilt = 1, kClaimed = 2, kRemaking = 3;

    // Only x and z matter; height is ignored. With 32 m tiles and the origin at 0, x from 40 to 70
    // covers tiles 1 to 2. An upper bound exactly on a border, such as 64, takes in the next tile
    // too.
    bool tile_range(Vec3 lo, Vec3 hi, int& x0, int& x1, int& z0, int& z1) const {
        const float t = cfg.tile;
        x0 = std::max(0, static_cast<int>(std::floor((lo.x - origin[0]) / t)));
        x1 = std::min(tiles_x - 1, static_cast<int>(std::floor((hi.x - origin[0]) / t)));
        z0 = std::max(0, static_cast<int>(std::floor((lo.z - origin[2]) / t)));
        z1 = std::min(tiles_z - 1, static_cast<int>(std::floor((hi.z - origin[2]) / t)));
        // A box wholly outside the grid ends with first above last and is refused here: with 4
        // tiles across, a box over tiles 6 to 7 gives x0 = 6 and x1 = 3.
        return mesh && x0 <= x1 && z0 <= z1;
    }
    // Calls fn(tx, tz, index) for each tile the box covers, until fn returns true;
    // true when one did.
    template <class F>
    bool each_tile(Vec3 lo, Vec3 hi, F&& fn) const {
        int x0, x1, z0, z1;
        if (!tile_range(lo, hi, x0, x1, z0, z1)) return false;
        // Rows run along x: with 5 tiles across, tile (2, 3) has index 3 * 5 + 2 = 17. install()
        // computes the same index, so the two must change together.
        for (int tz = z0; tz <= z1; ++tz)
            for (int tx = x0; tx <= x1; ++tx)
                if (fn(tx, tz, static_cast<size_t>(tz * tiles_x + tx))) return true;
        return false;
    }

    ~Impl() { clear(); }
    // The query goes first because it refers to the mesh. Both pointers become null, which is how
    // the other methods tell that there is no mesh; the per-tile arrays are left as they are, and
    // tile_range() refuses to reach them without a mesh.
    void clear() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
    }
};

// A polygon passes the filter when it shares a bit with these flags, so one that
// walkable_polygons() gave flag 0 is closed to every query.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) { impl_->filter.setIncludeFlags(0xffff); }
// Defined here because destroying the unique_ptr needs the complete Impl.
NavMesh::~NavMesh() = default;

bool NavMesh::build(const NavGeometry& g, const NavConfig& config) {
    if (!prepare(g, config)) return false;
    // ensure_area() reports nothing, so success is read from the polygons that now exist.
    ensure_area(g, g.min, g.max);
    return polygon_count() > 0;
}

// The old mesh is dropped before anything is checked, so after a false return there is no mesh at
// all and queries simply fail.
bool NavMesh::prepare(const NavGeometry& g, const NavConfig& config) {
    Impl& m = *impl_;
    m.clear();
    m.cfg = config;
    if (g.empty()) return false;
    m.origin[0] = g.min.x;
    m.origin[1] = g.min.y;
    m.origin[2] = g.min.z;
    // Rounded up so the last partial tile is covered: 70 m at 32 m per tile gives 3. At least one
    // tile remains when the geometry has no extent along an axis.
    m.tiles_x = std::max(1, static_cast<int>(std::ceil((g.max.x - g.min.x) / config.tile)));
    m.tiles_z = std::max(1, static_cast<int>(std::ceil((g.max.z - g.min.z) / config.tile)));
    // A 32-bit Detour reference holds tile, polygon and salt bits, and init() wants at least 10
    // for the salt, which leaves 22 to share. 100 tiles round up to 128, so 7 tile bits and 14
    // polygon bits; at the cap of 14 tile bits only 8 remain, or 256 polygons per tile.
    unsigned tile_bits = std::min(14u, ilog2(next_pow2(static_cast<unsigned>(m.tiles_x * m.tiles_z))));
    unsigned poly_bits = std::min(22u - tile_bits, 14u);

    dtNavMeshParams params{};
    std::memcpy(params.orig, m.origin, sizeof(m.origin));
    params.tileWidth = config.tile;
    params.tileHeight = config.tile;
    params.maxTiles = 1 << tile_bits;
    params.maxPolys = 1 << poly_bits;
    m.mesh = dtAllocNavMesh();
    m.query = dtAllocNavMeshQuery();
    // The mesh must be initialised before the query is bound to it. 4096 limits the nodes one
    // search may use.
    if (!m.mesh || dtStatusFailed(m.mesh->init(&params)) || dtStatusFailed(m.query->init(m.mesh, 4096))) {
        Log::engine(LogLevel::Error, "navigation: cannot set up the mesh");
        m.clear();
        return false;
    }
    m.built.assign(static_cast<size_t>(m.tiles_x * m.tiles_z), 0);
    m.claims.assign(m.built.size(), 0);
    // Claims restart at 0 with each layout, so a tile made for an earlier layout could match by
    // place and claim; the new layout number lets install() refuse it.
    ++layout_;
    return true;
}

void NavMesh::ensure_area(const NavGeometry& g, Vec3 lo, Vec3 hi) {
    Impl& m = *impl_;
    m.each_tile(lo, hi, [&](int tx, int tz, size_t i) {
        // A tile being remade still has its earlier result in place, so only unbuilt and claimed
        // tiles are made here.
        if (m.built[i] == Impl::kBuilt || m.built[i] == Impl::kRemaking) return false;
        // Set whatever build_tile() returns, so a tile with nothing walkable is not tried again on
        // each call.
        m.built[i] = Impl::kBuilt;
        ++m.claims[i];  // what a worker makes for it now comes too late
        build_tile(g, tx, tz);
        return false;
    });
}

void NavMesh::rebuild_area(const NavGeometry& g, Vec3 lo, Vec3 hi) {
    Impl& m = *impl_;
    m.each_tile(lo, hi, [&](int tx, int tz, size_t i) {
        if (m.built[i] != Impl::kBuilt && m.built[i] != Impl::kRemaking) return false;
        m.built[i] = Impl::kBuilt;
        // Any remake a worker still has under way for this tile is now out of date, and install()
        // will drop it.
        ++m.claims[i];
        build_tile(g, tx, tz);
        return false;
    });
}

namespace {

// Recast's voxel grid over one tile, widened by a border so the agent's radius is eroded
// from walls just outside the tile too.
rcConfig tile_config(const NavConfig& c, const float origin[3], const NavGeometry& g, int tx, int tz) {
    rcConfig rc{};
    rc.cs = c.cell;
    rc.ch = c.cell_height;
    rc.walkableSlopeAngle = c.max_slope;
    // Height and radius round up and climb rounds down, so the voxel agent is never smaller or
    // more agile than configured. The defaults give 16 cells of height, 3 of climb and 2 of
    // radius.
    rc.walkableHeight = static_cast<int>(std::ceil(c.agent_height / rc.ch));
    rc.walkableClimb = static_cast<int>(std::floor(c.max_climb / rc.ch));
    rc.walkableRadius = static_cast<int>(std::ceil(c.agent_radius / rc.cs));
    rc.maxEdgeLen = static_cast<int>(12.0f / rc.cs);
    rc.maxSimplificationError = 1.3f;
    rc.minRegionArea = 8 * 8;
    rc.mergeRegionArea = 20 * 20;
    // Six is also the most vertices Detour accepts per polygon.
    rc.maxVertsPerPoly = 6;
    rc.tileSize = static_cast<int>(c.tile / rc.cs);
    // With the defaults the border is 2 + 3 = 5 cells, so the grid is 160 + 10 = 170 cells a side
    // and reaches 1 m past the tile on each side.
    rc.borderSize = rc.walkableRadius + 3;
    rc.width = rc.tileSize + rc.borderSize * 2;
    rc.height = rc.tileSize + rc.borderSize * 2;
    rc.detailSampleDist = rc.cs * 6;
    rc.detailSampleMaxError = rc.ch;
    rc.bmin[0] = origin[0] + tx * c.tile - rc.borderSize * rc.cs;
    rc.bmin[1] = g.min.y - 1;
    rc.bmin[2] = origin[2] + tz * c.tile - rc.borderSize * rc.cs;
    rc.bmax[0] = origin[0] + (tx + 1) * c.tile + rc.borderSize * rc.cs;
    rc.bmax[1] = g.max.y + 1;
    rc.bmax[2] = origin[2] + (tz + 1) * c.tile + rc.borderSize * rc.cs;
    return rc;
}

// The triangles that reach into the tile and its border.
void tile_triangles(const NavGeometry& g, const rcConfig& rc, std::vector<int>& out) {
    out.clear();
    const float* v = g.verts.data();
    for (size_t i = 0; i + 2 < g.tris.size(); i += 3) {
        float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* p = v + g.tris[i + k] * 3;
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
            z0 = std::min(z0, p[2]), z1 = std::max(z1, p[2]);
        }
        // This compares bounding boxes on the ground plane, so a slanted triangle may be kept
        // though it misses the tile; that costs a little work and changes no result. Triangles
        // that only touch the edge are kept.
        if (x1 < rc.bmin[0] || x0 > rc.bmax[0] || z1 < rc.bmin[2] || z0 > rc.bmax[2]) continue;
        out.insert(out.end(), {g.tris[i], g.tris[i + 1], g.tris[i + 2]});
    }
}

// Voxelises the tile's triangles into `chf`: the spans an agent can stand in, eroded by its radius.
bool walkable_field(rcContext* ctx, const rcConfig& rc, const NavGeometry& g, const std::vector<int>& tris,
                    std::vector<unsigned char>& areas, rcCompactHeightfield& chf) {
    const float* v = g.verts.data();
    const int nv = static_cast<int>(g.verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);
    // Zero means not walkable. The marking step sets only triangles within the slope limit;
    // steeper ones are still rasterised and so act as obstacles.
    areas.assign(nt, 0);
    Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
    if (!rcCreateHeightfield(ctx, *hf, rc.width, rc.height, rc.bmin, rc.bmax, rc.cs, rc.ch)) return false;
    rcMarkWalkableTriangles(ctx, rc.walkableSlopeAngle, v, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(ctx, v, nv, tris.data(), areas.data(), nt, *hf, rc.walkableClimb)) return false;
    // The order matters: this filter makes low steps walkable, and the next two withdraw ground at
    // ledges and under low ceilings, so they must see its result.
    rcFilterLowHangingWalkableObstacles(ctx, rc.walkableClimb, *hf);
    rcFilterLedgeSpans(ctx, rc.walkableHeight, rc.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(ctx, rc.walkableHeight, *hf);
    if (!rcBuildCompactHeightfield(ctx, rc.walkableHeight, rc.walkableClimb, *hf, chf)) return false;
    return rcErodeWalkableArea(ctx, rc.walkableRadius, chf);
}

// The walkable field's regions traced into polygons, with their detail heights; false
// when the tile holds no polygon.
bool walkable_polygons(rcContext* ctx, const rcConfig& rc, rcCompactHeightfield& chf, rcPolyMesh& pmesh,
                       rcPolyMeshDetail& dmesh) {
    // Border cells get no region, so they influence the erosion but yield no polygons that would
    // overlap the neighbouring tile.
    if (!rcBuildLayerRegions(ctx, chf, rc.borderSize, rc.minRegionArea)) return false;
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(ctx, chf, rc.maxSimplificationError, rc.maxEdgeLen, *cset)) return false;
    if (cset.p->nconts == 0) return false;
    if (!rcBuildPolyMesh(ctx, *cset, rc.maxVertsPerPoly, pmesh)) return false;
    if (!rcBuildPolyMeshDetail(ctx, pmesh, chf, rc.detailSampleDist, rc.detailSampleMaxError, dmesh)) return false;
    if (pmesh.npolys == 0) return false;
    // Detour's query filter tests these flags, not the areas.
    for (int i = 0; i < pmesh.npolys; ++i) pmesh.flags[i] = pmesh.areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    return true;
}

// The tile's polygons as Detour data, which the caller then owns.
bool tile_data(const NavConfig& c, const rcConfig& rc, const rcPolyMesh& pmesh, const rcPolyMeshDetail& dmesh, int tx,
               int tz, unsigned char*& data, int& size) {
    dtNavMeshCreateParams p{};
    p.verts = pmesh.verts;
    p.vertCount = pmesh.nverts;
    p.polys = pmesh.polys;
    p.polyAreas = pmesh.areas;
    p.polyFlags = pmesh.flags;
    p.polyCount = pmesh.npolys;
    p.nvp = pmesh.nvp;
    p.detailMeshes = dmesh.meshes;
    p.detailVerts = dmesh.verts;
    p.detailVertsCount = dmesh.nverts;
    p.detailTris = dmesh.tris;
    p.detailTriCount = dmesh.ntris;
    // These three are in metres, unlike the cell counts in rc.
    p.walkableHeight = c.agent_height;
    p.walkableRadius = c.agent_radius;
    p.walkableClimb = c.max_climb;
    p.tileX = tx;
    // Detour's second tile axis is the world's z.
    p.tileY = tz;
    p.tileLayer = 0;
    std::memcpy(p.bmin, pmesh.bmin, sizeof(p.bmin));
    std::memcpy(p.bmax, pmesh.bmax, sizeof(p.bmax));
    p.cs = rc.cs;
    p.ch = rc.ch;
    p.buildBvTree = true;
    data = nullptr;
    size = 0;
    // Detour copies everything into one block of its own, so both meshes may be freed afterwards.
    // The block must be released with dtFree().
    return dtCreateNavMeshData(&p, &data, &size);
}

// Hands tile data to the navigation mesh, which then owns it.
bool add_tile(dtNavMesh& mesh, unsigned char* data, int size) {
    // The flag makes the mesh free the block when the tile is removed. A refused block stays with
    // the caller, so it is freed here; either way the caller must not touch it again.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

// One tile from the world's triangles; false when nothing walkable is there.
bool make_tile(TileScratch& t, const NavConfig& cfg, const float origin[3], const NavGeometry& g, int tx, int tz,
               unsigned char*& data, int& size) {
    // Shared by build_tile() and the workers. It writes only to the scratch and the outputs it is
    // given, so calls with separate scratches can run at once while the geometry stays unchanged.
    const rcConfig rc = tile_config(cfg, origin, g, tx, tz);
    tile_triangles(g, rc, t.tris);
    if (t.tris.empty()) return false;
    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!walkable_field(&t.ctx, rc, g, t.tris, t.areas, *chf)) return false;
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!walkable_polygons(&t.ctx, rc, *chf, *pmesh, *dmesh)) return false;
    return tile_data(cfg, rc, *pmesh, *dmesh, tx, tz, data, size);
}

}  // namespace

NavTiles& NavTiles::operator=(NavTiles&& o) noexcept {
    if (this != &o) {
        release();
        tiles = std::move(o.tiles);
        o.tiles.clear();
    }
    return *this;
}

NavTiles::~NavTiles() { release(); }

void NavTiles::release() {
    for (Tile& t : tiles) dtFree(t.data);
    tiles.clear();
}

// Every place gets an entry, in order, even when nothing walkable is there: install() needs the
// empty ones to clear the old tile and settle the claim.
NavTiles NavTileRecipe::make(const NavGeometry& g, const std::vector<NavTilePlace>& places) const {
    NavTiles out;
    out.layout = layout;
    out.tiles.reserve(places.size());
    TileScratch scratch;
    const float o[3] = {origin.x, origin.y, origin.z};
    for (const NavTilePlace& p : places) {
        NavTiles::Tile t{p, nullptr, 0};
        if (!make_tile(scratch, config, o, g, p.tx, p.tz, t.data, t.size)) t.data = nullptr, t.size = 0;
        out.tiles.push_back(t);
    }
    return out;
}

void NavMesh::claim_area(Vec3 lo, Vec3 hi, std::vector<NavTilePlace>& out) {
    Impl& m = *impl_;
    m.each_tile(lo, hi, [&](int tx, int tz, size_t i) {
        if (m.built[i] != Impl::kNone) return false;
        m.built[i] = Impl::kClaimed;
        // The claim goes out already raised: a first claim carries 1, and if ensure_area() builds
        // the tile meanwhile the stored number becomes 2 and the answer is refused.
        out.push_back({tx, tz, ++m.claims[i]});
        return false;
    });
}

void NavMesh::remake_area(Vec3 lo, Vec3 hi, std::vector<NavTilePlace>& out) {
    Impl& m = *impl_;
    m.each_tile(lo, hi, [&](int tx, int tz, size_t i) {
        if (m.built[i] == Impl::kNone) return false;
        // A tile claimed but never made stays kClaimed, since nothing stands there yet and
        // claimed_in() must go on reporting it. Its raised claim still makes the first answer
        // stale.
        if (m.built[i] != Impl::kClaimed) m.built[i] = Impl::kRemaking;
        out.push_back({tx, tz, ++m.claims[i]});
        return false;
    });
}

bool NavMesh::claimed_in(Vec3 lo, Vec3 hi) const {
    const Impl& m = *impl_;
    // Tiles being remade do not count, because their earlier result is still in use.
    return m.each_tile(lo, hi, [&](int, int, size_t i) { return m.built[i] == Impl::kClaimed; });
}

NavTileRecipe NavMesh::recipe() const {
    const Impl& m = *impl_;
    return {m.cfg, {m.origin[0], m.origin[1], m.origin[2]}, layout_};
}

void NavMesh::install(NavTiles& made) {
    Impl& m = *impl_;
    for (NavTiles::Tile& t : made.tiles) {
        const NavTilePlace& p = t.place;
        // Checked before the index is computed, so a place from another layout never reaches the
        // arrays. Entries skipped here keep their data until release() frees it below.
        if (!m.mesh || made.layout != layout_ || p.tx < 0 || p.tz < 0 || p.tx >= m.tiles_x || p.tz >= m.tiles_z)
            continue;
        const size_t i = static_cast<size_t>(p.tz * m.tiles_x + p.tx);
        // Built here since, or claimed again: this answer is stale.
        if (m.claims[i] != p.claim || (m.built[i] != Impl::kClaimed && m.built[i] != Impl::kRemaking)) continue;
        m.built[i] = Impl::kBuilt;
        // Detour refuses a second tile at an occupied place, so the old one must go first. It goes
        // even when the new answer is empty, as the ground may have become blocked.
        m.mesh->removeTile(m.mesh->getTileRefAt(p.tx, p.tz, 0), nullptr, nullptr);
        if (!t.data) continue;
        // Nulling the entry keeps release() from freeing a block that add_tile() has taken over.
        unsigned char* data = std::exchange(t.data, nullptr);
        if (add_tile(*m.mesh, data, t.size)) ++installs_;
    }
    made.release();
}

// Callers come through each_tile(), which ensures a mesh and a tile within the grid. The old tile
// is removed first, so a false return leaves the place empty; builds_ counts only tiles that were
// added.
bool NavMesh::build_tile(const NavGeometry& g, int tx, int tz) {
    Impl& m = *impl_;
    m.mesh->removeTile(m.mesh->getTileRefAt(tx, tz, 0), nullptr, nullptr);
    unsigned char* data = nullptr;
    int size = 0;
    if (!make_tile(m.scratch, m.cfg, m.origin, g, tx, tz, data, size)) return false;
    if (!add_tile(*m.mesh, data, size)) return false;
    ++builds_;
    return true;
}

bool NavMesh::nearest_point(Vec3 p, float reach, Vec3& out) const {
    const Impl& m = *impl_;
    if (!m.query) return false;
    // These are half sizes, so the search covers a box rather than a circle: `reach` sideways and
    // a fixed 4 m up and down.
    const float centre[3] = {p.x, p.y, p.z}, extents[3] = {reach, 4.0f, reach};
    dtPolyRef ref = 0;
    float at[3];
    // Detour can succeed without finding a polygon, which shows only as a zero reference.
    if (dtStatusFailed(m.query->findNearestPoly(centre, extents, &m.filter, &ref, at)) || !ref) return false;
    out = {at[0], at[1], at[2]};
    return true;
}

// Both ends are first snapped to the mesh, up to 2 m sideways and 4 m vertically. A search then
// finds the chain of polygons between them, and the chain is pulled straight into corner points,
// which start at the snapped point rather than at `from` itself.
bool NavMesh::find_path(Vec3 from, Vec3 to, std::vector<Vec3>& out) const {
    out.clear();
    const Impl& m = *impl_;
    if (!m.query) return false;
    constexpr int kMaxPolys = 1024;
    dtPolyRef polys[kMaxPolys];
    float straight[kMaxPolys * 3];
    const float extents[3] = {2.0f, 4.0f, 2.0f};
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    if (dtStatusFailed(m.query->findNearestPoly(a, extents, &m.filter, &ra, pa)) || !ra) return false;
    if (dtStatusFailed(m.query->findNearestPoly(b, extents, &m.filter, &rb, pb)) || !rb) return false;
    int n = 0;
    if (dtStatusFailed(m.query->findPath(ra, rb, pa, pb, &m.filter, polys, &n, kMaxPolys)) || n == 0) return false;
    // When the goal is out of reach, Detour still succeeds with a path to the nearest polygon it
    // found, so the last polygon must be compared. A route cut off at kMaxPolys fails here as
    // well.
    if (polys[n - 1] != rb) return false;  // the goal cannot be reached from here
    int ns = 0;
    if (dtStatusFailed(m.query->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, kMaxPolys)))
        return false;
    out.reserve(ns);
    for (int i = 0; i < ns; ++i) out.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return ns > 0;
}

int NavMesh::tile_count() const {
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        // Detour keeps a fixed array of tile slots, and an unused one has no header. Tiles tried
        // but found empty are therefore not counted.
        n += t && t->header ? 1 : 0;
    }
    return n;
}

int NavMesh::polygon_count() const {
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

}  // namespace fd
