// YAML file reading shared by the asset loaders.
#include "engine/core/yaml_read.h"

#include <cmath>
#include <cstdlib>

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

bool yaml_float(const YAML::Node& n, float& out) {
    if (!n.IsScalar() || n.Scalar().empty()) return false;
    const std::string& s = n.Scalar();
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

}  // namespace fd
