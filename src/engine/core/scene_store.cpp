// The on-disk form of a checked scene: a small binary format of our own, every length and
// count checked on the way in, sealed by a checksum, keyed by the hashes of its inputs.
//
//   "FDSCENE\0"  u32 format  str version  u64 build  str scene-file
//   u32 inputs { str file  u64 hash-low  u64 hash-high }   (XXH3-128 of each file's text)
//   u64 body-size  body  16 bytes XXH3-128 of everything before
//
// Numbers are little-endian, `str` is a u32 length and the bytes; `build` hashes the program's
// build id with its component types and scene sections. The body holds the objects
// depth first; a reference is an object's place in that order plus one (0: none), types,
// fields and operations are named, assets are paths loaded again on the way in.
#include "engine/core/scene_store.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <xxhash.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/assets.h"
#include "engine/core/engine_state.h"
#include "engine/core/input_file.h"
#include "engine/core/registry.h"
#include "engine/core/scene_desc.h"
#include "engine/core/version.h"
#include "engine/core/yaml_read.h"

namespace fd::SceneStore {
namespace {

// The closing NUL is part of the mark: encode() appends all eight bytes and open() compares with
// an explicit length, since a plain C string comparison would stop before it.
constexpr char kMagic[8] = {'F', 'D', 'S', 'C', 'E', 'N', 'E', '\0'};
// Raised whenever the body's layout or the meaning of a field in it changes.
constexpr uint32_t kFormat = 1;
// Must match what seal() appends: two 64-bit halves of the hash, 2 * 8 bytes. open() and reseal()
// cut this many bytes off the end.
constexpr size_t kSealBytes = 16;
// Deeper than any scene's YAML may nest (yaml_read refuses deep nesting).
constexpr int kMaxDepth = 64;

// The GNU build id of the running program: another build of the game, even of the same
// version, may read and check scenes otherwise. Empty when the linker wrote none.
std::string program_build_id() {
    // Holds the raw bytes of the id, not hex digits, so it may contain NULs and is good for
    // hashing rather than for printing.
    std::string id;
    // dl_iterate_phdr calls back once per loaded object, the main program first, and stops as soon
    // as the callback returns something other than zero. The captureless lambda gets its result
    // out through the void pointer, which is the address of id.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            std::string& found = *static_cast<std::string*>(out);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                // p_vaddr is the address the program was linked for; adding dlpi_addr, the offset
                // it was loaded at, gives the place in memory, also for a position-independent
                // executable.
                const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                size_t left = ph.p_memsz;
                // Notes lie one after another: a header, the name, the descriptor, the last two
                // padded to four bytes. A note with a 4-byte name and a 20-byte id takes 12 + 4 +
                // 20 = 36 bytes, and the next header follows there.
                while (left >= sizeof(ElfW(Nhdr))) {
                    ElfW(Nhdr) n;
                    std::memcpy(&n, p, sizeof n);
                    const size_t name = (size_t(n.n_namesz) + 3) & ~size_t(3);
                    const size_t desc = (size_t(n.n_descsz) + 3) & ~size_t(3);
                    // Name and descriptor are each held against what is left before they are added
                    // up, so a broken size ends the walk instead of leading the copy below past
                    // the segment.
                    if (name > left || desc > left || sizeof n + name + desc > left) break;
                    // The name's size counts its NUL, hence 4 for "GNU", and the comparison covers
                    // that NUL too. The type number alone is not enough, because note types are
                    // numbered separately for each name.
                    if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 &&
                        std::memcmp(p + sizeof n, "GNU", 4) == 0)
                        found.assign(p + sizeof n + name, n.n_descsz);
                    p += sizeof n + name + desc;
                    left -= sizeof n + name + desc;
                }
            }
            return 1;  // the first object is the program itself
        },
        &id);
    return id;
}

// The lock guards folder, which set_folder() may change at any time. build is const and filled in
// when the state is constructed, so build_signature() reads it without the lock.
struct State {
    std::mutex lock;
    std::string folder;
    const std::string build = program_build_id();
};
// The accessor the rest of the code goes through to reach the folder and the build id; take
// State::lock around any use of folder.
State& state() {
    return Engine::held<State>(Layer::Core);
}
// Calls state() while the program's static objects are being initialised, so the first call does
// not have to wait for a scene to be opened or written.
[[maybe_unused]] const State& made_at_start = state();

XXH128_hash_t hash_of(std::string_view s) {
    return XXH3_128bits(s.data(), s.size());
}

// This build (its id), its registry and its sections: a store of another build could name
// fields that mean something else now, or hold what its reader checked otherwise.
uint64_t build_signature() {
    // Everything the body's names and numbers depend on is strung together here and hashed as one
    // text. Whatever newly affects how a body is read should be added to it, or kFormat raised, so
    // that older stores are turned away as Foreign.
    std::string sig = state().build;
    // The NUL after each piece keeps neighbours apart: "ab" then "c" gives other bytes than "a"
    // then "bc", which would otherwise hash alike.
    auto add = [&sig](std::string_view s) {
        sig.append(s);
        sig.push_back('\0');
    };
    // Null type pointers, such as the ref_type of a field that refers to nothing, become an empty
    // piece, so the number of pieces stays the same and later ones do not shift.
    auto type_name = [](const std::type_info* t) { return t ? t->name() : ""; };
    std::vector<const TypeInfo*> types = Registry::all();
    // Sorted by name, so the signature does not depend on the order in which the types were
    // registered.
    std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (const TypeInfo* t : types) {
        add(t->name);
        add(type_name(t->cpp_type));
        for (const FieldInfo& f : t->fields) {
            add(f.name);
            // A list and a single value of the same kind are laid out differently in the body, so
            // the "L" must change the signature: kind 3 gives "3" alone and "3L" as a list.
            add(std::to_string(int(f.type.kind)) + (f.type.list ? "L" : ""));
            add(type_name(f.type.ref_type));
            for (const EnumName& e : f.type.enum_names)
                add(std::string(e.name) + "=" + std::to_string(e.value));
            for (const std::type_info* n : f.target_needs) add(type_name(n));
        }
        // The operations stay in their own order and are not sorted: a binding is stored as a
        // position in this list, so swapping two operations has to change the signature.
        for (const OpInfo& o : t->ops) {
            add(o.name);
            add(std::to_string(int(o.arg)));
            add(type_name(o.asset_type));
        }
        for (const std::type_info* b : t->bases) add(type_name(b));
        for (const std::type_info* n : t->needs) add(type_name(n));
        // Marks where one type ends, so that a need of this type cannot be taken for the start of
        // the next.
        add("|");
    }
    // Sections are stored under their keys and given back to the handler of that key. Only the key
    // goes in here; a change in what a handler accepts is noticed through the build id, and by the
    // handler's check when the section is read.
    for (const auto& h : scene_read::section_handlers()) add(h.key);
    return XXH3_64bits(sig.data(), sig.size());
}

