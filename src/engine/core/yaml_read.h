// Reading YAML asset files: the whole document, checked, or a message that names file and line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>

#include "engine/core/math.h"

namespace fd {

// Parses `text` as one YAML document after checking what yaml-cpp lets through: every
// text is UTF-8 without NUL, no anchors or aliases (they expand without limit), keys
// are plain text and each appears once in its mapping, nesting stays shallow, one
// document per file. On any fault nullopt and "display:line:col: what" in `error`.
std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display,
                                          std::string& error);
// The same for a file on disk, size-capped (kMaxTextFileBytes).
std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error);
// "file:line:col: " for a message about node `n`.
std::string yaml_where(const std::string& file, const YAML::Node& n);

// A scalar read as a number or a 32-bit integer (the shared readers of args.h); false
// for anything else.
bool yaml_float(const YAML::Node& n, float& out);
bool yaml_int(const YAML::Node& n, int32_t& out);
// A colour written [r, g, b] or [r, g, b, a] (alpha 1 when left out); false, with `out`
// untouched, for anything else.
bool read_color(const YAML::Node& n, Color& out);

}  // namespace fd
