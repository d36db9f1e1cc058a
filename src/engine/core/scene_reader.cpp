// Scene file reader: every object, component, field, reference, asset and binding is checked
// against the registry before anything is built.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "engine/core/args.h"
#include "engine/core/assets.h"
#include "engine/core/input_file.h"
#include "engine/core/object_path.h"
#include "engine/core/registry.h"
#include "engine/core/scene_desc.h"
#include "engine/core/scene_file.h"
#include "engine/core/yaml_read.h"

namespace fd {
namespace scene_read {

// Below this a scene reads faster on one thread than it starts others.
constexpr size_t kReadInPiecesFrom = 256 * 1024;

// A static inside the function exists from the first call on, so a handler can be added during
// static initialisation of another file. Descriptions keep pointers to the elements (see run), and
// push_back may move them: handlers have to be added before the first scene is read.
std::vector<SceneFile::SectionHandler>& section_handlers() {
    static std::vector<SceneFile::SectionHandler> h;
    return h;
}

namespace {

// Reads one file in two stages. read_objects builds the tree and keeps field values as raw nodes;
// check_fields then turns them into values, when every object a path may name is there. Mistakes
// are added to the caller's list and reading goes on, so one run reports as many as it can; run
// gives up the description at the end if there are any. An instance re-enters through
// Load::prefab, which starts another Reader on the prefab's text with the same Load.
class Reader {
public:
    Reader(std::string display, std::vector<std::string>& errors, Load& load, bool prefab)
        : display_(std::move(display)), errors_(errors), load_(load), prefab_(prefab) {}

    std::string where(const YAML::Node& n) const {
        YAML::Mark m = n.Mark();
        if (m.is_null()) return display_ + ": ";
        return display_ + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": ";
    }
    void error(const YAML::Node& n, const std::string& msg) { errors_.push_back(where(n) + msg); }
    // Looks at the whole list the caller handed in, not just at what this reader added. The list
    // must be empty at the start, or run returns nullptr for a file without mistakes.
    bool ok() const { return errors_.empty(); }

    // Keys must be known and appear once: yaml-cpp keeps the first of two silently.
    bool check_keys(const YAML::Node& map, std::initializer_list<const char*> allowed,
                    const char* what) {
        // Goes on after a bad key, so one call reports them all; the result only says whether
        // there was one. Most callers ignore it, because the recorded error already fails the
        // file.
        std::set<std::string> seen;
        bool good = true;
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::string key = it->first.Scalar();
            if (!seen.insert(key).second) {
                error(it->first, "duplicate key \"" + key + "\" in " + what);
                good = false;
            }
            bool known = false;
            for (const char* a : allowed) known |= key == a;
            if (!known) {
                std::string list;
                for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
                error(it->first, "unknown key \"" + key + "\" in " + what + " (expected one of: " +
                                     list + ")");
                good = false;
            }
        }
        return good;
    }

    // Appends to `out` in file order. A bad entry is reported and skipped while its siblings are
    // still read. It has to work without desc_, which is null in the readers that read_pieces
    // starts.
    void read_objects(const YAML::Node& list, ObjectDesc* parent,
                      std::vector<std::unique_ptr<ObjectDesc>>& out) {
        if (!list.IsSequence()) {
            error(list, "expected a list of objects");
            return;
        }
        for (const YAML::Node& n : list) {
            if (!n.IsMap()) {
                error(n, "expected an object (a mapping with at least \"name\")");
                continue;
            }
            // Looking up a missing key through a const node gives an undefined node, which tests
            // false, and adds nothing to the mapping. The many `if (n["..."])` tests here depend
            // on that.
            if (n["prefab"]) {
                read_instance(n, parent, out);
                continue;
            }
            auto obj = std::make_unique<ObjectDesc>();
            obj->parent = parent;
            check_keys(n, {"name", "tag", "active", "transform", "components", "children"}, "object");
            read_common(n, *obj);
            if (const YAML::Node& cs = n["components"]) {
                if (!cs.IsSequence()) error(cs, "expected a list of components");
                else
                    for (const YAML::Node& c : cs) read_component(c, *obj);
            }
            // The parent pointer handed down stays good when `obj` is moved into `out` below: the
            // unique_ptr moves, the object it owns does not.
            if (const YAML::Node& ch = n["children"]) read_objects(ch, obj.get(), obj->children);
            out.push_back(std::move(obj));
        }
    }

    // Name, tag, active flag and transform: what an object and an instance both say.
    // An instance keeps the prefab root's values for what it does not say.
    void read_common(const YAML::Node& n, ObjectDesc& obj) {
        // An instance needs a name of its own too; the name of the prefab's root does not stand in
        // for it.
        if (!n["name"] || !n["name"].IsScalar() || n["name"].Scalar().empty()) {
            error(n, "object without \"name\"");
        } else {
            obj.name = n["name"].Scalar();
            // '/' separates the steps of an object path, so an object with one in its name could
            // not be reached by any path.
            if (obj.name.find('/') != std::string::npos)
                error(n["name"], "object name \"" + obj.name + "\" must not contain '/'");
        }
        if (n["tag"]) obj.tag = scalar(n["tag"], "a tag");
        if (n["active"]) obj.active = boolean(n["active"]);
        if (const YAML::Node& t = n["transform"]) {
            if (!t.IsMap()) error(t, "expected a transform mapping (position, rotation, scale)");
            else {
                check_keys(t, {"position", "rotation", "scale"}, "transform");
                if (t["position"]) obj.position = vec3(t["position"]);
                if (t["rotation"]) obj.rotation = vec3(t["rotation"]);
                if (t["scale"]) obj.scale = vec3(t["scale"]);
            }
        }
    }