// ---- writing ---------------------------------------------------------------------------

class Out {
  public:
    // Collects the bytes in memory. A failure does not stop the writing: ok turns false and stays
    // so, placeholders keep the callers simple, and encode() looks at ok once at the end and drops
    // the whole body.
    std::string bytes;
    bool ok = true;  // false once something cannot be written

    void u8(uint8_t v) { bytes.push_back(char(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float f) {
        uint32_t u = 0;
        // Copies the bit pattern, so a float comes back exactly as it was, including negative
        // zero, with no rounding through text.
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void str(std::string_view s) {
        u32(uint32_t(s.size()));
        bytes.append(s);
    }
    void count(size_t n) { u32(uint32_t(n)); }
};

// Turns a checked scene into the body, in the exact order in which Decoder reads it; a change on
// one side needs the same change on the other and a new kFormat. It works in two passes, first
// numbering the objects and then writing them.
class Encoder {
  public:
    explicit Encoder(Out& out) : out_(out) {}

    void scene(const SceneDesc& d) {
        // All objects get their numbers before any is written, because a field of the first object
        // may refer to one that comes much later.
        for (const auto& r : d.roots) number(*r);
        out_.str(d.display);
        out_.count(d.roots.size());
        for (const auto& r : d.roots) object(*r);
        out_.count(d.sections.size());
        // A section is kept as YAML text made anew from its node. Decoder::sections() parses that
        // text and runs the handler's check on it, so nothing about the section's own types is
        // known here.
        for (const auto& [h, node] : d.sections) {
            YAML::Emitter e;
            e << node;
            if (!e.good()) out_.ok = false;
            out_.str(h->key);
            out_.str(e.c_str());
        }
    }

  private:
    void number(const ObjectDesc& o) {
        // The right side is evaluated before the left in C++17, so size() is read before the new
        // entry goes in: the first object gets 0 + 1 = 1, and 0 stays free for "none". Parents are
        // numbered before their children, the order in which Decoder fills all_.
        index_[&o] = uint32_t(index_.size() + 1);
        for (const auto& c : o.children) number(*c);
    }
    uint32_t ref(const ObjectDesc* o) {
        if (!o) return 0;
        auto it = index_.find(o);
        if (it == index_.end()) out_.ok = false;  // points outside the scene: not ours to keep
        return it == index_.end() ? 0 : it->second;
    }

    // Writes the object, then its components, then its children inside it. If the fixed part gains
    // or loses a field, kObjectBytes must follow, since the reader uses it to judge counts.
    void object(const ObjectDesc& o) {
        out_.str(o.name);
        out_.str(o.tag);
        out_.u8(o.active);
        for (const Vec3& v : {o.position, o.rotation, o.scale}) {
            out_.f32(v.x);
            out_.f32(v.y);
            out_.f32(v.z);
        }
        out_.count(o.components.size());
        for (const auto& c : o.components) component(c);
        out_.count(o.children.size());
        for (const auto& ch : o.children) object(*ch);
    }

    void component(const ComponentDesc& c) {
        if (!c.raw.empty()) out_.ok = false;  // unchecked YAML: only a fresh read has it
        out_.str(c.type->name);
        out_.str(c.where);
        out_.u8(c.enabled);
        out_.count(c.fields.size());
        // A field goes out under its name and without its kind; the reader finds the kind by
        // looking the name up on the component's type, which is why the signature covers names and
        // kinds.
        for (const auto& [f, p] : c.fields) {
            out_.str(f->name);
            if (f->type.list) {
                if (!p.is_list) out_.ok = false;
                out_.count(p.list.size());
                for (const Pending& e : p.list) element(f->type, e);
            } else {
                element(f->type, p);
            }
        }
    }

    template <class T>
    const T& plain(const Pending& p) {
        // Static because a reference to it is returned. On a value of the wrong kind the caller
        // writes this default, and ok being false keeps those bytes from being used.
        static const T none{};
        const T* v = std::get_if<T>(&p.plain.v);
        if (!v) out_.ok = false;
        return v ? *v : none;
    }

    void element(const FieldType& type, const Pending& p) {
        switch (type.kind) {
            case FieldKind::Bool:
                out_.u8(plain<bool>(p));
                return;
            case FieldKind::Int:
            // An enum is stored as its number, not its name. The signature holds every name with
            // its value, so a renumbered enum makes older stores Foreign.
            case FieldKind::Enum:
                out_.i32(plain<int32_t>(p));
                return;
            case FieldKind::Float:
                out_.f32(plain<float>(p));
                return;
            case FieldKind::String:
                out_.str(plain<std::string>(p));
                return;
            case FieldKind::Vec2: {
                const Vec2& v = plain<Vec2>(p);
                out_.f32(v.x);
                out_.f32(v.y);
                return;
            }
            case FieldKind::Vec3: {
                const Vec3& v = plain<Vec3>(p);
                out_.f32(v.x);
                out_.f32(v.y);
                out_.f32(v.z);
                return;
            }
            case FieldKind::Color: {
                const Color& c = plain<Color>(p);
                for (float f : {c.r, c.g, c.b, c.a}) out_.f32(f);
                return;
            }
            case FieldKind::Object:
            case FieldKind::ComponentRef: {
                // Only a reference resolved to an object of this scene can be kept as a number;
                // one that still carries a scene_path has no place in the object order.
                if (!p.is_ref || !p.scene_path.empty()) out_.ok = false;
                const uint32_t at = ref(p.object);
                out_.u32(at);
                out_.str(p.where);
                out_.str(p.written);
                // The component's type follows only when there is an object: a null reference ends
                // after its two texts. Decoder::element() tests the same condition, and both must
                // agree or everything after this field is read out of step.
                if (type.kind == FieldKind::ComponentRef && at) {
                    if (!p.component) out_.ok = false;
                    out_.str(p.component ? p.component->name : "");
                }
                return;
            }
            case FieldKind::Asset: {
                const auto& a = plain<std::shared_ptr<Asset>>(p);
                // The flag tells an empty asset field from a set one. The field must hold the
                // asset alternative even when it is null, or plain() marks the scene as not
                // storable.
                out_.u8(a != nullptr);
                if (a) out_.str(a->path());
                return;
            }
            case FieldKind::Event:
                if (!p.is_event) out_.ok = false;
                out_.count(p.bindings.size());
                for (const PendingBinding& b : p.bindings) binding(b);
                return;
        }
        // Each case above returns, so this is reached only by a kind the switch does not know;
        // such a scene is not stored at all.
        out_.ok = false;
    }

    // Returning early leaves the event's count larger than the bindings written, which does no
    // harm because ok is false by then and encode() discards the body.
    void binding(const PendingBinding& b) {
        if (!b.type || !b.op || !b.scene_target.empty() || !b.scene_arg.empty()) {
            out_.ok = false;
            return;
        }
        out_.u32(ref(b.target));
        out_.str(b.type->name);
        // The operation's position in its type's list, so b.op must point into b.type->ops: the
        // third operation is written as 2. The reader checks it against the list's size before
        // using it.
        out_.u32(uint32_t(b.op - b.type->ops.data()));
        // None, Object and Asset are settled inside their cases and return. The four plain kinds
        // break out to the common test at the end, having written a default if the argument held
        // something else.
        switch (b.op->arg) {
            case ArgKind::None:
                return;
            case ArgKind::Bool:
                out_.u8(std::holds_alternative<bool>(b.arg) && std::get<bool>(b.arg));
                break;
            case ArgKind::Int:
                out_.i32(std::holds_alternative<int32_t>(b.arg) ? std::get<int32_t>(b.arg) : 0);
                break;
            case ArgKind::Float:
                out_.f32(std::holds_alternative<float>(b.arg) ? std::get<float>(b.arg) : 0);
                break;
            case ArgKind::String:
                out_.str(std::holds_alternative<std::string>(b.arg) ? std::get<std::string>(b.arg)
                                                                    : "");
                break;
            case ArgKind::Object:
                out_.u32(ref(b.arg_object));
                return;
            case ArgKind::Asset: {
                const auto* a = std::get_if<std::shared_ptr<Asset>>(&b.arg);
                // There is no presence flag here, unlike an asset field: a binding's asset
                // argument must be set, and a null one makes the scene not storable.
                out_.str(a && *a ? (*a)->path() : "");
                if (!a || !*a) out_.ok = false;
                return;
            }
        }
        // The argument was read into the kind its operation takes; anything else is not ours.
        const bool right =
            (b.op->arg == ArgKind::Bool && std::holds_alternative<bool>(b.arg)) ||
            (b.op->arg == ArgKind::Int && std::holds_alternative<int32_t>(b.arg)) ||
            (b.op->arg == ArgKind::Float && std::holds_alternative<float>(b.arg)) ||
            (b.op->arg == ArgKind::String && std::holds_alternative<std::string>(b.arg));
        if (!right) out_.ok = false;
    }

    Out& out_;
    std::map<const ObjectDesc*, uint32_t> index_;
};

// ---- reading ---------------------------------------------------------------------------

class In {
  public:
    explicit In(std::string_view b) : b_(b) {}
    std::string why;

    size_t left() const { return b_.size() - at_; }
    size_t at() const { return at_; }
    bool fail(const std::string& what) {
        // Keeps the first reason, the one nearest the cause. The position counts from the start of
        // the view given to this reader, so inside the body byte 0 is the body's first byte, not
        // the file's.
        if (why.empty()) why = what + " (at byte " + std::to_string(at_) + ")";
        return false;
    }
    bool need(size_t n, const char* what) {
        return n <= left() || fail(std::string("cut short in ") + what);
    }

    bool u8(uint8_t& v, const char* what) {
        if (!need(1, what)) return false;
        v = uint8_t(b_[at_++]);
        return true;
    }
    bool flag(bool& v, const char* what) {
        uint8_t u = 0;
        if (!u8(u, what)) return false;
        // Any other byte is refused rather than taken as true, so a reader that has got out of
        // step is noticed early.
        if (u > 1) return fail(std::string(what) + " is neither 0 nor 1");
        v = u == 1;
        return true;
    }
    bool u32(uint32_t& v, const char* what) {
        if (!need(4, what)) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b_[at_++])) << (8 * i);
        return true;
    }
    bool u64(uint64_t& v, const char* what) {
        if (!need(8, what)) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(b_[at_++])) << (8 * i);
        return true;
    }
    bool i32(int32_t& v, const char* what) {
        uint32_t u = 0;
        if (!u32(u, what)) return false;
        v = int32_t(u);
        return true;
    }
    // Finite only, as the scene reader accepts.
    bool f32(float& v, const char* what) {
        uint32_t u = 0;
        if (!u32(u, what)) return false;
        std::memcpy(&v, &u, 4);
        return std::isfinite(v) || fail(std::string(what) + " is not a finite number");
    }
    bool str(std::string& s, const char* what) {
        uint32_t n = 0;
        if (!u32(n, what)) return false;
        // Compared with what is left rather than by adding to the position, so a huge length
        // cannot wrap around. This also comes before the copy, so no memory is asked for on the
        // word of a bad length.
        if (n > left()) return fail(std::string("the length of ") + what + " runs past the end");
        s.assign(b_.substr(at_, n));
        at_ += n;
        return true;
    }
    // A count of records of at least `each` bytes: more than the bytes left can hold is
    // refused before anything is reserved for them.
    bool count(uint32_t& n, size_t each, const char* what) {
        if (!u32(n, what)) return false;
        // Multiplied in 64 bits, where a 32-bit count times these small sizes cannot overflow.
        // With 100 bytes left and objects of at least 53 bytes, a count of 1 passes and 2 is
        // refused, as 106 is more than 100.
        if (uint64_t(n) * each > left())
            return fail(std::string("the count of ") + what + " (" + std::to_string(n) +
                        ") is more than the rest holds");
        return true;
    }

