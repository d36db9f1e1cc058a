// The batch at wake-up: holders by material, sources collected depth-first, one merge per holder.
#include "world/material_batch.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/render/mesh.h"

namespace {

// Merges the meshes under an object at wake-up. awake() turns the usable holder references into
// records, collect() walks the subtree and files each matching sub-mesh under the holder with its
// material, and each holder's filter then receives one combined mesh. The records live only as
// long as awake(), so objects activated later are not merged.
struct Holder {
    const fd::Material* material = nullptr;
    fd::MeshFilter* filter = nullptr;
    std::vector<fd::CombineInstance> entries;
};

bool is_holder(const fd::GameObject& obj, const std::vector<Holder>& holders) {
    for (const Holder& h : holders)
        if (&h.filter->game_object() == &obj) return true;
    return false;
}

// The batch's own object is never skipped: a movable door may batch its own parts.
void collect(fd::GameObject& obj, std::vector<Holder>& holders, bool root) {
    // Returning here leaves out the whole subtree, children included. A holder must not be
    // collected as a source, or its own renderer, which draws the merged mesh, could be switched
    // off.
    if (!obj.active_self() || is_holder(obj, holders)) return;
    if (!root && obj.tag() == MaterialBatch::kMovableTag) return;
    auto* filter = obj.get_component<fd::MeshFilter>();
    auto* renderer = obj.get_component<fd::MeshRenderer>();
    if (filter && renderer && filter->enabled() && renderer->enabled()) {
        const std::shared_ptr<fd::Mesh>& mesh = filter->shared_mesh();
        for (Holder& h : holders) {
            // Materials are compared by pointer, so a separate copy with equal settings does not
            // match. A mesh that finds no holder keeps its renderer on and goes on drawing itself.
            if (!mesh || h.material != renderer->material.get()) continue;
            // Takes vertices from the source's space to the world and then into the holder's
            // space. With no rotation or scale, a source at x = 5 and a holder at x = 2 give an
            // offset of 3.
            const fd::Mat4 m = h.filter->transform().world_to_local() * obj.transform().local_to_world();
            for (int i = 0; i < mesh->sub_mesh_count(); ++i) {
                fd::CombineInstance e;
                e.mesh = mesh;
                e.sub_mesh_index = i;
                e.transform = m;
                h.entries.push_back(std::move(e));
            }
            renderer->set_enabled(false);
            // The first matching holder takes the mesh, so it is not merged twice when two holders
            // share a material.
            break;
        }
    }
    for (fd::ObjectId id : obj.children())
        if (fd::GameObject* child = fd::world().object(id)) collect(*child, holders, false);
}

}  // namespace

void MaterialBatch::awake() {
    std::vector<Holder> found;
    for (const fd::GameObjectRef& ref : holders) {
        fd::GameObject* obj = ref.get();
        auto* filter = obj ? obj->get_component<fd::MeshFilter>() : nullptr;
        auto* renderer = obj ? obj->get_component<fd::MeshRenderer>() : nullptr;
        if (!filter || !renderer || !renderer->material) {
            fd::Log::engine(fd::LogLevel::Error,
                            "MaterialBatch on " + game_object().path() + ": holder " +
                                (obj ? obj->path() : std::string("(none)")) +
                                " needs a MeshFilter and a MeshRenderer with a material; it merges nothing");
            continue;
        }
        found.push_back({renderer->material.get(), filter, {}});
    }
    // The walk starts only once the list is complete, because collect() needs it to recognise
    // holders as well as to match materials.
    collect(game_object(), found, true);
    for (Holder& h : found) {
        auto merged = std::make_shared<fd::Mesh>();
        merged->combine(h.entries, true, true, false);
        h.filter->set_shared_mesh(std::move(merged));
    }
}

void MaterialBatch::bind(fd::Bind<MaterialBatch>& b) { b.field("holders", &MaterialBatch::holders); }

FD_REGISTER(MaterialBatch);
