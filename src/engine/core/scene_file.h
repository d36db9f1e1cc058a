// Scene files: YAML read whole, validated against the registry, then built.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace YAML {
class Node;
}

namespace fd {

struct SceneDesc;

namespace SceneFile {

// Reads and validates `file` (a path on disk; `display` names it in messages).
// Returns nullptr and fills `errors` ("file:line:col: message") when anything is wrong;
// nothing is created either way.
std::shared_ptr<SceneDesc> read(const std::string& file, const std::string& display,
                                std::vector<std::string>& errors);
// The same for text already in memory (tests). `prefabs_read`, when given, receives the
// file and the text of every prefab the scene reached, for those who keep the result.
using FileTexts = std::vector<std::pair<std::string, std::string>>;
std::shared_ptr<SceneDesc> parse(const std::string& text, const std::string& display,
                                 std::vector<std::string>& errors, FileTexts* prefabs_read = nullptr);

// Creates the objects of a validated scene under scene handle `scene`. No callback
// runs here; the caller wakes the scene once it is registered as loaded.
void build(const SceneDesc& desc, int scene);

const std::string& name_of(const SceneDesc& desc);

// Extra top-level sections a scene file may hold (render settings, ...), validated
// and applied by their owner. `check` returns false after adding its errors; it may run
// on a scene-reading worker, so it reads its node and loads assets, nothing else. `apply`
// runs on the main thread, once for every build of the scene.
struct SectionHandler {
    std::string key;
    // `where(node)` gives the "file:line:col: " prefix for an error at that node.
    std::function<bool(const YAML::Node& node,
                       const std::function<std::string(const YAML::Node&)>& where,
                       std::vector<std::string>& errors)>
        check;
    std::function<void(const YAML::Node& node)> apply;
};
void add_section_handler(SectionHandler handler);

}  // namespace SceneFile
}  // namespace fd