  private:
    std::string_view b_;
    size_t at_ = 0;
};

// The least each record takes, for the counts above.
constexpr size_t kObjectBytes = 4 + 4 + 1 + 36 + 4 + 4;
// Two text lengths, the enabled flag and the count of fields, with both texts empty. These sizes
// must never exceed what a real record can take, or good stores would be refused.
constexpr size_t kComponentBytes = 4 + 4 + 1 + 4;
// The length of the name and one byte of value: the shortest values are a bool and the presence
// flag of an empty asset field.
constexpr size_t kFieldBytes = 4 + 1;
// Target, length of the type's name and operation; an operation without an argument adds nothing.
constexpr size_t kBindingBytes = 4 + 4 + 4;
constexpr size_t kSectionBytes = 4 + 4;
constexpr size_t kInputBytes = 4 + 16;

// Appends the low half first and then the high, each little-endian, as open() reads them back.
// Must be the last thing done to the bytes, since it covers all that is there.
void seal(std::string& bytes) {
    const XXH128_hash_t h = hash_of(bytes);
    for (uint64_t part : {h.low64, h.high64})
        for (int i = 0; i < 8; ++i) bytes.push_back(char(uint8_t(part >> (8 * i))));
}

// Rebuilds the scene from a body in two steps. Reading builds the objects and notes each reference
// by number in refs_ and bindings_; links() then turns numbers into pointers, once every object
// exists, and checks what they point at. One Decoder reads one body.
class Decoder {
    // A reference waiting for its object. pending points into a component's fields or into a
    // field's list, so those vectors must not grow past what was reserved for them until links()
    // has run.
    struct RefLink {
        Pending* pending;
        uint32_t object;
        std::string component;
    };
    // The same for a binding, whose target and object argument are both numbers until links()
    // runs. arg_object stays 0 for operations that take no object.
    struct BindingLink {
        PendingBinding* binding;
        uint32_t target, arg_object;
    };

