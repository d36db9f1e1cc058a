// YAML file reading shared by the asset loaders.
#include "engine/core/yaml_read.h"

#include "engine/core/args.h"

namespace fd {

std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error) {
    try {
        return YAML::LoadFile(file);
    } catch (const YAML::Exception& e) {
        error = file + ":" + std::to_string(e.mark.line + 1) + ":" + std::to_string(e.mark.column + 1) + ": " + e.msg;
        return std::nullopt;
    }
}

std::string yaml_where(const std::string& file, const YAML::Node& n) {
    return file + ":" + std::to_string(n.Mark().line + 1) + ":" + std::to_string(n.Mark().column + 1) + ": ";
}

bool read_color(const YAML::Node& n, Color& out) {
    if (!n.IsSequence() || n.size() < 3 || n.size() > 4) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < n.size(); ++i)
        if (!n[i].IsScalar() || !read_float(n[i].Scalar(), v[i])) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace fd
