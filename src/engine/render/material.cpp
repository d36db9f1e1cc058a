// Material assets.
#include "engine/render/material.h"

#include "engine/core/yaml_read.h"

#include <cmath>

namespace fd {

FD_REGISTER_ASSET(Material, "material");

// The fallback stands in only for a name that is absent; a stored zero comes back as zero.
float Material::get_float(std::string_view name, float fallback) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

// The lookup takes the view as it is, so a string is built only when the name is new. resolve()
// then runs for any name, which keeps sky() in step.
void Material::set_float(std::string_view name, float v) {
    auto it = floats.find(name);
    if (it == floats.end()) floats.emplace(std::string(name), v);
    else it->second = v;
    resolve();
}

// Rebuilds the whole of sky_ from the maps. The maps are public, and a direct write to them does
// not show in sky() until this runs again, through set_float() or a load.
void Material::resolve() {
    sky_.exposure = get_float("_Exposure", 1.0f);
    // A missing colour stays empty instead of turning into a default, so a reader of sky() can
    // tell unset from black.
    auto color = [this](const char* name) -> std::optional<Color> {
        auto it = colors.find(name);
        return it == colors.end() ? std::nullopt : std::optional<Color>(it->second);
    };
    sky_.tint = color("_Tint");
    sky_.ground = color("_GroundColor");
}

// Any bad entry fails the whole load: the half-filled material is dropped, nullptr is returned and
// error says where and why.
std::shared_ptr<Material> Material::load(const std::string& file, std::string& error) {
    auto doc = read_yaml_file(file, error);
    if (!doc) return nullptr;
    const YAML::Node& root = *doc;
    auto m = std::make_shared<Material>();
    if (!root.IsMap()) {
        error = file + ": a material is a mapping (color, floats, colors)";
        return nullptr;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        std::string key = it->first.Scalar();
        YAML::Node v = it->second;
        if (key == "color") {
            if (!read_color(v, m->color)) {
                error = yaml_where(file, v) + "expected a colour [r, g, b] or [r, g, b, a]";
                return nullptr;
            }
        } else if (key == "floats" && v.IsMap()) {
            for (auto f = v.begin(); f != v.end(); ++f) {
                float x = 0;
                if (!yaml_float(f->second, x)) {
                    error = yaml_where(file, f->second) + "expected a number for " + f->first.Scalar();
                    return nullptr;
                }
                m->floats[f->first.Scalar()] = x;
            }
        } else if (key == "colors" && v.IsMap()) {
            for (auto c = v.begin(); c != v.end(); ++c) {
                Color col;
                if (!read_color(c->second, col)) {
                    error = yaml_where(file, c->second) + "expected a colour for " + c->first.Scalar();
                    return nullptr;
                }
                m->colors[c->first.Scalar()] = col;
            }
        } else {
            error = yaml_where(file, it->first) + "unknown key \"" + key + "\" in a material (expected color, floats, colors)";
            return nullptr;
        }
    }
    // Runs after the loop because the keys may come in any order; without it sky() would keep
    // exposure 1 and no colours whatever the file says.
    m->resolve();
    return m;
}

}  // namespace fd