  public:
    explicit Decoder(std::string_view body) : in_(body) {}

    std::shared_ptr<SceneDesc> scene(std::string& why, bool& asset_missing) {
        auto d = std::make_shared<SceneDesc>();
        // The chain stops at the first step that fails, whose reason is in in_.why. links() has to
        // come last: it needs all objects and must not run on half-read ones. Leftover bytes are
        // an error, as a sign that writer and reader disagree.
        bool good = in_.str(d->display, "the scene's name") && objects(d->roots, nullptr, 0) &&
                    sections(*d) && (in_.left() == 0 || in_.fail("bytes after the scene")) &&
                    links();
        asset_missing = asset_missing_;
        why = in_.why;
        return good ? d : nullptr;
    }

  private:
    bool objects(std::vector<std::unique_ptr<ObjectDesc>>& out, const ObjectDesc* parent,
                 int depth) {
        // Limits the recursion, and with it the stack used. Roots are read at depth 0; since each
        // object calls this for its children, even when it has none, an object at depth 63 is
        // still accepted and one at depth 64 is refused.
        if (depth > kMaxDepth)
            return in_.fail("objects nested deeper than " + std::to_string(kMaxDepth));
        uint32_t n = 0;
        if (!in_.count(n, kObjectBytes, "objects")) return false;
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto o = std::make_unique<ObjectDesc>();
            o->parent = parent;
            // Entered before its children are read, which gives the same order as
            // Encoder::number(). The pointers here do not own; the unique_ptr in the scene does,
            // and moving that into out leaves the object where it is.
            all_.push_back(o.get());
            ObjectDesc& r = *o;
            out.push_back(std::move(o));
            if (!in_.str(r.name, "an object's name") || !in_.str(r.tag, "an object's tag") ||
                !in_.flag(r.active, "an object's active flag"))
                return false;
            for (Vec3* v : {&r.position, &r.rotation, &r.scale})
                if (!in_.f32(v->x, "a transform") || !in_.f32(v->y, "a transform") ||
                    !in_.f32(v->z, "a transform"))
                    return false;
            uint32_t nc = 0;
            if (!in_.count(nc, kComponentBytes, "components")) return false;
            r.components.reserve(nc);  // exact: what follows points into it
            for (uint32_t c = 0; c < nc; ++c) {
                r.components.emplace_back();
                if (!component(r.components.back())) return false;
            }
            if (!objects(r.children, &r, depth + 1)) return false;
        }
        return true;
    }

    bool component(ComponentDesc& c) {
        std::string name;
        if (!in_.str(name, "a component's type")) return false;
        // Only the name was stored, so the type is looked up again; c.type then points at the
        // registry's own entry, which carries() relies on when it compares addresses.
        c.type = Registry::find(name);
        if (!c.type) return in_.fail("unknown component type \"" + name + "\"");
        uint32_t nf = 0;
        if (!in_.str(c.where, "a component's place") ||
            !in_.flag(c.enabled, "a component's enabled flag") ||
            !in_.count(nf, kFieldBytes, "fields"))
            return false;
        // Reserved in full because refs_ and bindings_ keep pointers to and into these values; a
        // reallocation midway would leave them dangling.
        c.fields.reserve(nf);
        for (uint32_t i = 0; i < nf; ++i) {
            if (!in_.str(name, "a field's name")) return false;
            const FieldInfo* f = c.type->field(name);
            if (!f) return in_.fail("no field \"" + name + "\" on " + c.type->name);
            // The entry is put in place first and filled there, so that the address noted by
            // element() is the final one.
            c.fields.emplace_back(f, Pending{});
            Pending& p = c.fields.back().second;
            if (!f->type.list) {
                if (!element(f->type, p)) return false;
                continue;
            }
            p.is_list = true;
            uint32_t n = 0;
            // One byte is the least an entry can take, a bool or an empty asset. That is enough to
            // keep a bad count from reserving more entries than the store has bytes.
            if (!in_.count(n, 1, "a list's entries")) return false;
            p.list.reserve(n);
            for (uint32_t e = 0; e < n; ++e) {
                p.list.emplace_back();
                if (!element(f->type, p.list.back())) return false;
            }
        }
        return true;
    }

    bool floats(float* v, int n) {
        for (int i = 0; i < n; ++i)
            if (!in_.f32(v[i], "a field's number")) return false;
        return true;
    }

    // Loads the asset anew from its path, as the kind the field or operation asks for. A failure
    // here says that the world around the store has changed rather than the store itself, so it is
    // told apart through asset_missing_ and open() answers Stale instead of Damaged.
    bool asset(const std::type_info* kind, const std::string& path, std::shared_ptr<Asset>& out) {
        if (!kind) return in_.fail("an asset of no kind");
        std::string why;
        out = Assets::load(*kind, path, why);
        if (out) return true;
        // A fresh read says what is wrong with it, where.
        asset_missing_ = true;
        return in_.fail(why);
    }

    // The counterpart of Encoder::element(), which must read exactly what that wrote for each
    // kind. Plain values are finished here; references are only noted for links().
    bool element(const FieldType& type, Pending& p) {
        switch (type.kind) {
            case FieldKind::Bool: {
                bool b = false;
                if (!in_.flag(b, "a field's truth value")) return false;
                p.plain.v = b;
                return true;
            }
            case FieldKind::Int:
            case FieldKind::Enum: {
                int32_t i = 0;
                if (!in_.i32(i, "a field's integer")) return false;
                p.plain.v = i;
                return true;
            }
            case FieldKind::Float: {
                float f = 0;
                if (!floats(&f, 1)) return false;
                p.plain.v = f;
                return true;
            }
            case FieldKind::String: {
                std::string s;
                if (!in_.str(s, "a field's text")) return false;
                p.plain.v = std::move(s);
                return true;
            }
            case FieldKind::Vec2: {
                float v[2];
                if (!floats(v, 2)) return false;
                p.plain.v = Vec2{v[0], v[1]};
                return true;
            }
            case FieldKind::Vec3: {
                float v[3];
                if (!floats(v, 3)) return false;
                p.plain.v = Vec3{v[0], v[1], v[2]};
                return true;
            }
            case FieldKind::Color: {
                float v[4];
                if (!floats(v, 4)) return false;
                p.plain.v = Color{v[0], v[1], v[2], v[3]};
                return true;
            }
            case FieldKind::Object:
            case FieldKind::ComponentRef: {
                p.is_ref = true;
                if (type.kind == FieldKind::ComponentRef) {
                    if (!type.ref_type) return in_.fail("a component reference of no type");
                    // Set for component references only. From here on a non-null want is what
                    // tells them from plain object references, both just below and in links().
                    p.want = type.ref_type;
                }
                RefLink link{&p, 0, {}};
                if (!in_.u32(link.object, "a reference") ||
                    !in_.str(p.where, "a reference's place") ||
                    !in_.str(p.written, "a reference's path"))
                    return false;
                if (p.want && link.object &&
                    !in_.str(link.component, "a referenced component's type"))
                    return false;
                refs_.push_back(std::move(link));
                return true;
            }
            case FieldKind::Asset: {
                bool has = false;
                if (!in_.flag(has, "an asset's presence")) return false;
                std::shared_ptr<Asset> a;
                std::string path;
                // An empty asset field still stores a null pointer in the asset alternative, so
                // the field has the kind its type asks for and encode() can write it again.
                if (has && (!in_.str(path, "an asset's path") || !asset(type.ref_type, path, a)))
                    return false;
                p.plain.v = std::move(a);
                return true;
            }
            case FieldKind::Event:
                return event(p);
        }
        return in_.fail("a field of an unknown kind");
    }

    bool event(Pending& p) {
        p.is_event = true;
        uint32_t n = 0;
        if (!in_.count(n, kBindingBytes, "bindings")) return false;
        p.bindings.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            p.bindings.emplace_back();
            PendingBinding& b = p.bindings.back();
            // Points into p.bindings, which was reserved for the full count above, so adding later
            // bindings does not move it.
            BindingLink link{&b, 0, 0};
            std::string type;
            uint32_t op = 0;
            if (!in_.u32(link.target, "a binding's target") || !in_.str(type, "a binding's type") ||
                !in_.u32(op, "a binding's operation"))
                return false;
            b.type = Registry::find(type);
            if (!b.type) return in_.fail("a binding calls the unknown type \"" + type + "\"");
            // Comes before the indexing below: with 3 operations, 0 to 2 pass and 3 is refused.
            if (op >= b.type->ops.size())
                return in_.fail("a binding calls operation " + std::to_string(op) + " of " + type);
            b.op = &b.type->ops[op];
            if (!argument(b, link)) return false;
            bindings_.push_back(link);
        }
        return true;
    }

    // Reads the argument in the form Encoder::binding() gave it, which depends on the operation
    // alone. With None no bytes are read and b.arg keeps its initial value; an object argument
    // goes into the link as a number.
    bool argument(PendingBinding& b, BindingLink& link) {
        switch (b.op->arg) {
            case ArgKind::None:
                return true;
            case ArgKind::Bool: {
                bool v = false;
                if (!in_.flag(v, "a binding's argument")) return false;
                b.arg = v;
                return true;
            }
            case ArgKind::Int: {
                int32_t v = 0;
                if (!in_.i32(v, "a binding's argument")) return false;
                b.arg = v;
                return true;
            }
            case ArgKind::Float: {
                float v = 0;
                if (!in_.f32(v, "a binding's argument")) return false;
                b.arg = v;
                return true;
            }
            case ArgKind::String: {
                std::string v;
                if (!in_.str(v, "a binding's argument")) return false;
                b.arg = std::move(v);
                return true;
            }
            case ArgKind::Object:
                return in_.u32(link.arg_object, "a binding's argument");
            case ArgKind::Asset: {
                std::string path;
                std::shared_ptr<Asset> a;
                if (!in_.str(path, "a binding's asset") || !asset(b.op->asset_type, path, a))
                    return false;
                b.arg = std::move(a);
                return true;
            }
        }
        return in_.fail("a binding's argument of an unknown kind");
    }

    bool sections(SceneDesc& d) {
        uint32_t n = 0;
        if (!in_.count(n, kSectionBytes, "sections")) return false;
        for (uint32_t i = 0; i < n; ++i) {
            std::string key, text;
            if (!in_.str(key, "a section's key") || !in_.str(text, "a section")) return false;
            const SceneFile::SectionHandler* handler = nullptr;
            // Looked up by key because the stored text has no other tie to its handler. A key that
            // no handler claims is refused rather than skipped, so a section is not silently lost.
            for (const auto& h : scene_read::section_handlers())
                if (h.key == key) handler = &h;
            if (!handler) return in_.fail("unknown section \"" + key + "\"");
            std::string error;
            std::optional<YAML::Node> node = parse_yaml_text(text, "section " + key, error);
            if (!node) return in_.fail(error);
            // Its owner checks it again: it also loads what the section names.
            std::vector<std::string> errors;
            // The node's own position is left out of the message: it would count lines in the text
            // emitted by Encoder, not in the scene file.
            auto where = [&key](const YAML::Node&) { return "section " + key + ": "; };
            if (!handler->check(*node, where, errors))
                return in_.fail(errors.empty() ? "section " + key : errors.front());
            d.sections.emplace_back(handler, *node);
        }
        return true;
    }

    // Turns a stored number into an object: 1 is all_[0]. Both 0 and a number past the end give
    // null, so a caller that has to tell these two apart must check the range itself.
    const ObjectDesc* object_at(uint32_t i) {
        return i == 0 || i > all_.size() ? nullptr : all_[i - 1];
    }
    // Asks for exactly this type, by the address of its registry entry, whereas carries_a() also
    // accepts a component whose type is derived from the one asked for.
    static bool carries(const ObjectDesc& o, const TypeInfo& t) {
        for (const auto& c : o.components)
            if (c.type == &t) return true;
        return false;
    }
    static bool carries_a(const ObjectDesc& o, const std::type_info& t) {
        for (const auto& c : o.components)
            if (c.type->is_a(t)) return true;
        return false;
    }

    // References point at objects that exist and carry what the builder and the
    // components will look for, as the reader made sure when it checked the text.
    bool links() {
        for (RefLink& r : refs_) {
            // Checked before object_at(), which would turn a number out of range into null and so
            // make a broken reference look like an empty one.
            if (r.object > all_.size())
                return in_.fail("a reference to object " + std::to_string(r.object) + " of " +
                                std::to_string(all_.size()));
            r.pending->object = object_at(r.object);
            // Done for plain object references, and for component references that name no object;
            // neither had a component's type written after it.
            if (!r.pending->want || !r.pending->object) continue;
            const TypeInfo* t = Registry::find(r.component);
            // Two different conditions: the named type must fit what the field wants, and the
            // object must carry exactly that type. A field wanting a base class thus accepts a
            // derived component, but only the one that was named.
            if (!t || !t->is_a(*r.pending->want) || !carries(*r.pending->object, *t))
                return in_.fail("a reference to a " + r.component + " its object does not carry");
            r.pending->component = t;
        }
        for (const BindingLink& b : bindings_) {
            b.binding->target = object_at(b.target);
            // A binding must have a target, so 0 is refused here along with a number out of range,
            // unlike a reference field, which may be empty.
            if (!b.binding->target || !carries(*b.binding->target, *b.binding->type))
                return in_.fail("a binding's target does not carry " + b.binding->type->name);
            if (b.binding->op->arg == ArgKind::Object) {
                b.binding->arg_object = object_at(b.arg_object);
                if (!b.binding->arg_object)
                    return in_.fail("a binding's object argument names no object");
            }
        }
        // Runs after the loops above because it follows the object pointers they set. It checks
        // what each component needs on its own object, then what its reference fields need on the
        // objects they point at.
        for (const ObjectDesc* o : all_)
            for (const auto& c : o->components) {
                for (const std::type_info* t : c.type->needs)
                    if (!carries_a(*o, *t))
                        return in_.fail(c.type->name + " without what it needs beside it");
                for (const auto& [f, p] : c.fields)
                    for (const std::type_info* t : f->target_needs) {
                        // A single reference is in p.object and a list's references are in p.list,
                        // so both are looked at. Empty references are passed over.
                        if (p.object && !carries_a(*p.object, *t))
                            return in_.fail(c.type->name + "." + f->name +
                                            " points at an object without what it needs");
                        for (const Pending& e : p.list)
                            if (e.object && !carries_a(*e.object, *t))
                                return in_.fail(c.type->name + "." + f->name +
                                                " points at an object without what it needs");
                    }
            }
        return true;
    }

    In in_;
    std::vector<ObjectDesc*> all_;  // depth first, as references count them
    std::vector<RefLink> refs_;
    std::vector<BindingLink> bindings_;
    bool asset_missing_ = false;
};