    // ---- prefab instances -----------------------------------------------------------------

    void read_instance(const YAML::Node& n, ObjectDesc* parent,
                       std::vector<std::unique_ptr<ObjectDesc>>& out) {
        // Works in layers, each over the one before: a copy of the prefab's checked tree, then the
        // instance's own name, tag, flag and transform, then the overrides, then extra children.
        // The copy is what keeps the prefab in `load_` unchanged for the next instance.
        check_keys(n, {"prefab", "name", "tag", "active", "transform", "overrides", "children"},
                   "instance");
        const YAML::Node& p = n["prefab"];
        if (!p.IsScalar() || p.Scalar().empty()) {
            error(p, "expected the path of a prefab file under assets/, found " + shown(p));
            return;
        }
        const std::string& path = p.Scalar();
        // Put before every message about the prefab, so a mistake deep in its file also shows
        // which instance led there, as in "scene.yaml:12:5: in instance of props/lamp.yaml: ".
        std::string context = where(n) + "in instance of " + path + ": ";
        const ObjectDesc* root = load_.prefab(path, context, errors_);
        if (!root) return;
        auto obj = copy_instance(*root, parent, context);
        read_common(n, *obj);
        if (const YAML::Node& o = n["overrides"]) {
            if (!o.IsSequence()) error(o, "expected a list of overrides { path, type, FIELD: VALUE }");
            else
                for (const YAML::Node& e : o) read_override(e, *obj, path);
        }
        // Read after the overrides, so an override's path can reach only objects of the prefab
        // itself, not the children added here. They are appended behind the prefab's own children.
        if (const YAML::Node& ch = n["children"]) read_objects(ch, obj.get(), obj->children);
        out.push_back(std::move(obj));
    }

    // `path` names an object inside the instance (from its root; none: the root itself),
    // `type` one of its components, every other key a field of it.
    void read_override(const YAML::Node& n, ObjectDesc& root, const std::string& prefab) {
        if (!n.IsMap()) {
            error(n, "expected an override { path: OBJECT, type: COMPONENT, FIELD: VALUE }");
            return;
        }
        ObjectDesc* target = &root;
        if (const YAML::Node& p = n["path"]) {
            if (!p.IsScalar()) {
                error(p, "expected the path of an object inside the prefab, found " + shown(p));
                return;
            }
            // The walk starts at the root's children, so the root's name is not part of the path:
            // "Arm/Hand" is the Hand under the root's child Arm. The cast is allowed because the
            // walk only adds const: these objects belong to this instance's copy and were not made
            // const.
            target = const_cast<ObjectDesc*>(
                resolve(where(p), p.Scalar(), root.children, " in the instance of " + prefab));
            if (!target) return;
        }
        const YAML::Node& t = n["type"];
        if (!t || !t.IsScalar()) {
            error(n, "override without \"type\": the component whose fields it sets");
            return;
        }
        const TypeInfo* type = Registry::find(t.Scalar());
        if (!type) {
            error(t, "unknown component type \"" + t.Scalar() + "\"");
            return;
        }
        ComponentDesc* cd = nullptr;
        int count = 0;
        std::string has;
        // Counts components of exactly this type, with no is_a test, and gathers the names of all
        // of them for the message below.
        for (auto& c : target->components) {
            has += std::string(has.empty() ? "" : ", ") + c.type->name;
            if (c.type == type) {
                cd = &c;
                ++count;
            }
        }
        std::string which = n["path"] ? "object \"" + n["path"].Scalar() + "\"" : "the root";
        if (count != 1) {
            error(t, count == 0 ? which + " of " + prefab + " has no " + type->name + " component" +
                                      (has.empty() ? "" : " (it has: " + has + ")")
                                : which + " of " + prefab + " has " + std::to_string(count) + " " +
                                      type->name + " components: an override cannot tell them apart");
            return;
        }
        std::set<std::string> seen;
        for (auto it = n.begin(); it != n.end(); ++it) {
            std::string key = it->first.Scalar();
            if (!seen.insert(key).second) {
                error(it->first, "duplicate key \"" + key + "\" in override");
                continue;
            }
            if (key == "path" || key == "type") continue;
            if (key == "enabled") {
                // Set at once, as it needs no other object; fields have to wait for check_fields.
                cd->enabled = boolean(it->second);
                continue;
            }
            const FieldInfo* f = type->field(key);
            if (!f) {
                std::string list;
                for (const auto& fi : type->fields) list += (list.empty() ? "" : ", ") + fi.name;
                error(it->first, "unknown field \"" + key + "\" on " + type->name +
                                     (list.empty() ? " (it has no fields)" : " (fields: " + list + ")"));
                continue;
            }
            // Checked later by the reader of the file that holds the instance. A path in an
            // override therefore starts at the top of that file, not at the top of the prefab, and
            // a mistake is located in that file as well.
            cd->raw.emplace_back(f, it->second);
        }
    }

