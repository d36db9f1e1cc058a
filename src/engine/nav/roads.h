// The road network as a graph of points on the roads' centre lines, for routes by car.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace fd {

// A point on a road's centre line (a corner, a junction, the road in front of a place),
// joined to its neighbours along the road. Links go both ways; one side names them.
class RoadNode : public Component {
public:
    std::vector<GameObjectRef> links;
    static void bind(Bind<RoadNode>& b);
};

namespace Roads {
// The road points from the node nearest `from` to the node nearest `to`, shortest by
// length along the links, then `to` itself. False (and `out` empty) when the loaded
// scenes have no road nodes or the two nodes are not joined. `out` is reused.
bool route(Vec3 from, Vec3 to, std::vector<Vec3>& out);
}  // namespace Roads

}  // namespace fd