// Reads each input again and compares its hash, on up to three helper threads; `stale`
// says which one first differed.
struct Checker {
    // Keeps references only. The caller must leave both vectors at their size until finish()
    // returns, and must call finish() before this object goes away, since destroying a std::thread
    // that was not joined ends the program.
    Checker(std::vector<Input>& i, const std::vector<XXH128_hash_t>& h) : inputs(i), hashes(h) {}
    std::vector<Input>& inputs;
    const std::vector<XXH128_hash_t>& hashes;
    // Serves as both the result and the signal to stop: once it is set, the other threads leave
    // their loops before the next file. lock guards stale.
    std::atomic<bool> differs{false};
    std::mutex lock;
    std::string stale;
    std::vector<std::thread> threads;

    // Threads share the inputs by stride: with three helpers, helper 1 takes inputs 1, 4, 7 and so
    // on. No two threads touch the same element, so the texts are filled without a lock.
    void check(size_t from, size_t step) {
        for (size_t i = from; i < inputs.size() && !differs.load(); i += step) {
            std::string why;
            bool same = false;
            try {
                // The text read here stays in the input, and on a hit open() hands it to the
                // caller, so the files need not be read once more.
                same = read_input_file(inputs[i].file, kMaxTextFileBytes, inputs[i].text, why) &&
                       XXH128_isEqual(hash_of(inputs[i].text), hashes[i]);
            } catch (...) {  // no memory left: the store cannot serve, the fresh read says more
                why = inputs[i].file + ": cannot be read again";
            }
            if (!same) {
                std::lock_guard hold(lock);
                // exchange() tells whether another thread was first; only the first one writes the
                // reason, and later differences are dropped.
                if (!differs.exchange(true))
                    stale = why.empty() ? inputs[i].file + " has changed" : why;
            }
        }
    }
    void start() {
        const unsigned hw = std::thread::hardware_concurrency();
        // One helper for every 16 inputs, at most three, leaving one hardware thread for the
        // caller: 40 inputs on 8 threads give min(3, 7, 2) = 2. Fewer than 16 inputs give none,
        // and so does a hardware count of 0 (unknown) or 1.
        const size_t helpers = std::min<size_t>({3, hw > 1 ? hw - 1 : 0, inputs.size() / 16});
        try {
            for (size_t h = 0; h < helpers; ++h)
                threads.emplace_back([this, h, helpers] { check(h, helpers); });
        } catch (const std::system_error&) {
        }
    }
    // On this thread when no helper could be had.
    void finish() {
        // With no helpers the work is done only now, after open() has decoded the body. The text
        // of stale may be read without the lock once this has returned, because all threads are
        // joined.
        if (threads.empty()) check(0, 1);
        for (auto& t : threads) t.join();
        threads.clear();
    }
};

}  // namespace

