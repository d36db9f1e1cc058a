// Reading YAML asset files: the whole document, checked, or a message that names file and line.
#pragma once

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace fd {

// Parses `text` as one YAML document after checking what yaml-cpp lets through: every
// text is UTF-8 without NUL, no anchors or aliases (they expand without limit), keys
// are plain text and each appears once in its mapping, nesting stays shallow, one
// document per file. On any fault nullopt and "display:line:col: what" in `error`.
std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display,
                                          std::string& error);
// The same, with a top-level block list under `list_key` read in up to `pieces` pieces
// on threads of their own (from 2): then `list` holds them in order, each a list, and
// the key is left empty in the root (joining them would cost more than the reading
// saves). Text of another shape, or a piece that does not read on its own (a quote or a
// flow list running over an item's line), is read whole and `list` is empty, so what is
// accepted, every message and every mark stay as they are.
std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display, std::string& error,
                                          const char* list_key, int pieces, std::vector<YAML::Node>& list);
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
