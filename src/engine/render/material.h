// Materials: a colour plus named float and colour properties, loaded from YAML assets.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"

namespace fd {

// assets/materials/*.yaml:  { color: [r, g, b, a], floats: { _Exposure: 1 }, colors: { ... } }
// Properties changed at run time stay changed for everything sharing the material.
class Material : public Asset {
public:
    Color color{1, 1, 1, 1};
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;

    float get_float(std::string_view name, float fallback = 0) const;
    void set_float(std::string_view name, float v);
    bool has_float(std::string_view name) const { return floats.find(name) != floats.end(); }

    // What a sky material's drawing reads every frame, taken from the named properties
    // when the material loads and kept in step by set_float, so no frame looks a name up.
    struct Sky {
        float exposure = 1;
        std::optional<Color> tint, ground;
    };
    const Sky& sky() const { return sky_; }

    static std::shared_ptr<Material> load(const std::string& file, std::string& error);

private:
    void resolve();
    Sky sky_;
};

}  // namespace fd
