// Reading YAML asset files: the whole document, or a message that names file and line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace fd {

// The parsed file; on a syntax error nullopt and "file:line:col: what" in `error`.
std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error);
// The document in `text`, as YAML::Load reads it (and throwing as it does). With
// `pieces` above 1, a top-level block list under `list_key` is read in up to that many
// pieces on threads of their own: then `list` holds them in order, each a list, and the
// key is left empty in the root (joining them would cost more than the reading saves).
// Text of another shape, or a piece that does not read on its own (anchors used across
// items, a broken quote), is read whole and `list` is empty, so what is accepted and
// every mark stay as YAML::Load gives them.
YAML::Node load_yaml(const std::string& text, const char* list_key, int pieces, std::vector<YAML::Node>& list);
// "file:line:col: " for a message about node `n`.
std::string yaml_where(const std::string& file, const YAML::Node& n);

// A colour written [r, g, b] or [r, g, b, a] (alpha 1 when left out); false, with `out`
// untouched, for anything else.
bool read_color(const YAML::Node& n, Color& out);

}  // namespace fd
