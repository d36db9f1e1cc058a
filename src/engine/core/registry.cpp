// Type lookup by name and by C++ type, and the raising of scene events.
#include "engine/core/registry.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <typeindex>

#include "engine/core/engine.h"
#include "engine/core/engine_state.h"

namespace fd {
namespace {

// Keeps the one table of registered component types and answers lookups by scene-file name or C++
// type. Registry::add() fills both maps; by_name owns each TypeInfo and by_type points at the same
// object, so the two must be filled together. SceneEvent::raise() uses what was registered: it
// finds the bound component at the moment of the call and runs the operation on it.
struct RegistryState {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name;
    std::map<std::type_index, TypeInfo*> by_type;
};

RegistryState& rs() { return Engine::held<RegistryState>(Layer::Core); }

}  // namespace

TypeInfo& Registry::add(std::string name, const std::type_info& type) {
    auto& slot = rs().by_name[name];
    // A null slot means operator[] has just made the entry; a filled one means the name is taken.
    if (slot) throw std::logic_error("component type registered twice: " + name);
    slot = std::make_unique<TypeInfo>();
    slot->name = std::move(name);
    slot->cpp_type = &type;
    rs().by_type[std::type_index(type)] = slot.get();
    return *slot;
}

const TypeInfo* Registry::find(std::string_view name) {
    auto it = rs().by_name.find(name);
    return it == rs().by_name.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(const std::type_info& type) {
    auto it = rs().by_type.find(std::type_index(type));
    return it == rs().by_type.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : rs().by_name) out.push_back(t.get());
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Overloads share a name, so the argument kind is part of the key; the pointer is into `ops` and
// lasts only while that vector does not grow.
const OpInfo* TypeInfo::op(std::string_view n, ArgKind kind) const {
    for (const auto& o : ops)
        if (o.name == n && o.arg == kind) return &o;
    return nullptr;
}

std::vector<const OpInfo*> TypeInfo::ops_named(std::string_view n) const {
    std::vector<const OpInfo*> out;
    for (const auto& o : ops)
        if (o.name == n) out.push_back(&o);
    return out;
}

bool TypeInfo::is_a(const std::type_info& t) const {
    if (*cpp_type == t) return true;
    // Only bases declared with Bind::base() count; a base's own bases are not followed.
    for (const auto* b : bases)
        if (*b == t) return true;
    return false;
}

const char* arg_kind_name(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object path";
        case ArgKind::Asset: return "an asset path";
    }
    return "?";
}

std::string format_float(float f) {
    char buf[32];
    // to_chars writes no terminating zero, so r.ptr marks the end.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string component_name(const std::type_info& type) {
    const TypeInfo* t = Registry::find(type);
    // An unregistered type still gets a name, though one that varies by compiler.
    return t ? t->name : type.name();
}

std::string object_text(ObjectId id) {
    GameObject* o = world().object(id);
    return o ? o->path() : "none";
}

ObjectId owner_of(ComponentId id) {
    Component* c = world().component(id);
    return c ? c->game_object().id() : ObjectId{};
}

void SceneEvent::raise() const {
    // Target and component are looked up per binding, so one that is gone by then is skipped and
    // the loop goes on.
    for (size_t i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings[i];
        GameObject* target = world().object(b.target);
        if (!target) continue;
        Component* c = target->get_component(*b.type);
        if (!c) continue;
        world().guarded(c, b.op->name, [&] { b.op->call(*c, b.arg); });
    }
}

}  // namespace fd
