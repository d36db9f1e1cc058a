// YAML file reading shared by the asset loaders, with the checks yaml-cpp does not make.
#include "engine/core/yaml_read.h"

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/args.h"
#include "engine/core/input_file.h"

namespace fd {
namespace {

// Deeper than any of our files; keeps the loaders' own recursion far from the stack's end.
constexpr size_t kMaxDepth = 64;

std::string at(const std::string& display, const YAML::Mark& m) {
    return display + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": ";
}

// Walks the parser's events once before the document is built.
class Checker : public YAML::EventHandler {
public:
    explicit Checker(size_t max_depth = kMaxDepth) : max_depth_(max_depth) {}
    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& m, YAML::anchor_t anchor) override {
        no_anchor(m, anchor);
        item(m, "~", true);
    }
    void OnAlias(const YAML::Mark& m, YAML::anchor_t) override {
        fail(m, "aliases (*name) are not allowed in our files: write the value out");
    }
    void OnScalar(const YAML::Mark& m, const std::string&, YAML::anchor_t anchor,
                  const std::string& value) override {
        no_anchor(m, anchor);
        if (size_t bad = bad_text_at(value); bad != std::string::npos)
            fail(m, value[bad] == '\0' ? "text holds a NUL character" : "text is not valid UTF-8");
        item(m, value, true);
    }
    void OnSequenceStart(const YAML::Mark& m, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(m, anchor, false);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& m, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(m, anchor, true);
    }
    void OnMapEnd() override { close(); }

private:
    struct Level {
        bool map;
        bool want_key = true;
        std::set<std::string> keys;
    };
    std::vector<Level> stack_;
    size_t max_depth_;

    [[noreturn]] static void fail(const YAML::Mark& m, const std::string& msg) {
        throw YAML::ParserException(m, msg);
    }
    static void no_anchor(const YAML::Mark& m, YAML::anchor_t anchor) {
        if (anchor != YAML::NullAnchor)
            fail(m, "anchors (&name) are not allowed in our files: write the value out");
    }
    void item(const YAML::Mark& m, const std::string& text, bool scalar) {
        if (stack_.empty() || !stack_.back().map) return;
        Level& l = stack_.back();
        if (l.want_key) {
            if (!scalar) fail(m, "a key must be plain text, not a list or a mapping");
            if (!l.keys.insert(text).second) fail(m, "duplicate key \"" + text + "\"");
        }
        l.want_key = !l.want_key;
    }
    void open(const YAML::Mark& m, YAML::anchor_t anchor, bool map) {
        no_anchor(m, anchor);
        item(m, {}, false);
        if (stack_.size() >= max_depth_)
            fail(m, "nested more than " + std::to_string(kMaxDepth) + " levels deep");
        stack_.push_back(Level{map, true, {}});
    }
    void close() { stack_.pop_back(); }
};

// The document after the checker has walked it; throws what either finds.
YAML::Node checked_load(const std::string& text, size_t max_depth) {
    {
        std::istringstream in(text);
        YAML::Parser parser(in);
        Checker check(max_depth);
        if (parser.HandleNextDocument(check)) {
            Checker rest;
            if (parser.HandleNextDocument(rest))
                throw YAML::ParserException(YAML::Mark::null_mark(), "one document per file (a second one follows \"---\")");
        }
    }
    return YAML::Load(text);
}

// Where a line of `text` starting at `at` has its first character other than a space.
size_t indent_at(const std::string& text, size_t at) {
    size_t i = at;
    while (i < text.size() && text[i] == ' ') ++i;
    return i - at;
}

size_t next_line(const std::string& text, size_t at) {
    size_t nl = text.find('\n', at);
    return nl == std::string::npos ? text.size() : nl + 1;
}

bool blank_or_comment(const std::string& text, size_t first) {
    return first >= text.size() || text[first] == '\n' || text[first] == '\r' || text[first] == '#';
}

// Whether a quoted scalar begun on this line runs on past its end. A quote counts as begun
// wherever a scalar could begin (after a space or a YAML indicator), so a plain word's
// apostrophe may count too: that only means the text is read whole.
bool quote_runs_on(const std::string& text, size_t first, size_t eol) {
    char open = 0;
    for (size_t i = first; i < eol; ++i) {
        const char c = text[i];
        if (open == '"') {
            if (c == '\\') ++i;
            else if (c == '"') open = 0;
        } else if (open == '\'') {
            if (c == '\'' && i + 1 < eol && text[i + 1] == '\'') ++i;
            else if (c == '\'') open = 0;
        } else if (c == '#' && (i == first || text[i - 1] == ' ')) {
            return false;  // a comment to the end of the line
        } else if ((c == '"' || c == '\'') && (i == first || std::strchr(" \t-?:,[{", text[i - 1]))) {
            open = c;
        }
    }
    return open != 0;
}

// The list's items as byte ranges: where each starts, and where the list ends. False
// when the text has no such block list.
bool list_items(const std::string& text, const char* key, std::vector<size_t>& starts, size_t& end) {
    const std::string head = std::string(key) + ":";
    size_t at = text.compare(0, head.size(), head) == 0 ? 0 : text.find("\n" + head);
    if (at == std::string::npos) return false;
    if (at != 0) ++at;
    size_t rest = at + head.size();
    while (rest < text.size() && text[rest] == ' ') ++rest;
    if (rest < text.size() && text[rest] != '\n' && text[rest] != '\r' && text[rest] != '#') return false;  // inline
    int indent = -1;
    for (size_t line = next_line(text, at); line < text.size(); line = next_line(text, line)) {
        const size_t lead = indent_at(text, line);
        const size_t first = line + lead;
        if (blank_or_comment(text, first)) continue;
        const bool item = text[first] == '-' && (first + 1 >= text.size() || text[first + 1] == ' ' ||
                                                 text[first + 1] == '\n' || text[first + 1] == '\r');
        if (indent < 0) {
            if (!item) return false;
            indent = int(lead);
        }
        if (int(lead) < indent || (int(lead) == indent && !item)) {
            end = line;
            return !starts.empty();
        }
        if (int(lead) == indent) starts.push_back(line);
        if (quote_runs_on(text, first, next_line(text, line))) return false;
    }
    end = text.size();
    return !starts.empty();
}

size_t lines_in(const std::string& text, size_t from, size_t to) {
    return size_t(std::count(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to), '\n'));
}

