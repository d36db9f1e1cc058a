// A tiled navigation mesh on Recast/Detour: built from triangles of the walkable world
// and its obstacles, tiles rebuilt where the world changed, paths between two points.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace fd {

// World-space triangles, three indices each.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};

    void add_triangle(Vec3 a, Vec3 b, Vec3 c);
    // A box given by its world matrix and local centre and full size.
    void add_box(const Mat4& to_world, Vec3 center, Vec3 size);
    bool empty() const { return tris.empty(); }
    size_t triangle_count() const { return tris.size() / 3; }
};

struct NavConfig {
    float cell = 0.2f;            // horizontal voxel, metres
    float cell_height = 0.1f;
    float agent_radius = 0.3f;
    float agent_height = 1.6f;
    float max_climb = 0.3f;       // the walker steps up this much
    float max_slope = 40.0f;      // degrees
    float tile = 32.0f;           // metres per tile side
};

// Tiles made away from a mesh (on a worker): each tile's place and its Detour data, freed
// here unless a mesh took it in. Moves, never copies.
// A tile asked of a worker: its place, and the claim it answers (a later claim of the same
// place makes this one's answer stale).
struct NavTilePlace {
    int tx = 0, tz = 0;
    uint32_t claim = 0;
};

struct NavTiles {
    struct Tile {
        NavTilePlace place;
        unsigned char* data = nullptr;  // none: nothing walkable there
        int size = 0;
    };
    std::vector<Tile> tiles;
    uint64_t layout = 0;  // the mesh's layout they were made for

    NavTiles() = default;
    NavTiles(NavTiles&& o) noexcept : tiles(std::move(o.tiles)), layout(o.layout) { o.tiles.clear(); }
    NavTiles& operator=(NavTiles&& o) noexcept;
    NavTiles(const NavTiles&) = delete;
    NavTiles& operator=(const NavTiles&) = delete;
    ~NavTiles();
    void release();
};

// What a worker needs to make tiles of one mesh's layout: copies, nothing it shares with
// the mesh, so it may run beside the mesh's own builds and queries.
struct NavTileRecipe {
    NavConfig config;
    Vec3 origin;
    uint64_t layout = 0;
    // Tiles from `geometry`, one per place asked for.
    NavTiles make(const NavGeometry& geometry, const std::vector<NavTilePlace>& places) const;
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds every tile over the geometry's bounds. False when nothing walkable was found.
    bool build(const NavGeometry& geometry, const NavConfig& config = {});
    // Lays out the tiles over the geometry's bounds and builds none: a large world builds
    // only the tiles its paths need, with ensure_area().
    bool prepare(const NavGeometry& geometry, const NavConfig& config = {});
    // Builds the tiles over [min, max] on the ground plane that are not built yet.
    void ensure_area(const NavGeometry& geometry, Vec3 min, Vec3 max);
    // Builds again the built tiles that overlap [min, max] on the ground plane, from the
    // world's current geometry (a door opened or closed).
    void rebuild_area(const NavGeometry& geometry, Vec3 min, Vec3 max);

    // The tiles over [min, max] neither built nor claimed yet, now claimed for a worker:
    // `recipe().make()` makes them, install() takes them in. A claimed tile ensure_area()
    // meets before that is built here all the same. Appends to `out`.
    void claim_area(Vec3 min, Vec3 max, std::vector<NavTilePlace>& out);
    // The built tiles over [min, max] (and those claimed there), claimed to be made again
    // from the world as it is now (a door moved); walks use the tiles as they are meanwhile.
    void remake_area(Vec3 min, Vec3 max, std::vector<NavTilePlace>& out);
    // Whether a tile over [min, max] is claimed, not made yet, and not taken in.
    bool claimed_in(Vec3 min, Vec3 max) const;
    NavTileRecipe recipe() const;
    // Takes in tiles a worker made for this layout, each in place of what stood there; a
    // tile built here, or claimed again, since it was claimed keeps what it has. `made` is
    // emptied.
    void install(NavTiles& made);

    // The corner points of the shortest path on the mesh from `from` to `to`, `from`
    // first; false when either end is off the mesh or no path joins them. `out` is reused.
    bool find_path(Vec3 from, Vec3 to, std::vector<Vec3>& out) const;
    // The nearest point on the mesh within `reach` metres; false when there is none.
    bool nearest_point(Vec3 p, float reach, Vec3& out) const;

    int tile_count() const;
    int polygon_count() const;
    uint64_t builds() const { return builds_; }      // tiles built here since creation
    uint64_t installs() const { return installs_; }  // tiles a worker made, taken in

private:
    struct Impl;
    bool build_tile(const NavGeometry& geometry, int tx, int tz);
    std::unique_ptr<Impl> impl_;
    uint64_t builds_ = 0;
    uint64_t installs_ = 0;
    uint64_t layout_ = 0;
};

}  // namespace fd
