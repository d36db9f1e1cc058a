// The combine sequence: root to the origin, collect, merge, root back, material, optional collider.
#include "world/mesh_combiner.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace {

// Filters of `obj` and of its active descendants, the object itself first, then depth-first.
void collect_filters(fd::GameObject& obj, std::vector<fd::MeshFilter*>& out) {
    for (const auto& c : obj.components())
        if (auto* f = dynamic_cast<fd::MeshFilter*>(c.get())) out.push_back(f);
    for (fd::ObjectId id : obj.children())
        if (fd::GameObject* child = fd::world().object(id); child && child->active_self())
            collect_filters(*child, out);
}

}  // namespace

void MeshCombiner::awake() {
    fd::GameObject& root = game_object();
    auto* filter = root.get_component<fd::MeshFilter>();
    auto* renderer = root.get_component<fd::MeshRenderer>();
    if (!filter || !renderer) {
        // Without them the merged mesh would have nowhere to live and the sources would vanish.
        fd::Log::engine(fd::LogLevel::Error,
                        "MeshCombinerScript on " + root.path() + ": the object needs a MeshFilter and a " +
                            "MeshRenderer to hold the merged mesh; nothing was merged");
        return;
    }

    fd::Transform& t = transform();
    const fd::Vec3 position = t.local_position;
    const fd::Quat rotation = t.local_rotation;
    // The root stands at the origin, unrotated, while the sources are read, as the
    // combine always has; the matrices below come out the same either way.
    t.set_position({0, 0, 0});
    t.set_rotation(fd::Quat::identity());

    std::vector<fd::MeshFilter*> filters;
    collect_filters(root, filters);

    // Each source lands in the root's own space, scale included, so the merged mesh
    // drawn by the root sits exactly where the sources were.
    const fd::Mat4 to_root = t.world_to_local();
    std::vector<fd::CombineInstance> entries;
    for (fd::MeshFilter* f : filters) {
        std::shared_ptr<fd::Mesh> mesh = f->shared_mesh();
        if (!mesh) continue;
        const fd::Mat4 m = to_root * f->transform().local_to_world();
        for (int i = 0; i < mesh->sub_mesh_count(); ++i) {
            fd::CombineInstance e;
            e.mesh = mesh;
            e.sub_mesh_index = i;
            e.transform = m;
            entries.push_back(std::move(e));
        }
        f->game_object().set_active(false);
    }

    auto merged = std::make_shared<fd::Mesh>();
    filter->set_shared_mesh(merged);
    merged->combine(entries, true, true, true);

    t.local_position = position;
    t.local_rotation = rotation;

    renderer->material = object_material;

    if (need_mesh_collider) {
        auto* collider = root.add_component<fd::MeshCollider>();
        collider->set_shared_mesh(merged);
    }
}

void MeshCombiner::bind(fd::Bind<MeshCombiner>& b) {
    b.field("needMeshcollider", &MeshCombiner::need_mesh_collider)
        .field("objectMaterial", &MeshCombiner::object_material);
}

FD_REGISTER_AS(MeshCombiner, "MeshCombinerScript");