    // Settles the type and the field names now but keeps the values as nodes, because a value may
    // name an object further down the file. A component with a wrong field is still added with its
    // other fields, so that later checks can find it.
    void read_component(const YAML::Node& n, ObjectDesc& obj) {
        if (!n.IsMap() || !n["type"] || !n["type"].IsScalar()) {
            error(n, "expected a component: a mapping with \"type\"");
            return;
        }
        std::string type_name = n["type"].Scalar();
        const TypeInfo* type = Registry::find(type_name);
        if (!type) {
            error(n["type"], "unknown component type \"" + type_name + "\"");
            return;
        }
        ComponentDesc cd;
        cd.type = type;
        // Kept for check_needs, which runs when the node is no longer at hand.
        cd.where = where(n);
        std::set<std::string> seen;
        for (auto it = n.begin(); it != n.end(); ++it) {
            std::string key = it->first.Scalar();
            if (!seen.insert(key).second) {
                error(it->first, "duplicate key \"" + key + "\" in component " + type_name);
                continue;
            }
            if (key == "type") continue;
            if (key == "enabled") {
                cd.enabled = boolean(it->second);
                continue;
            }
            const FieldInfo* f = type->field(key);
            if (!f) {
                std::string list;
                for (const auto& fi : type->fields) list += (list.empty() ? "" : ", ") + fi.name;
                error(it->first, "unknown field \"" + key + "\" on " + type_name +
                                     (list.empty() ? " (it has no fields)" : " (fields: " + list + ")"));
                continue;
            }
            cd.raw.emplace_back(f, it->second);
        }
        obj.components.push_back(std::move(cd));
    }

    // ---- scalars --------------------------------------------------------------------------

    std::string scalar(const YAML::Node& n, const char* what) {
        if (!n.IsScalar()) {
            error(n, std::string("expected ") + what);
            return {};
        }
        return n.Scalar();
    }
    // Gives false both for a written false and for a mistake. A caller that must know which has to
    // look further, as the Bool case in value does.
    bool boolean(const YAML::Node& n) {
        bool b = false;
        if (n.IsScalar() && read_bool(n.Scalar(), b)) return b;
        error(n, "expected true or false, found " + shown(n));
        return false;
    }
    bool integer(const YAML::Node& n, int32_t& out) {
        if (n.IsScalar() && read_int(n.Scalar(), out)) return true;
        error(n, "expected a 32-bit integer, found " + shown(n));
        return false;
    }
    bool number(const YAML::Node& n, float& out) {
        if (n.IsScalar() && read_float(n.Scalar(), out)) return true;
        error(n, "expected a number, found " + shown(n));
        return false;
    }
    // Reads between `lo` and `hi` numbers into `out`, which must have room for `hi`. Places beyond
    // the list's length keep what the caller put there, which is how a colour gets its default
    // alpha. With a wrong length nothing is written.
    bool numbers(const YAML::Node& n, float* out, size_t lo, size_t hi, const char* what) {
        if (!n.IsSequence() || n.size() < lo || n.size() > hi) {
            error(n, std::string("expected ") + what + ", found " + shown(n));
            return false;
        }
        bool good = true;
        // `&=` does not short-circuit, so every bad number in the list gets its own message.
        for (size_t i = 0; i < n.size(); ++i) good &= number(n[i], out[i]);
        return good;
    }
    // Returns zeros in place of numbers that could not be read; the recorded error keeps such a
    // vector from ever reaching a built scene.
    Vec3 vec3(const YAML::Node& n) {
        float v[3] = {0, 0, 0};
        numbers(n, v, 3, 3, "[x, y, z]");
        return {v[0], v[1], v[2]};
    }
    static std::string shown(const YAML::Node& n) {
        if (n.IsScalar()) return "\"" + n.Scalar() + "\"";
        if (n.IsSequence()) return "a list";
        if (n.IsMap()) return "a mapping";
        return "nothing";
    }

    // ---- paths ----------------------------------------------------------------------------

    // A path from the top of this file; "/PATH" from the top of the scene being loaded,
    // which a prefab only knows once it is instanced (kept in `scene` until then).
    const ObjectDesc* resolve(const YAML::Node& at, const std::string& path,
                              ScenePath* scene = nullptr) {
        // In a scene file "/A/B" and "A/B" name the same object, the first walked from index 1 to
        // pass the '/'. In a prefab the path is only stored: nullptr with `scene` filled means
        // "later", while nullptr with `scene` empty means an error was added.
        if (!path.empty() && path[0] == '/') {
            if (prefab_ && scene) {
                *scene = ScenePath{path, where(at)};
                return nullptr;
            }
            return resolve(where(at), path, desc_->roots, " at the top of the scene", 1);
        }
        return resolve(where(at), path, desc_->roots,
                       prefab_ ? " at the top of the prefab" : " at the top of the scene");
    }

