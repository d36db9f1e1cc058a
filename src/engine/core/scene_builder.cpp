// Scene builder: makes the objects of a checked scene; nothing runs until the scene wakes.
#include <map>

#include "engine/core/engine.h"
#include "engine/core/scene_desc.h"
#include "engine/core/scene_file.h"

namespace fd {

// Builds objects with the engine's private access: nothing runs until the scene wakes.
struct SceneBuilder {
    // Filled by create for the whole scene before assign reads it. Lookups use operator[], which
    // would add a default id for a description that was never created, so the order of the two
    // passes matters.
    std::map<const ObjectDesc*, ObjectId> ids;

    void create(const ObjectDesc& d, int scene, GameObject* parent) {
        GameObject* o = world().create_object(d.name, scene, parent);
        o->tag_ = d.tag;
        o->active_self_ = d.active;
        o->transform_.local_position = d.position;
        o->transform_.local_rotation = Quat::euler(d.rotation);
        o->transform_.local_scale = d.scale;
        ids[&d] = o->id();
        // Added in the description's order, because assign pairs components with their
        // descriptions by position alone.
        for (const auto& c : d.components) world().add_component(*o, *c.type);
        for (const auto& ch : d.children) create(*ch, scene, o);
    }

    FieldValue resolve(const Pending& p) {
        if (p.is_list) {
            FieldList list;
            for (const auto& e : p.list) list.push_back(resolve(e));
            return FieldValue{list};
        }
        if (p.is_event) {
            SceneEvent ev;
            for (const auto& b : p.bindings) {
                Binding out{ids[b.target], b.type, b.op, b.arg};
                if (b.arg_object) out.arg = ids[b.arg_object];
                ev.bindings.push_back(std::move(out));
            }
            return FieldValue{ev};
        }
        if (p.is_ref) {
            ObjectId id = p.object ? ids[p.object] : ObjectId{};
            // `want` is set for component references, `~` included. So an object reference yields
            // an ObjectId and an empty component reference still yields a ComponentId, not an id
            // of the wrong kind.
            if (!p.want) return FieldValue{id};
            GameObject* o = world().object(id);
            Component* c = o ? o->get_component(*p.component) : nullptr;
            return FieldValue{c ? c->id() : ComponentId{}};
        }
        return p.plain;
    }

    void assign(const ObjectDesc& d) {
        GameObject* o = world().object(ids[&d]);
        size_t i = 0;
        for (const auto& c : d.components) {
            Component* comp = o->components()[i++].get();
            comp->set_enabled(c.enabled);
            for (const auto& [f, p] : c.fields) f->assign(*comp, resolve(p));
        }
        for (const auto& ch : d.children) assign(*ch);
    }
};

namespace SceneFile {

// Two passes over all roots: a field of the first root may point at an object under the last,
// whose id exists only once every create is done. Sections are applied last, when the objects have
// their values.
void build(const SceneDesc& desc, int scene) {
    SceneBuilder b;
    for (const auto& r : desc.roots) b.create(*r, scene, nullptr);
    for (const auto& r : desc.roots) b.assign(*r);
    for (const auto& [h, node] : desc.sections) h->apply(node);
}

}  // namespace SceneFile
}  // namespace fd
