// The live-object walk and the wording of a path that names nothing.
#include "engine/core/object_path.h"

#include "engine/core/engine.h"

namespace fd {

// Finds live objects by slash-separated path through walk_path() and turns the PathMiss of a
// failed walk into an error line.
std::string PathMiss::describe(std::string_view path, std::string_view top) const {
    const std::string place = parent.empty() ? std::string(top) : " under \"" + parent + "\"";
    if (matches == 0)
        return "path \"" + std::string(path) + "\" names nothing: no object \"" + part + "\"" + place;
    return "path \"" + std::string(path) + "\" is ambiguous: " + std::to_string(matches) + " objects are named \"" +
           part + "\"" + place;
}

GameObject* find_object(std::string_view path, std::initializer_list<int> scenes, PathMiss& miss) {
    auto children = [scenes](const GameObject* parent, auto&& visit) {
        if (!parent) {
            // Roots of all given scenes count as siblings, so "House" in two of them is ambiguous
            // with 2 matches.
            for (int s : scenes)
                for (GameObject* r : world().roots(s)) visit(r, r->name());
            return;
        }
        // An id that no longer resolves is left out, so it counts toward no match.
        for (ObjectId id : parent->children())
            if (GameObject* o = world().object(id)) visit(o, o->name());
    };
    return walk_path<GameObject>(path, children, miss);
}

}  // namespace fd