    // Walks `path` (from `start` on) down from `level`; `top` says where `level` is.
    const ObjectDesc* resolve(const std::string& prefix, const std::string& path,
                              const std::vector<std::unique_ptr<ObjectDesc>>& roots,
                              const std::string& top, size_t start = 0) {
        // A null parent stands for the level above all roots, so the walk treats the roots as
        // children like any others.
        auto children = [&roots](const ObjectDesc* parent, auto&& visit) {
            for (const auto& o : parent ? parent->children : roots) visit(o.get(), o->name);
        };
        PathMiss miss;
        // Only the part from `start` on is walked, but the message below shows the path as it was
        // written, with its '/'.
        const ObjectDesc* found = walk_path<const ObjectDesc>(std::string_view(path).substr(start), children, miss);
        if (!found) errors_.push_back(prefix + miss.describe(path, top));
        return found;
    }

    // A component reference: the object must carry a component of the wanted type.
    bool carries(const std::string& prefix, const std::string& path, Pending& out) {
        // Needs out.object and out.want set. A component derived from the wanted type will do, and
        // the first match is taken; its own type goes into out.component, which the builder then
        // looks up on the made object.
        for (const auto& c : out.object->components)
            if (c.type->is_a(*out.want)) {
                out.component = c.type;
                return true;
            }
        // The wanted type may have no entry in the registry, in which case the message says
        // "matching" instead of a name.
        const TypeInfo* want = Registry::find(*out.want);
        errors_.push_back(prefix + "object \"" + path + "\" has no " +
                          (want ? want->name : std::string("matching")) + " component");
        return false;
    }

    // Asks for the very type named in the binding; unlike carries, a derived one does not count.
    bool has_type(const std::string& prefix, const ObjectDesc& target, const TypeInfo& type) {
        for (const auto& c : target.components)
            if (c.type == &type) return true;
        errors_.push_back(prefix + "object \"" + target.name + "\" has no " + type.name + " component");
        return false;
    }

    // ---- values ---------------------------------------------------------------------------