std::optional<YAML::Node> load_in_pieces(const std::string& text, const char* key, int pieces,
                                         std::vector<YAML::Node>& read) {
    std::vector<size_t> starts;
    size_t end = 0;
    if (!list_items(text, key, starts, end) || starts.size() < size_t(pieces)) return std::nullopt;
    // Pieces of about equal bytes, each cut where an item begins.
    std::vector<size_t> cuts{starts.front()};
    const size_t share = (end - starts.front()) / size_t(pieces);
    for (size_t s : starts)
        if (s - cuts.back() >= share && cuts.size() < size_t(pieces)) cuts.push_back(s);
    cuts.push_back(end);
    const size_t n = cuts.size() - 1;
    read.assign(n, YAML::Node());
    std::vector<char> good(n, 0), no_memory(n, 0);
    // Blank lines before each piece keep its marks on the lines of the whole text.
    auto read_piece = [&](size_t i) {
        try {
            // A piece's items sit one level higher than in the whole document.
            read[i] = checked_load(std::string(lines_in(text, 0, cuts[i]), '\n') + text.substr(cuts[i], cuts[i + 1] - cuts[i]),
                                   kMaxDepth - 1);
            good[i] = read[i].IsSequence();
        } catch (const YAML::Exception&) {
        } catch (const std::bad_alloc&) {
            no_memory[i] = 1;  // thrown again on the calling thread
        }
    };
    std::vector<std::thread> threads;
    try {
        for (size_t i = 1; i < n; ++i) threads.emplace_back(read_piece, i);
    } catch (const std::system_error&) {
    }
    for (size_t i = threads.size() + 1; i < n; ++i) read_piece(i);  // no thread to be had
    read_piece(0);
    for (auto& t : threads) t.join();
    for (char m : no_memory)
        if (m) throw std::bad_alloc();
    for (char g : good)
        if (!g) return std::nullopt;
    // The rest of the document with the list's lines left blank.
    YAML::Node root;
    try {
        root = checked_load(text.substr(0, cuts.front()) + std::string(lines_in(text, cuts.front(), end), '\n') +
                            text.substr(end),
                            kMaxDepth);
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
    if (!root.IsMap() || !root[key].IsNull()) return std::nullopt;
    return root;
}

}  // namespace

std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display,
                                          std::string& error) {
    std::vector<YAML::Node> list;
    return parse_yaml_text(text, display, error, nullptr, 1, list);
}

std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display, std::string& error,
                                          const char* list_key, int pieces, std::vector<YAML::Node>& list) {
    list.clear();
    try {
        if (size_t bad = bad_text_at(text); bad != std::string::npos) {
            YAML::Mark m;
            m.pos = static_cast<int>(bad);
            for (size_t i = 0; i < bad; ++i) {
                if (text[i] == '\n') ++m.line, m.column = 0;
                else ++m.column;
            }
            throw YAML::ParserException(m, text[bad] == '\0' ? "the file holds a NUL byte"
                                                             : "the file is not valid UTF-8");
        }
        if (pieces > 1 && list_key)
            if (auto root = load_in_pieces(text, list_key, pieces, list)) return root;
        list.clear();
        return checked_load(text, kMaxDepth);
    } catch (const YAML::Exception& e) {
        error = e.mark.is_null() ? display + ": " + e.msg : at(display, e.mark) + e.msg;
        return std::nullopt;
    }
}

std::optional<YAML::Node> read_yaml_file(const std::string& file, std::string& error) {
    std::string text;
    if (!read_input_file(file, kMaxTextFileBytes, text, error)) return std::nullopt;
    return parse_yaml_text(text, file, error);
}

std::string yaml_where(const std::string& file, const YAML::Node& n) {
    return n.Mark().is_null() ? file + ": " : at(file, n.Mark());
}

bool yaml_float(const YAML::Node& n, float& out) { return n.IsScalar() && read_float(n.Scalar(), out); }
bool yaml_int(const YAML::Node& n, int32_t& out) { return n.IsScalar() && read_int(n.Scalar(), out); }

bool read_color(const YAML::Node& n, Color& out) {
    if (!n.IsSequence() || n.size() < 3 || n.size() > 4) return false;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < n.size(); ++i)
        if (!yaml_float(n[i], v[i])) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace fd