// An empty folder turns the store off: path_for() then gives an empty path and write() refuses.
void set_folder(std::string dir) {
    std::lock_guard hold(state().lock);
    state().folder = std::move(dir);
}

std::string folder() {
    std::lock_guard hold(state().lock);
    return state().folder;
}

// The stem is there for people to read, the hash of the whole path keeps same-named files apart:
// scenes/a/menu.yaml and scenes/b/menu.yaml both start with "menu-" but differ in the 16 hex
// digits. The path is hashed as spelled, so another spelling of the same file gives another store.
std::string path_for(const std::string& file) {
    const std::string dir = folder();
    if (dir.empty()) return {};
    // Sixteen hex digits for the 64 bits of the hash, and the closing NUL.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(file.data(), file.size())));
    return (std::filesystem::path(dir) /
            (std::filesystem::path(file).stem().string() + "-" + hex + ".scene"))
        .string();
}

// Gives the bytes of a whole store, or an empty string when there are no inputs or the scene holds
// something that cannot be kept. The scene file itself has to be the first input, since open()
// refuses a store where it is not.
std::string encode(const SceneDesc& desc, const std::vector<Input>& inputs) {
    if (inputs.empty()) return {};
    Out body;
    Encoder(body).scene(desc);
    if (!body.ok) return {};
    Out out;
    out.bytes.append(kMagic, sizeof kMagic);
    out.u32(kFormat);
    out.str(FD_VERSION);
    out.u64(build_signature());
    out.str(inputs.front().file);
    out.count(inputs.size());
    for (const Input& i : inputs) {
        // Hashes the text that was read for this scene, not the file as it is now, so a file
        // edited in the meantime shows up as changed at the next open().
        const XXH128_hash_t h = hash_of(i.text);
        out.str(i.file);
        out.u64(h.low64);
        out.u64(h.high64);
    }
    out.u64(body.bytes.size());
    out.bytes += body.bytes;
    seal(out.bytes);
    // A member of a local variable is not moved on return by itself; without std::move the whole
    // store would be copied.
    return std::move(out.bytes);
}

