// Reading YAML asset files: the whole document, or a message that names file and line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>

#include "engine/core/math.h"

namespace fd {

// The parsed file; on a syntax error nullopt and "file:line:col: what" in `error`.
std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error);
// "file:line:col: " for a message about node `n`.
std::string yaml_where(const std::string& file, const YAML::Node& n);

// A colour written [r, g, b] or [r, g, b, a] (alpha 1 when left out); false, with `out`
// untouched, for anything else.
bool read_color(const YAML::Node& n, Color& out);

}  // namespace fd
