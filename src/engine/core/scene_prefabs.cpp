// Prefab loading: each prefab a scene reaches is read once per load, instance cycles are
// reported, and an instance is a copy of the prefab's checked form.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/assets.h"
#include "engine/core/input_file.h"
#include "engine/core/scene_desc.h"

namespace fd::scene_read {
namespace {

// Copies the tree and notes in `copies` which new object stands for which old one. The components
// are copied as they are, so their references still point into the source until remap has run.
std::unique_ptr<ObjectDesc> clone(const ObjectDesc& src, const ObjectDesc* parent,
                                         std::map<const ObjectDesc*, const ObjectDesc*>& copies) {
    auto o = std::make_unique<ObjectDesc>();
    o->name = src.name;
    o->tag = src.tag;
    o->active = src.active;
    o->position = src.position;
    o->rotation = src.rotation;
    o->scale = src.scale;
    o->components = src.components;
    o->parent = parent;
    copies[&src] = o.get();
    for (const auto& ch : src.children) o->children.push_back(clone(*ch, o.get(), copies));
    return o;
}

// Points the copy's references at the copy, and says in the scene paths' messages
// which instance they came through.
void remap(ObjectDesc& o, const std::map<const ObjectDesc*, const ObjectDesc*>& copies,
                  const std::string& context) {
    // A pointer the map does not hold is left as it is, and null stays null.
    auto to = [&](const ObjectDesc*& p) {
        if (auto it = copies.find(p); p && it != copies.end()) p = it->second;
    };
    auto scene = [&](ScenePath& sp) {
        // The outer instance goes in front: a path that came through two instances reads "outer:
        // inner: place".
        if (!sp.empty()) sp.where = context + sp.where;
    };
    std::function<void(Pending&)> walk = [&](Pending& p) {
        to(p.object);
        scene(p.scene_path);
        for (auto& e : p.list) walk(e);
        for (auto& b : p.bindings) {
            to(b.target);
            to(b.arg_object);
            scene(b.scene_target);
            scene(b.scene_arg);
        }
    };
    for (auto& c : o.components)
        for (auto& f : c.fields) walk(f.second);
    for (auto& ch : o.children) remap(*ch, copies, context);
}

}  // namespace

// Two steps, because a reference may point at an object that is cloned later; remap needs the
// finished map.
std::unique_ptr<ObjectDesc> copy_instance(const ObjectDesc& root, const ObjectDesc* parent,
                                          const std::string& context) {
    std::map<const ObjectDesc*, const ObjectDesc*> copies;
    auto obj = clone(root, parent, copies);
    remap(*obj, copies, context);
    return obj;
}

const ObjectDesc* Load::prefab(const std::string& path, const std::string& context,
                               std::vector<std::string>& errors) {
    if (std::find(reading.begin(), reading.end(), path) != reading.end()) {
        std::string chain;
        for (auto it = std::find(reading.begin(), reading.end(), path); it != reading.end(); ++it)
            chain += *it + " -> ";
        errors.push_back(context + "instance cycle: " + chain + path);
        return nullptr;
    }
    if (auto it = prefabs.find(path); it != prefabs.end()) {
        if (!it->second) errors.push_back(context + "the prefab has mistakes (reported above)");
        return it->second ? it->second->roots[0].get() : nullptr;
    }
    std::filesystem::path rel(path);
    if (rel.is_absolute() || path.find("..") != std::string::npos || rel.extension() != ".yaml") {
        errors.push_back(context + "prefab path \"" + path +
                         "\" must be a .yaml file relative to the asset folder, without \"..\"");
        return nullptr;
    }
    // Named in messages as it would be from the project folder ("assets/prefabs/x.yaml").
    std::filesystem::path root = std::filesystem::path(Assets::root()).lexically_normal();
    // "assets/" has an empty file name, which would leave the display name without its folder; its
    // parent path is "assets".
    if (root.filename().empty()) root = root.parent_path();
    std::string file = (root / rel).string();
    std::string display = (root.filename() / rel).string();
    std::string text;
    std::vector<std::string> found;
    std::shared_ptr<SceneDesc> desc;
    std::string why;
    int err = 0;
    if (InputResult r = read_input_file(file, kMaxTextFileBytes, text, why, err); r != InputResult::Ok) {
        found.push_back((r == InputResult::Missing ? "no prefab at \"" : "cannot read the prefab \"") + path +
                        "\" (looked for " + file + ": " + why + ")");
    } else {
        // parse_text comes back to this method for prefabs inside this one, so the path has to be
        // on `reading` for just as long as that call lasts.
        reading.push_back(path);
        desc = parse_text(text, display, found, *this, true);
        files.emplace_back(file, std::move(text));
        reading.pop_back();
    }
    // Collected apart so that each message, one from a nested prefab too, gets the place of this
    // instance in front.
    for (auto& e : found) errors.push_back(context + e);
    if (desc && desc->roots.size() != 1) desc.reset();  // already reported
    // A failure is kept as nullptr as well, so a second instance gets one short message instead of
    // the whole list again.
    prefabs[path] = desc;
    return desc ? desc->roots[0].get() : nullptr;
}

}  // namespace fd::scene_read