// Replaces the seal after the bytes before it were altered. Bytes too short to hold the mark and a
// seal lose nothing and just get a seal appended.
void reseal(std::string& bytes) {
    if (bytes.size() >= sizeof kMagic + kSealBytes) bytes.resize(bytes.size() - kSealBytes);
    seal(bytes);
}

// Checks from the outside in: mark and checksum, then whether this build wrote it for this file,
// then the inputs and the body. Damaged means the bytes are wrong, Foreign that they belong to
// another build or scene, Stale that an input or asset no longer matches; only a Hit carries a
// scene.
Opened open(std::string_view bytes, const std::string& file) {
    Opened r;
    // Moves the result out of r, so each use must return at once; r is not to be used after it.
    auto fail = [&r](Verdict v, std::string why) {
        r.verdict = v;
        r.why = std::move(why);
        return std::move(r);
    };
    // The mark, the format and the seal: 8 + 4 + 16 = 28 bytes. This makes sure that the
    // subtraction of the seal's size below cannot wrap.
    if (bytes.size() < sizeof kMagic + 4 + kSealBytes ||
        bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return fail(Verdict::Damaged, "not a scene store");
    const std::string_view sealed = bytes.substr(0, bytes.size() - kSealBytes);
    const XXH128_hash_t h = hash_of(sealed);
    // Hides the function seal() within this scope. The view is exactly 16 bytes long, so the two
    // reads below cannot run short and their results need no check.
    In seal(bytes.substr(sealed.size()));
    uint64_t low = 0, high = 0;
    seal.u64(low, "the checksum");
    seal.u64(high, "the checksum");
    if (low != h.low64 || high != h.high64)
        return fail(Verdict::Damaged, "its checksum does not match (cut short or changed)");

    In in(sealed.substr(sizeof kMagic));
    uint32_t format = 0, inputs = 0;
    uint64_t signature = 0, body_size = 0;
    std::string version, scene;
    // The format is read and judged before anything else, since the layout of all that follows
    // depends on it.
    if (!in.u32(format, "the format")) return fail(Verdict::Damaged, in.why);
    if (format != kFormat)
        return fail(Verdict::Foreign, "format " + std::to_string(format) + ", this game reads " +
                                          std::to_string(kFormat));
    if (!in.str(version, "the version") || !in.u64(signature, "the component types"))
        return fail(Verdict::Damaged, in.why);
    if (version != FD_VERSION)
        return fail(Verdict::Foreign, "written by version " + version + ", this is " + FD_VERSION);
    if (signature != build_signature())
        return fail(Verdict::Foreign, "written by another build of the game");
    if (!in.str(scene, "the scene's file")) return fail(Verdict::Damaged, in.why);
    // The store names its scene in full, so two paths that end up with the same store name are
    // still told apart here.
    if (scene != file) return fail(Verdict::Foreign, "the store of " + scene + ", not of " + file);
    if (!in.count(inputs, kInputBytes, "inputs")) return fail(Verdict::Damaged, in.why);
    // inputs was held against the bytes left, at 20 bytes each, before these two vectors take
    // memory for it.
    std::vector<Input> read(inputs);
    std::vector<XXH128_hash_t> hashes(inputs);
    for (uint32_t i = 0; i < inputs; ++i)
        if (!in.str(read[i].file, "an input's name") ||
            !in.u64(hashes[i].low64, "an input's hash") ||
            !in.u64(hashes[i].high64, "an input's hash"))
            return fail(Verdict::Damaged, in.why);
    if (inputs == 0 || read.front().file != file)
        return fail(Verdict::Damaged, "the scene file is not its first input");
    if (!in.u64(body_size, "the body's size")) return fail(Verdict::Damaged, in.why);
    // The body must fill the rest exactly, which is what lets it be taken from the end of the
    // sealed bytes further down.
    if (body_size != in.left())
        return fail(Verdict::Damaged, "the body's size does not match the file");

    // Comparing the input files goes on beside the decoding when helpers start. From here until
    // finish() neither read nor hashes may be resized or moved, as the threads work in them.
    Checker checker{read, hashes};
    checker.start();
    std::string why;
    bool asset_missing = false;
    std::shared_ptr<SceneDesc> desc;
    try {
        desc = Decoder(sealed.substr(sealed.size() - body_size)).scene(why, asset_missing);
    } catch (...) {
        // The threads use locals of this function, so they are joined before the exception unwinds
        // them.
        checker.finish();
        throw;
    }
    checker.finish();
    // A changed input comes before any decoding error: the scene has to be read afresh in either
    // case, and the change is the more useful reason.
    if (checker.differs) return fail(Verdict::Stale, checker.stale);
    if (!desc) return fail(asset_missing ? Verdict::Stale : Verdict::Damaged, why);
    r.verdict = Verdict::Hit;
    r.desc = std::move(desc);
    // Moved only after finish(), when no thread writes to it any more; by now it holds the texts
    // as well as the names.
    r.inputs = std::move(read);
    return r;
}

// Writes to a temporary file beside the final one and renames it into place, so a reader finds the
// previous store or the complete new one, not one half written. Returns false with the reason in
// why, and removes the temporary file if writing or renaming failed.
bool write(const std::string& file, const std::string& bytes, std::string& why) {
    static std::atomic<unsigned> serial{0};
    const std::string final_path = path_for(file);
    if (final_path.empty()) {
        why = "no folder for the scene cache";
        return false;
    }
    std::error_code ec;
    // A folder that already exists is no error here. The error code form reports failure through
    // ec instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(final_path).parent_path(), ec);
    if (ec) {
        why = "cannot make " + std::filesystem::path(final_path).parent_path().string() + ": " +
              ec.message();
        return false;
    }
    // Unique to this process and this write: two writers never share a temporary file.
    const std::string temp =
        final_path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    // O_EXCL refuses a name that already exists and O_NOFOLLOW a symbolic link, so no existing
    // file is overwritten; O_CLOEXEC keeps the descriptor from programs started meanwhile.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write() may take fewer bytes than offered, so the loop goes on from done. An interrupted
    // call is tried again; any other failure leaves done short, which is how it is noticed below.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // Saved now because close() may overwrite errno before the message is put together.
    const int write_errno = errno;
    // No fsync: a store lost to a crash is only read again, and one cut short is refused.
    const bool closed = ::close(fd) == 0;
    // A failed close() counts as a failed write, since some file systems report a write error only
    // then.
    if (done != bytes.size() || !closed) {
        why = "cannot write " + temp + ": " +
              std::strerror(done != bytes.size() ? write_errno : errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Both names are in the same folder and so on the same file system, where rename() replaces an
    // older store in one step.
    if (::rename(temp.c_str(), final_path.c_str()) != 0) {
        why = "cannot put " + final_path + " in place: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace fd::SceneStore
