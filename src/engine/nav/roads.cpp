// Shortest routes over the road nodes of the loaded scenes.
#include "engine/nav/roads.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/core/scenes.h"

namespace fd {
namespace {

// Finds the shortest way along linked road nodes, measured on the ground plane with height
// ignored. Each call to route() gathers the active nodes of the active and persistent scenes into
// a fresh graph, picks the node nearest each end, and runs Dijkstra's search between them. Nothing
// is kept between calls, so moved nodes and changed links count at once.
float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Graph {
    std::vector<const RoadNode*> nodes;
    std::vector<std::vector<int>> next;
};

void collect(GameObject& obj, std::vector<const RoadNode*>& out) {
    if (!obj.active_in_hierarchy()) return;
    if (const RoadNode* n = obj.get_component<RoadNode>()) out.push_back(n);
    for (ObjectId c : obj.children())
        if (GameObject* child = world().object(c)) collect(*child, out);
}

// Nodes are indexed in the order found. Each link is matched by object address and stored in both
// directions, so one side naming it is enough. A link to nothing, to itself or to an object
// without a gathered node adds no edge.
Graph graph() {
    Graph g;
    for (int scene : {world().scenes().active_scene(), Scenes::kPersistent})
        for (GameObject* root : world().roots(scene)) collect(*root, g.nodes);
    g.next.resize(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (const GameObjectRef& link : g.nodes[i]->links) {
            const GameObject* other = link.get();
            for (size_t j = 0; j < g.nodes.size(); ++j)
                if (&g.nodes[j]->game_object() == other && j != i) {
                    g.next[i].push_back(static_cast<int>(j));
                    g.next[j].push_back(static_cast<int>(i));
                }
        }
    return g;
}

// Returns -1 when there are no nodes; on a tie the first one found stays.
int nearest(const Graph& g, Vec3 p) {
    int best = -1;
    float d = std::numeric_limits<float>::max();
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        float e = ground(g.nodes[i]->transform().position(), p);
        if (e < d) d = e, best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

void RoadNode::bind(Bind<RoadNode>& b) { b.field("links", &RoadNode::links); }
FD_REGISTER(RoadNode);

bool Roads::route(Vec3 from, Vec3 to, std::vector<Vec3>& out) {
    out.clear();
    Graph g = graph();
    int a = nearest(g, from), b = nearest(g, to);
    if (a < 0 || b < 0) return false;
    std::vector<float> dist(g.nodes.size(), std::numeric_limits<float>::max());
    std::vector<int> prev(g.nodes.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[a] = 0;
    open.push({0, a});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // A node is pushed again whenever a shorter way turns up; this skips the older, longer
        // entries.
        if (d > dist[i]) continue;
        // No length is negative, so a node's distance is final once it is taken from the queue.
        if (i == b) break;
        for (int j : g.next[i]) {
            float e = d + ground(g.nodes[i]->transform().position(), g.nodes[j]->transform().position());
            if (e < dist[j]) dist[j] = e, prev[j] = i, open.push({e, j});
        }
    }
    if (dist[b] == std::numeric_limits<float>::max()) return false;
    // Walks back from the goal to the start, whose prev is -1, hence the reverse below. When both
    // ends share a node, the route is that node and then `to`.
    for (int i = b; i >= 0; i = prev[i]) out.push_back(g.nodes[i]->transform().position());
    std::reverse(out.begin(), out.end());
    out.push_back(to);
    return true;
}

}  // namespace fd
