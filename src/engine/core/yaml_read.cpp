// YAML file reading shared by the asset loaders, with the checks yaml-cpp does not make.
#include "engine/core/yaml_read.h"

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>

#include <set>
#include <sstream>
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
        if (stack_.size() >= kMaxDepth)
            fail(m, "nested more than " + std::to_string(kMaxDepth) + " levels deep");
        stack_.push_back(Level{map, true, {}});
    }
    void close() { stack_.pop_back(); }
};

}  // namespace

std::optional<YAML::Node> parse_yaml_text(const std::string& text, const std::string& display,
                                          std::string& error) {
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
        {
            std::istringstream in(text);
            YAML::Parser parser(in);
            Checker check;
            if (parser.HandleNextDocument(check)) {
                Checker rest;
                if (parser.HandleNextDocument(rest))
                    throw YAML::ParserException(YAML::Mark::null_mark(), "one document per file (a second one follows \"---\")");
            }
        }
        return YAML::Load(text);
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
