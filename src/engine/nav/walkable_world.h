// The walkable world of the loaded level as a navigation mesh: made from its solid
// colliders once they are switched on, mended where a door moved, asked for walks.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/navmesh.h"

namespace fd {

// Tiles of the mesh are made on a worker where they are asked for ahead (prefetch), from a
// copy of the world's triangles, and taken in on the main thread by settle().
class WalkableWorld {
public:
    WalkableWorld() = default;
    WalkableWorld(const WalkableWorld&) = delete;
    WalkableWorld& operator=(const WalkableWorld&) = delete;
    ~WalkableWorld();  // waits for the worker
    // Forgets the level's movers; the mesh itself is kept while the world it was made
    // from is the same.
    void begin();
    // Makes the mesh from the active scene once something solid is on; false until then.
    bool ensure();
    // A door that opened or closed since the last look mends the mesh where it stands;
    // true when it did. Looks twice a second.
    bool watch_doors(float dt);
    // The corners of a walk from `from` to the floor by `to`, then `to` itself at the
    // walker's height; only `to` when no walk on the mesh joins them (or the goal lies
    // beyond walking distance). Tiles on the way are made the first time. `out` is reused.
    bool walk(Vec3 from, Vec3 to, std::vector<Vec3>& out);
    uint64_t mends() const { return mends_; }

    // A walk looks this far round its two ends for a way at most, and only between ends
    // nearer than kWalkReach (farther is a drive).
    static constexpr float kWidestLook = 48.0f, kWalkReach = 60.0f;

    // The tiles over [min, max] on the ground plane, made on the worker from now on. A
    // walk that needs them before they are in waits for them, unless walks go without
    // (below).
    void prefetch(Vec3 min, Vec3 max);
    // With `on`, a walk whose tiles are not in asks the worker for them and finds no way
    // this time rather than wait or build them itself: no frame pays for the mesh (the
    // window). Off, runs replay exactly (headless, scripts, the autoplayer).
    void set_walks_go_without(bool on) { go_without_ = on; }
    // Where walks go without: takes in the worker's tiles once made and sets it to the
    // next ones; never waits. True when tiles came in: a walk may find a way now.
    bool settle();
    uint64_t tiles_built_here() const { return nav_.builds(); }
    uint64_t tiles_from_worker() const { return nav_.installs(); }

private:
    struct Mover {
        GameObjectRef obj;
        Vec3 min, max;
    };
    void gather_movers_into_scratch();
    void start_job();
    void finish_job();  // waits for the worker, takes its tiles in

    NavMesh nav_;
    NavGeometry statics_;
    NavGeometry scratch_;
    std::vector<Mover> movers_;
    bool ready_ = false;
    uint64_t print_ = 0;
    float door_check_ = 0;
    uint64_t mends_ = 0;
    // The worker: what it makes, the world's triangles as it was handed them (kept while
    // the world stays as it is), and the places claimed for its next round.
    std::future<NavTiles> job_;
    std::shared_ptr<const NavGeometry> snapshot_;
    std::vector<NavTilePlace> queued_;
    bool go_without_ = false;
};

}  // namespace fd
