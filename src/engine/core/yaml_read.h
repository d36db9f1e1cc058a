// Reading YAML asset files: the whole document, or a message that names file and line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>

namespace fd {

// The parsed file; on a syntax error nullopt and "file:line:col: what" in `error`.
std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error);
// "file:line:col: " for a message about node `n`.
std::string yaml_where(const std::string& file, const YAML::Node& n);
// A scalar that is a finite number, all of it; false leaves the message to the caller.
bool yaml_float(const YAML::Node& n, float& out);

}  // namespace fd