    bool value(const YAML::Node& n, const FieldType& type, bool as_list, Pending& out) {
        // A list is read one element at a time by a second call with `as_list` false, so lists do
        // not nest. That call never grows out.list, which keeps the reference to its last element
        // good. `~` gives an empty list.
        if (as_list) {
            out.is_list = true;
            if (n.IsNull()) return true;
            if (!n.IsSequence()) {
                error(n, "expected a list, found " + shown(n));
                return false;
            }
            bool good = true;
            for (const YAML::Node& e : n) {
                out.list.emplace_back();
                good &= value(e, type, false, out.list.back());
            }
            return good;
        }
        switch (type.kind) {
            case FieldKind::Bool: {
                bool b = boolean(n);
                out.plain.v = b;
                // boolean's false does not tell a value from a mistake, so success is judged by
                // the text.
                return ok_here(n);
            }
            case FieldKind::Int: {
                int32_t i = 0;
                bool good = integer(n, i);
                out.plain.v = i;
                return good;
            }
            case FieldKind::Float: {
                float f = 0;
                bool good = number(n, f);
                out.plain.v = f;
                return good;
            }
            case FieldKind::String:
                // An empty value or `~` gives empty text, not an error.
                if (n.IsNull()) {
                    out.plain.v = std::string();
                    return true;
                }
                if (!n.IsScalar()) {
                    error(n, "expected text, found " + shown(n));
                    return false;
                }
                out.plain.v = n.Scalar();
                return true;
            case FieldKind::Vec2: {
                float v[2] = {0, 0};
                bool good = numbers(n, v, 2, 2, "[x, y]");
                out.plain.v = Vec2{v[0], v[1]};
                return good;
            }
            case FieldKind::Vec3: {
                float v[3] = {0, 0, 0};
                bool good = numbers(n, v, 3, 3, "[x, y, z]");
                out.plain.v = Vec3{v[0], v[1], v[2]};
                return good;
            }
            case FieldKind::Color: {
                // Alpha starts at 1, so [1, 0.5, 0] becomes an opaque (1, 0.5, 0, 1).
                float v[4] = {0, 0, 0, 1};
                bool good = numbers(n, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
                out.plain.v = Color{v[0], v[1], v[2], v[3]};
                return good;
            }
            case FieldKind::Enum: {
                // Names go first, compared exactly; only text that matches none is tried as a
                // number. The number is taken as it is, without a look at the listed values.
                if (n.IsScalar())
                    for (const auto& e : type.enum_names)
                        if (n.Scalar() == e.name) {
                            out.plain.v = int32_t(e.value);
                            return true;
                        }
                int32_t i = 0;
                if (n.IsScalar() && read_int(n.Scalar(), i)) {
                    out.plain.v = i;
                    return true;
                }
                std::string names;
                for (const auto& e : type.enum_names) names += (names.empty() ? "" : ", ") + std::string(e.name);
                error(n, "expected one of " + names + " (or its number), found " + shown(n));
                return false;
            }
            case FieldKind::Object:
            case FieldKind::ComponentRef: return reference(n, type, out);
            case FieldKind::Asset: return asset(n, type, out);
            case FieldKind::Event:
                return event(n, out);
        }
        return false;
    }

    // An object or component reference: a path, or `~` for none.
    bool reference(const YAML::Node& n, const FieldType& type, Pending& out) {
        // Tells the builder to make an id from this value, even when it stays none, instead of
        // using `plain`.
        out.is_ref = true;
        // Set before `~` returns: the builder tells a component reference by it.
        if (type.kind == FieldKind::ComponentRef) out.want = type.ref_type;
        if (n.IsNull()) return true;  // `~`: the reference stays none
        if (!n.IsScalar()) {
            error(n, "expected an object path, found " + shown(n));
            return false;
        }
        // Kept because check_target_needs reports on this reference at the very end, when the node
        // is gone.
        out.where = where(n);
        out.written = n.Scalar();
        out.object = resolve(n, n.Scalar(), &out.scene_path);
        // Set only for a "/PATH" inside a prefab. It counts as good for now; resolve_scene_paths
        // finds the object and tests its component once the scene is whole.
        if (!out.scene_path.empty()) return true;
        if (!out.object) return false;
        return type.kind != FieldKind::ComponentRef || carries(where(n), n.Scalar(), out);
    }

    // An asset under the asset folder, loaded now (it may be on a scene-reading worker).
    bool asset(const YAML::Node& n, const FieldType& type, Pending& out) {
        if (n.IsNull()) {
            // `~` still stores an empty asset pointer, so the value has the asset kind and not
            // whatever a new FieldValue starts with.
            out.plain.v = std::shared_ptr<Asset>();
            return true;
        }
        if (!n.IsScalar()) {
            error(n, std::string("expected the path of a ") + Assets::kind_name(*type.ref_type) + ", found " +
                         shown(n));
            return false;
        }
        std::string why;
        auto a = Assets::load(*type.ref_type, n.Scalar(), why);
        if (!a) {
            error(n, why);
            return false;
        }
        out.plain.v = a;
        return true;
    }

    bool ok_here(const YAML::Node& n) { return n.IsScalar() && (n.Scalar() == "true" || n.Scalar() == "false"); }

    // `~` and an empty list both give an event without bindings. Each binding is read even after a
    // bad one, so that all mistakes show.
    bool event(const YAML::Node& n, Pending& out) {
        out.is_event = true;
        if (n.IsNull()) return true;
        if (!n.IsSequence()) {
            error(n, "expected a list of bindings { target, call, arg }");
            return false;
        }
        bool good = true;
        for (const YAML::Node& b : n) good &= binding(b, out);
        return good;
    }

    // Adds to out.bindings only when target, type, operation and argument are all settled. The one
    // thing that may still be open is a scene path from a prefab, for the target or for an object
    // argument.
    bool binding(const YAML::Node& b, Pending& out) {
        if (!b.IsMap()) {
            error(b, "expected a binding { target: PATH, call: Type.operation, arg: VALUE }");
            return false;
        }
        if (!check_keys(b, {"target", "call", "arg"}, "binding")) return false;
        PendingBinding pb;
        if (b["target"]) {
            if (!b["target"].IsScalar()) {
                error(b["target"], "expected an object path");
                return false;
            }
            pb.target = resolve(b["target"], b["target"].Scalar(), &pb.scene_target);
            if (!pb.target && pb.scene_target.empty()) return false;
        } else {
            // Without "target" the call goes to the object that holds this field. In a prefab that
            // is the prefab's own object, which remap later turns into the copy in each instance.
            pb.target = current_;
        }
        const YAML::Node& call = b["call"];
        if (!call || !call.IsScalar()) {
            error(b, "binding without \"call: Type.operation\"");
            return false;
        }
        const std::string& text = call.Scalar();
        // Split at the first dot: "Door.open" gives type "Door" and operation "open".
        size_t dot = text.find('.');
        if (dot == std::string::npos) {
            error(call, "expected \"Type.operation\", found \"" + text + "\"");
            return false;
        }
        std::string tname = text.substr(0, dot), oname = text.substr(dot + 1);
        pb.type = Registry::find(tname);
        if (!pb.type) {
            error(call, "unknown component type \"" + tname + "\"");
            return false;
        }
        // A target still waiting as a scene path is null here; resolve_scene_paths makes the same
        // check when it is found.
        if (pb.target && !has_type(where(call), *pb.target, *pb.type)) return false;
        auto candidates = pb.type->ops_named(oname);
        if (candidates.empty()) {
            std::string list;
            for (const auto& o : pb.type->ops) list += (list.empty() ? "" : ", ") + o.name;
            error(call, "unknown operation \"" + oname + "\" on " + tname +
                            (list.empty() ? "" : " (operations: " + list + ")"));
            return false;
        }
        const YAML::Node& arg = b["arg"];
        // True only when the key is left out. `arg: ~` is a defined node and takes the other
        // branch, where it is turned down.
        if (!arg) {
            pb.op = pb.type->op(oname, ArgKind::None);
            if (!pb.op) {
                error(b, tname + "." + oname + " needs " + arg_kind_name(candidates[0]->arg) +
                             ": add \"arg:\"");
                return false;
            }
        } else {
            // Several operations may share a name and differ in their argument. They are tried in
            // order and the first that accepts the value wins, so a failed try must leave no
            // message behind: the real list is set aside and errors_ serves as scratch space. If
            // none accepts, the messages of the last one tried are shown.
            std::vector<std::string> saved;
            saved.swap(errors_);
            for (const OpInfo* o : candidates) {
                if (o->arg == ArgKind::None) continue;
                errors_.clear();
                if (argument(arg, *o, pb)) {
                    pb.op = o;
                    break;
                }
            }
            std::vector<std::string> arg_errors;
            arg_errors.swap(errors_);
            // Has to come before any further error call, or that message would land in the scratch
            // list and be lost.
            errors_.swap(saved);
            if (!pb.op) {
                bool takes_arg = false;
                for (const OpInfo* o : candidates) takes_arg |= o->arg != ArgKind::None;
                if (!takes_arg) error(arg, tname + "." + oname + " takes no argument");
                else
                    for (auto& e : arg_errors) errors_.push_back(e);
                return false;
            }
        }
        out.bindings.push_back(pb);
        return true;
    }

    // Fills pb.arg_object or pb.scene_arg for an object argument, and pb.arg for the other kinds.
    // For those, read_arg returns the reason as text and an empty text means success.
    bool argument(const YAML::Node& n, const OpInfo& op, PendingBinding& pb) {
        if (!n.IsScalar()) {
            error(n, std::string("expected ") + arg_expected(op.arg) + ", found " + shown(n));
            return false;
        }
        if (op.arg == ArgKind::Object) {
            pb.arg_object = resolve(n, n.Scalar(), &pb.scene_arg);
            return pb.arg_object != nullptr || !pb.scene_arg.empty();
        }
        std::string why = read_arg(n.Scalar(), op, pb.arg);
        if (!why.empty()) error(n, why);
        return why.empty();
    }

    // ---- what components need beside them ------------------------------------------------

    // Once every reference of the scene, prefab instances included, points where it will.
    void check_needs(const ObjectDesc& o) {
        // Reads the finished component lists and resolved pointers, so run calls it only when
        // nothing went wrong before; gaps left by earlier mistakes would cause false complaints.
        for (const auto& c : o.components) {
            for (const std::type_info* t : c.type->needs)
                if (!component_on(o, *t)) {
                    const std::string need = component_name(*t);
                    // Picks the article by the first letter, in capitals only: "an Emitter", "a
                    // Light".
                    const char* article = std::string_view("AEIOU").find(need[0]) != std::string_view::npos ? "an " : "a ";
                    errors_.push_back(c.where + c.type->name + " needs " + article + need + " component on object \"" +
                                      o.name + "\" as well");
                }
            // A field that was left out of the file has no entry in `fields`, so its target is not
            // asked about.
            for (const auto& [f, p] : c.fields)
                if (!f->target_needs.empty()) check_target_needs(*c.type, *f, p);
        }
        for (const auto& ch : o.children) check_needs(*ch);
    }

    // A list holds its references in its elements and has no object of its own: the elements are
    // checked first, and the list then ends at the null test. A reference left as `~` ends there
    // too, so none is accepted.
    void check_target_needs(const TypeInfo& owner, const FieldInfo& f, const Pending& p) {
        for (const Pending& e : p.list) check_target_needs(owner, f, e);
        if (!p.object) return;
        for (const std::type_info* t : f.target_needs)
            if (!component_on(*p.object, *t))
                errors_.push_back(p.where + owner.name + "." + f.name + " points at \"" + p.written +
                                  "\", which has no " + component_name(*t) + " component (" + owner.name +
                                  " needs one there)");
    }

    static bool component_on(const ObjectDesc& o, const std::type_info& t) {
        for (const auto& c : o.components)
            if (c.type->is_a(t)) return true;
        return false;
    }

    // The second stage: turns the raw nodes of this object and its children into values. For an
    // instance, `fields` already holds the prefab's checked values and `raw` only the overrides.
    void check_fields(ObjectDesc& o) {
        // Read by binding for a missing "target". Each call for a child moves it on, so the
        // children must come after this object's own components.
        current_ = &o;
        for (auto& c : o.components) {
            for (auto& [f, node] : c.raw) {
                Pending p;
                if (!value(node, f->type, f->type.list, p)) continue;
                // An override replaces the prefab's value.
                auto same = std::find_if(c.fields.begin(), c.fields.end(),
                                         [f = f](auto& e) { return e.first == f; });
                if (same != c.fields.end()) same->second = std::move(p);
                else
                    c.fields.emplace_back(f, std::move(p));
            }
            // An instance copies its prefab's components, `raw` included. Nodes left here would be
            // checked a second time by the outer file's reader, with their paths walked from the
            // wrong top.
            c.raw.clear();
        }
        for (auto& ch : o.children) check_fields(*ch);
    }

    // The pieces of a large world's list, each on a thread of its own when they name no
    // prefab (its cache is shared); objects and messages kept in the list's order.
    void read_pieces(const std::vector<YAML::Node>& pieces, bool alone) {
        // One after another on this reader, straight into the scene's roots; order and messages
        // come out right by themselves.
        if (!alone) {
            for (const YAML::Node& piece : pieces) read_objects(piece, nullptr, desc_->roots);
            return;
        }
        std::vector<std::vector<std::unique_ptr<ObjectDesc>>> objects(pieces.size());
        std::vector<std::vector<std::string>> errors(pieces.size());
        // What a piece throws (no memory left) is thrown again here once all are joined.
        std::vector<std::exception_ptr> thrown(pieces.size());
        // Each index writes only to its own slot of `objects`, `errors` and `thrown`, so the
        // threads need no lock among them. The exception is caught here because one that left a
        // thread's function would end the program.
        auto read = [&](size_t i) {
            try {
                // This reader's desc_ stays null, which is enough for read_objects. References are
                // resolved later by the main reader, over all pieces together.
                Reader r(display_, errors[i], load_, prefab_);
                r.read_objects(pieces[i], nullptr, objects[i]);
            } catch (...) {
                thrown[i] = std::current_exception();
            }
        };
        std::vector<std::thread> threads;
        try {
            for (size_t i = 1; i < pieces.size(); ++i) threads.emplace_back(read, i);
        } catch (const std::system_error&) {
        }
        // When a thread cannot be started, the rest is read here. With 8 pieces and a failure at i
        // = 4, three threads hold pieces 1 to 3, this loop reads 4 to 7, and piece 0 follows as it
        // always does on the calling thread.
        for (size_t i = threads.size() + 1; i < pieces.size(); ++i) read(i);  // no thread to be had
        read(0);
        // All threads must be joined before anything is thrown, since they write to the local
        // vectors and destroying a running std::thread ends the program.
        for (auto& t : threads) t.join();
        for (const std::exception_ptr& e : thrown)
            if (e) std::rethrow_exception(e);
        for (size_t i = 0; i < pieces.size(); ++i) {
            for (auto& o : objects[i]) desc_->roots.push_back(std::move(o));
            errors_.insert(errors_.end(), errors[i].begin(), errors[i].end());
        }
    }

    // `pieces`, when any, hold the objects in place of the empty "objects" key; `pieces_alone`
    // when they may be read at the same time.
    std::shared_ptr<SceneDesc> run(const YAML::Node& root, const std::vector<YAML::Node>& pieces,
                                   bool pieces_alone = false) {
        desc_ = std::make_shared<SceneDesc>();
        desc_->display = display_;
        if (!root.IsMap()) {
            error(root, prefab_ ? "a prefab file is a mapping with \"objects:\" holding one object"
                                : "a scene file is a mapping with \"objects:\"");
            return nullptr;
        }
        std::set<std::string> seen;
        for (auto it = root.begin(); it != root.end(); ++it) {
            std::string key = it->first.Scalar();
            if (!seen.insert(key).second) {
                error(it->first, "duplicate key \"" + key + "\" at the top of the " +
                                     (prefab_ ? "prefab" : "scene"));
                continue;
            }
            if (key == "objects") {
                // With pieces, the node under "objects" is empty and the content comes from
                // `pieces` instead.
                if (pieces.empty()) read_objects(it->second, nullptr, desc_->roots);
                else read_pieces(pieces, pieces_alone);
                if (prefab_ && it->second.IsSequence() && it->second.size() != 1)
                    error(it->second, "a prefab holds exactly one object at the top, found " +
                                          std::to_string(it->second.size()));
                continue;
            }
            if (prefab_) {
                error(it->first, "unknown key \"" + key +
                                     "\" at the top of a prefab (a prefab holds only \"objects:\")");
                continue;
            }
            const SceneFile::SectionHandler* handler = nullptr;
            // No break: if two handlers share a key, the one added last is used. The pointer goes
            // into desc_->sections and must stay good as long as the description is kept.
            for (const auto& h : section_handlers())
                if (h.key == key) handler = &h;
            if (!handler) {
                std::string list = "objects";
                for (const auto& h : section_handlers()) list += ", " + h.key;
                error(it->first, "unknown key \"" + key + "\" at the top of the scene (expected one of: " +
                                     list + ")");
                continue;
            }
            auto where = [this](const YAML::Node& n) { return this->where(n); };
            // Only a section that passed its check is kept, with its node, for build to apply. A
            // failed one has added its own errors.
            if (handler->check(it->second, where, errors_)) desc_->sections.emplace_back(handler, it->second);
        }
        if (prefab_ && !root["objects"])
            error(root, "a prefab file needs \"objects:\" holding one object");
        // References are resolved only once every object is known; paths into the scene
        // from prefabs once the scene is whole.
        for (auto& r : desc_->roots) check_fields(*r);
        if (!prefab_)
            for (auto& r : desc_->roots) resolve_scene_paths(*r);
        // Runs after the scene paths are resolved, because a reference out of a prefab has no
        // object to check until then. A prefab skips both steps; its objects are checked as part
        // of each scene that holds a copy.
        if (!prefab_ && ok())
            for (auto& r : desc_->roots) check_needs(*r);
        // All or nothing: one error anywhere drops the whole description, so a builder never meets
        // a half-checked one.
        if (!ok()) return nullptr;
        return desc_;
    }

    // Finishes what resolve put off. Only prefab readers store scene paths, so those found here
    // came in with instances, at whatever depth. Each is walked from the scene's roots, and its
    // message starts with the instances it came through.
    void resolve_scene_paths(ObjectDesc& o) {
        std::function<void(Pending&)> walk = [&](Pending& p) {
            if (!p.scene_path.empty()) {
                const std::string& path = p.scene_path.path;
                p.object = resolve(p.scene_path.where, path, desc_->roots, " at the top of the scene", 1);
                // The component test that reference had to skip; it also fills p.component for the
                // builder.
                if (p.object && p.want) carries(p.scene_path.where, path, p);
                // `path` refers into scene_path, so clearing has to wait until its last use.
                p.scene_path = {};
            }
            for (auto& e : p.list) walk(e);
            for (auto& b : p.bindings) {
                if (!b.scene_target.empty()) {
                    b.target = resolve(b.scene_target.where, b.scene_target.path, desc_->roots,
                                       " at the top of the scene", 1);
                    // The type check that binding had to leave out while the target was unknown.
                    if (b.target) has_type(b.scene_target.where, *b.target, *b.type);
                    b.scene_target = {};
                }
                if (!b.scene_arg.empty()) {
                    b.arg_object = resolve(b.scene_arg.where, b.scene_arg.path, desc_->roots,
                                           " at the top of the scene", 1);
                    b.scene_arg = {};
                }
            }
        };
        for (auto& c : o.components)
            for (auto& f : c.fields) walk(f.second);
        for (auto& ch : o.children) resolve_scene_paths(*ch);
    }

private:
    std::string display_;
    std::vector<std::string>& errors_;
    Load& load_;
    bool prefab_;
    // Set by run, and null before it. Paths are walked from its roots, so resolving a reference
    // needs run to have read the objects.
    std::shared_ptr<SceneDesc> desc_;
    const ObjectDesc* current_ = nullptr;
};

}  // namespace

// Used for the scene itself and, through Load::prefab, for each prefab it reaches; `load` carries
// the shared cache and the cycle check from one to the next. Text that is not valid YAML gives a
// single error and no Reader is made.
std::shared_ptr<SceneDesc> parse_text(const std::string& text, const std::string& display,
                                      std::vector<std::string>& errors, Load& load, bool prefab) {
    // A large world's list of objects is read on several threads.
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    // hardware_concurrency may return 0, which counts as 1, and more than 8 is cut to 8. On 12
    // hardware threads a 300 KB scene asks for 8 pieces and a 100 KB one for 1; a prefab always
    // asks for 1.
    const int pieces = !prefab && text.size() >= kReadInPiecesFrom ? int(threads) : 1;
    std::string error;
    std::vector<YAML::Node> list;  // the objects, when read in pieces
    std::optional<YAML::Node> root = parse_yaml_text(text, display, error, "objects", pieces, list);
    if (!root) {
        errors.push_back(error);
        return nullptr;
    }
    Reader r(display, errors, load, prefab);
    // A plain search for the word, so even an object named "prefab_shelf" makes the pieces run one
    // after another. That costs only time, whereas a missed instance would have several threads
    // change `load` at once.
    return r.run(*root, list, text.find("prefab") == std::string::npos);
}

}  // namespace scene_read

namespace SceneFile {

// `load` lives for this one call, so a prefab file is read again by the next parse. The scene can
// outlive it because its instances are copies that point at themselves and not into load.prefabs.
std::shared_ptr<SceneDesc> parse(const std::string& text, const std::string& display,
                                 std::vector<std::string>& errors, FileTexts* prefabs_read) {
    scene_read::Load load;
    auto desc = scene_read::parse_text(text, display, errors, load, false);
    // Handed over even when the scene has mistakes, so a caller must look at the result before it
    // keeps the list.
    if (prefabs_read) *prefabs_read = std::move(load.files);
    return desc;
}

// Reads the file anew at each call and keeps nothing. A file that cannot be read gives one error
// and nullptr, the same outcome as a scene with mistakes.
std::shared_ptr<SceneDesc> read(const std::string& file, const std::string& display,
                                std::vector<std::string>& errors) {
    std::string text, error;
    if (!read_input_file(file, kMaxTextFileBytes, text, error)) {
        errors.push_back(display + ": cannot read " + error);
        return nullptr;
    }
    return parse(text, display, errors);
}

// Refers into `desc`, so it is good only as long as the description lives.
const std::string& name_of(const SceneDesc& desc) { return desc.display; }

// Does not look for a handler that already has this key.
void add_section_handler(SectionHandler handler) { scene_read::section_handlers().push_back(std::move(handler)); }

}  // namespace SceneFile
}  // namespace fd
