// The checked form of a scene file, shared by its reader, its prefab loading and its builder.
#pragma once

#include <yaml-cpp/yaml.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"

namespace fd {

struct ObjectDesc;

// A path that starts with '/' inside a prefab names an object of the scene being loaded:
// it is kept as text until that scene is whole. `where` locates it for the error.
struct ScenePath {
    std::string path, where;
    bool empty() const { return path.empty(); }
};

struct PendingBinding {
    const ObjectDesc* target = nullptr;
    const TypeInfo* type = nullptr;
    const OpInfo* op = nullptr;
    Arg arg;
    const ObjectDesc* arg_object = nullptr;
    ScenePath scene_target, scene_arg;
};

// A field value with its references still pointing into the description.
struct Pending {
    FieldValue plain;
    bool is_ref = false;
    const ObjectDesc* object = nullptr;
    const TypeInfo* component = nullptr;  // set for component references
    const std::type_info* want = nullptr;  // the component a scene path must carry
    ScenePath scene_path;
    // "file:line:col: " and the text of a reference, for the checks made once all resolve.
    std::string where, written;
    bool is_list = false;
    std::vector<Pending> list;
    bool is_event = false;
    std::vector<PendingBinding> bindings;
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    std::string where;  // "file:line:col: " of its declaration
    bool enabled = true;
    std::vector<std::pair<const FieldInfo*, YAML::Node>> raw;
    std::vector<std::pair<const FieldInfo*, Pending>> fields;
};

struct ObjectDesc {
    std::string name, tag;
    bool active = true;
    Vec3 position, rotation, scale{1, 1, 1};
    std::vector<ComponentDesc> components;
    std::vector<std::unique_ptr<ObjectDesc>> children;
    const ObjectDesc* parent = nullptr;
};

struct SceneDesc {
    std::string display;
    std::vector<std::unique_ptr<ObjectDesc>> roots;
    std::vector<std::pair<const SceneFile::SectionHandler*, YAML::Node>> sections;
};

namespace scene_read {

// One load of a scene file: every prefab it reaches is read once, and the files being
// read are on `reading`, so an instance cycle is reported instead of followed.
struct Load {
    std::map<std::string, std::shared_ptr<SceneDesc>> prefabs;  // nullptr: it has mistakes
    std::vector<std::string> reading;
    SceneFile::FileTexts files;  // every prefab file read

    // The root of the prefab at `path` (under the asset folder), or nullptr after adding
    // errors, each prefixed with `context` (where the instance is).
    const ObjectDesc* prefab(const std::string& path, const std::string& context,
                             std::vector<std::string>& errors);
};

// Reads and checks one file's text (a scene, or a prefab when `prefab`) within `load`.
std::shared_ptr<SceneDesc> parse_text(const std::string& text, const std::string& display,
                                      std::vector<std::string>& errors, Load& load, bool prefab);

// A copy of a prefab's `root` under `parent`, its references pointing into the copy;
// `context` (where the instance is) prefixes the messages of its paths into the scene.
std::unique_ptr<ObjectDesc> copy_instance(const ObjectDesc& root, const ObjectDesc* parent,
                                          const std::string& context);

// The sections registered beside "objects:".
std::vector<SceneFile::SectionHandler>& section_handlers();

}  // namespace scene_read
}  // namespace fd
