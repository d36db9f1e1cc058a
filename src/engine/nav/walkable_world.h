// The walkable world of the loaded level as a navigation mesh: made from its solid
// colliders once they are switched on, mended where a door moved, asked for walks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/navmesh.h"

namespace fd {

class WalkableWorld {
public:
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

private:
    struct Mover {
        GameObjectRef obj;
        Vec3 min, max;
    };
    void gather_movers_into_scratch();

    NavMesh nav_;
    NavGeometry statics_;
    NavGeometry scratch_;
    std::vector<Mover> movers_;
    bool ready_ = false;
    uint64_t print_ = 0;
    float door_check_ = 0;
    uint64_t mends_ = 0;
};

}  // namespace fd
