// Render settings and the scene file's `render:` section.
#include "engine/render/render_settings.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/args.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/scene_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/yaml_read.h"

namespace fd {
namespace {

// Holds the skybox, ambient colour and fog in one engine-held State and fills it from a scene
// file's `render` section. The registered handler has two callbacks: the first checks the section
// and collects errors, the second reads it again and stores the results through the setters. Both
// go through read_section, so a value is judged by the same rules in either pass.
struct State {
    AssetPtr<Material> skybox;
    Color ambient = RenderSettings::kDefaultAmbient;
    RenderSettings::Fog fog;
};
State& state() { return Engine::held<State>(Layer::Render); }

using Where = std::function<std::string(const YAML::Node&)>;

// Reads the section; with `apply` unset it only checks.
bool read_section(const YAML::Node& node, const Where& where, std::vector<std::string>* errors,
                  AssetPtr<Material>* sky, Color* ambient, RenderSettings::Fog* fog) {
    // Returns false so that a caller can log and clear `good` in one statement. The apply pass
    // hands in no error list, and the message is then dropped.
    auto fail = [&](const YAML::Node& n, const std::string& msg) {
        if (errors) errors->push_back(where(n) + msg);
        return false;
    };
    if (!node.IsMap()) return fail(node, "expected render settings { skybox: MATERIAL, ambient: [r, g, b, a] }");
    // Once false it stays false, but the loop runs on, so one pass reports the problems of every
    // key.
    bool good = true;
    std::set<std::string> seen;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string key = it->first.Scalar();
        YAML::Node v = it->second;  // a copy: the iterator yields a temporary pair
        // The first occurrence of a key wins; the value of a repeat is not read.
        if (!seen.insert(key).second) {
            good = fail(it->first, "duplicate key \"" + key + "\" in render settings");
        } else if (key == "skybox") {
            if (v.IsNull()) continue;  // no sky
            if (!v.IsScalar()) {
                good = fail(v, "expected the path of a material");
                continue;
            }
            // The material is loaded even when only checking, since that is how a bad path comes
            // to light.
            std::string why;
            auto m = Assets::load<Material>(v.Scalar(), why);
            if (!m) good = fail(v, why);
            else if (sky) *sky = m;
        } else if (key == "ambient") {
            Color c;
            if (!read_color(v, c)) good = fail(v, "expected a colour [r, g, b] or [r, g, b, a]");
            else if (ambient) *ambient = c;
        } else if (key == "fog") {
            float start = 0, end = 0;
            auto number = [](const YAML::Node& n, float& out) { return n.IsScalar() && read_float(n.Scalar(), out); };
            // The size test comes before v[0] and v[1] are read. The end must lie strictly beyond
            // the start: [40, 220] passes, [40, 40] does not.
            if (!v.IsSequence() || v.size() != 2 || !number(v[0], start) || !number(v[1], end) || start < 0 ||
                end <= start)
                good = fail(v, "expected the fog's distances [start, end] in metres, 0 <= start < end");
            else if (fog) *fog = {start, end};
        } else {
            good = fail(it->first, "unknown key \"" + key + "\" in render settings (expected skybox, ambient, fog)");
        }
    }
    return good;
}

[[maybe_unused]] const bool registered = [] {
    SceneFile::add_section_handler(SceneFile::SectionHandler{
        "render",
        [](const YAML::Node& node, const Where& where, std::vector<std::string>& errors) {
            return read_section(node, where, &errors, nullptr, nullptr, nullptr);
        },
        [](const YAML::Node& node) {
            // These start at the defaults and are stored whole below, so a key that is left out or
            // rejected gets its default and not the previous scene's value.
            AssetPtr<Material> sky;
            Color ambient = RenderSettings::kDefaultAmbient;
            RenderSettings::Fog fog;
            read_section(node, [](const YAML::Node&) { return std::string(); }, nullptr, &sky, &ambient, &fog);
            RenderSettings::set_skybox(sky);
            RenderSettings::set_ambient_light(ambient);
            RenderSettings::set_fog(fog);
        }});
    return true;
}();

}  // namespace

const AssetPtr<Material>& RenderSettings::skybox() { return state().skybox; }
void RenderSettings::set_skybox(AssetPtr<Material> m) { state().skybox = std::move(m); }
Color RenderSettings::ambient_light() { return state().ambient; }
void RenderSettings::set_ambient_light(Color c) { state().ambient = c; }
RenderSettings::Fog RenderSettings::fog() { return state().fog; }
void RenderSettings::set_fog(Fog f) { state().fog = f; }
void RenderSettings::reset() { state() = State{}; }

namespace {
// The comma expression makes the call during static initialisation and gives the constant its
// value; `registered` above uses a lambda for the same purpose.
[[maybe_unused]] const bool hooked = (layer_hooks::add_reset(&RenderSettings::reset), true);
}  // namespace

}  // namespace fd
