// The registry: each component class declares once its scene-file name, fields and
// operations. Scene files, bindings, timed invocation, messages and scripts reach
// code only through it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace fd {

// Turns typed C++ members and methods into tables of type-erased functions that are looked up by
// name. A static TypeRegistration adds a TypeInfo and hands T::bind() a Bind, which appends a
// FieldInfo or OpInfo per declaration. FieldTraits and ArgTraits choose the kind tag and the
// conversions at compile time, so a type without traits does not build. At run time a caller finds
// the TypeInfo, creates the component and goes through FieldInfo::assign or OpInfo::call. These
// downcast without a check, so the component must be of the type whose table they came from.
enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, Object, ComponentRef, Asset, Event };

// `name` is a bare pointer, and copying the struct copies only the pointer. The text must outlive
// the registry, as a string literal does.
struct EnumName {
    const char* name;
    int value;
};

// Describes the values a field takes. For a vector field, `kind` and `ref_type` describe one
// element and `list` is true: std::vector<Vec3> gives kind Vec3 with list set.
struct FieldType {
    // Not explicit, so that the traits can return `{FieldKind::Bool}` or `{FieldKind::Asset,
    // &typeid(A)}` directly.
    FieldType(FieldKind k = FieldKind::Int, const std::type_info* ref = nullptr) : kind(k), ref_type(ref) {}
    FieldKind kind;
    bool list = false;
    const std::type_info* ref_type;  // component or asset type
    std::vector<EnumName> enum_names;
};

// Declared ahead because the type is recursive: a FieldValue may hold a FieldList, which is a
// vector of FieldValue.
struct FieldValue;
using FieldList = std::vector<FieldValue>;
struct FieldValue {
    // The alternative held must be exactly the one the field's trait reads. std::get throws
    // std::bad_variant_access on a mismatch, so an int32_t given to a float field is not
    // converted. Enum values travel as int32_t.
    std::variant<std::monostate, bool, int32_t, float, std::string, Vec2, Vec3, Color, ObjectId,
                 ComponentId, std::shared_ptr<Asset>, SceneEvent, FieldList>
        v;
};

// The functions carry the member pointer inside them, so callers can set, print or follow a field
// without knowing its C++ type.
struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void(Component&, const FieldValue&)> assign;
    std::function<std::string(const Component&)> text;
    // Objects the field points at (for scenario targets such as `@gameMan.triggers[3]`).
    std::function<std::vector<ObjectId>(const Component&)> targets;
    // Components the object it points at must carry; the loader refuses a scene without them.
    std::vector<const std::type_info*> target_needs;
};

// `asset_type` is set when `arg` is Asset and names the class the pointer will be cast to;
// otherwise it stays null. Whatever the method returns is dropped by `call`.
struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const std::type_info* asset_type = nullptr;
    std::function<void(Component&, const Arg&)> call;
};

// A Binding keeps raw pointers to a TypeInfo and to an OpInfo, so once such pointers are out,
// `ops` must not grow: a vector that reallocates would leave them dangling.
struct TypeInfo {
    std::string name;
    const std::type_info* cpp_type = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<const std::type_info*> bases;  // registered types a Ref<Base> may point at
    std::vector<const std::type_info*> needs;  // components its own object must carry
    bool has_update = false;

    const FieldInfo* field(std::string_view n) const;
    // One name can be registered several times with different parameter types, so the argument
    // kind takes part in the lookup.
    const OpInfo* op(std::string_view n, ArgKind kind) const;
    std::vector<const OpInfo*> ops_named(std::string_view n) const;
    bool is_a(const std::type_info& t) const;
};

class Registry {
public:
    static TypeInfo& add(std::string name, const std::type_info& type);
    static const TypeInfo* find(std::string_view name);
    static const TypeInfo* find(const std::type_info& type);
    // For callers that count on T being registered: a missing type throws std::logic_error, so the
    // reference needs no null check.
    template <class T>
    static const TypeInfo& of() {
        const TypeInfo* t = find(typeid(T));
        if (!t) throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
        return *t;
    }
    static std::vector<const TypeInfo*> all();
};

std::string format_float(float f);  // shortest text that reads back the same: 200, 0.5, 1e-05

// ---- field traits: the C++ types a registered field may have --------------------------------

template <class M, class = void>
struct FieldTraits;

// Serves the types that FieldValue holds as themselves, where assigning is a single std::get. Such
// values point at no object, so targets() adds nothing. A specialisation built on it supplies
// type() and text().
template <class M>
struct SimpleTraits {
    static void assign(M& m, const FieldValue& v) { m = std::get<M>(v.v); }
    static void targets(const M&, std::vector<ObjectId>&) {}
};

template <>
struct FieldTraits<bool> : SimpleTraits<bool> {
    static FieldType type() { return {FieldKind::Bool}; }
    static std::string text(bool b) { return b ? "true" : "false"; }
};
template <>
struct FieldTraits<int32_t> : SimpleTraits<int32_t> {
    static FieldType type() { return {FieldKind::Int}; }
    static std::string text(int32_t i) { return std::to_string(i); }
};
template <>
struct FieldTraits<float> : SimpleTraits<float> {
    static FieldType type() { return {FieldKind::Float}; }
    static std::string text(float f) { return format_float(f); }
};
template <>
struct FieldTraits<std::string> : SimpleTraits<std::string> {
    static FieldType type() { return {FieldKind::String}; }
    static std::string text(const std::string& s) { return s; }
};
template <>
struct FieldTraits<Vec2> : SimpleTraits<Vec2> {
    static FieldType type() { return {FieldKind::Vec2}; }
    // (200, 0.5) gives "[200, 0.5]".
    static std::string text(Vec2 v) { return "[" + format_float(v.x) + ", " + format_float(v.y) + "]"; }
};
template <>
struct FieldTraits<Vec3> : SimpleTraits<Vec3> {
    static FieldType type() { return {FieldKind::Vec3}; }
    static std::string text(Vec3 v) {
        return "[" + format_float(v.x) + ", " + format_float(v.y) + ", " + format_float(v.z) + "]";
    }
};
template <>
struct FieldTraits<Color> : SimpleTraits<Color> {
    static FieldType type() { return {FieldKind::Color}; }
    static std::string text(Color c) {
        return "[" + format_float(c.r) + ", " + format_float(c.g) + ", " + format_float(c.b) + ", " +
               format_float(c.a) + "]";
    }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldType type() { return {FieldKind::Enum}; }
    // The number is cast as it is; names play no part here, they are only listed in
    // FieldType::enum_names. text() likewise gives the number, so an enumerator of value 2 prints
    // as "2".
    static void assign(E& m, const FieldValue& v) { m = static_cast<E>(std::get<int32_t>(v.v)); }
    static std::string text(E e) { return std::to_string(static_cast<int>(e)); }
    static void targets(const E&, std::vector<ObjectId>&) {}
};
std::string object_text(ObjectId id);
template <>
struct FieldTraits<GameObjectRef> {
    static FieldType type() { return {FieldKind::Object}; }
    static void assign(GameObjectRef& m, const FieldValue& v) { m = GameObjectRef(std::get<ObjectId>(v.v)); }
    static std::string text(const GameObjectRef& r) { return object_text(r.id()); }
    // Adds one id for each reference, set or not, so in a list field the position of a target
    // matches the position of its element: `triggers[3]` is the fourth entry.
    static void targets(const GameObjectRef& r, std::vector<ObjectId>& out) { out.push_back(r.id()); }
};
ObjectId owner_of(ComponentId id);
template <class C>
struct FieldTraits<Ref<C>> {
    static FieldType type() { return {FieldKind::ComponentRef, &typeid(C)}; }
    // Looks the id up at once, so the component must already exist in the world for the lookup to
    // find it. The static_cast relies on it being a C, which is why type() publishes typeid(C) as
    // ref_type.
    static void assign(Ref<C>& m, const FieldValue& v) {
        m = Ref<C>(static_cast<C*>(world_component(std::get<ComponentId>(v.v))));
    }
    static std::string text(const Ref<C>& r) { return object_text(owner_of(r.id())); }
    static void targets(const Ref<C>& r, std::vector<ObjectId>& out) { out.push_back(owner_of(r.id())); }
    static Component* world_component(ComponentId id);
};
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static FieldType type() { return {FieldKind::Asset, &typeid(A)}; }
    // The cast checks nothing at run time: the asset must be of the class given in ref_type.
    // Ownership is shared with the value, and a null pointer stays null, which text() shows as
    // "none".
    static void assign(std::shared_ptr<A>& m, const FieldValue& v) {
        m = std::static_pointer_cast<A>(std::get<std::shared_ptr<Asset>>(v.v));
    }
    static std::string text(const std::shared_ptr<A>& a) { return a ? a->path() : "none"; }
    static void targets(const std::shared_ptr<A>&, std::vector<ObjectId>&) {}
};
template <>
struct FieldTraits<SceneEvent> {
    static FieldType type() { return {FieldKind::Event}; }
    static void assign(SceneEvent& m, const FieldValue& v) { m = std::get<SceneEvent>(v.v); }
    static std::string text(const SceneEvent& e) { return std::to_string(e.bindings.size()) + " bindings"; }
    static void targets(const SceneEvent&, std::vector<ObjectId>&) {}
};
template <class X>
struct FieldTraits<std::vector<X>> {
    // Starts from the element's own description, so its ref_type is kept: a vector of Ref<C> still
    // names C.
    static FieldType type() {
        FieldType t = FieldTraits<X>::type();
        t.list = true;
        return t;
    }
    static void assign(std::vector<X>& m, const FieldValue& v) {
        const auto& list = std::get<FieldList>(v.v);
        // Clearing before resizing makes each element start from its default instead of keeping an
        // old value. The elements then go through X's own trait one by one, so one of the wrong
        // kind throws with the earlier ones already set.
        m.clear();
        m.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) FieldTraits<X>::assign(m[i], list[i]);
    }
    static std::string text(const std::vector<X>& v) {
        std::string s = "[";
        // The separator goes before each element but the first: 1, 2, 3 gives "[1, 2, 3]" and an
        // empty vector "[]".
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FieldTraits<X>::text(v[i]);
        return s + "]";
    }
    static void targets(const std::vector<X>& v, std::vector<ObjectId>& out) {
        for (const X& x : v) FieldTraits<X>::targets(x, out);
    }
};

template <class C>
Component* FieldTraits<Ref<C>>::world_component(ComponentId id) {
    return component_of(id);
}

// ---- argument traits: the parameter types a registered operation may take -------------------

template <class A>
struct ArgTraits;
// In these specialisations get() reads the alternative that `kind` stands for and throws
// std::bad_variant_access on another, so the Arg must have been built for the operation's kind.
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool get(const Arg& a) { return std::get<bool>(a); }
};
template <>
struct ArgTraits<int32_t> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int32_t get(const Arg& a) { return std::get<int32_t>(a); }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float get(const Arg& a) { return std::get<float>(a); }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    // Returns a reference into the Arg, without a copy. A method taking `const std::string&` must
    // not keep that reference beyond the life of the Arg.
    static const std::string& get(const Arg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgTraits<GameObjectRef> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObjectRef get(const Arg& a) { return GameObjectRef(std::get<ObjectId>(a)); }
};
template <class A>
struct ArgTraits<std::shared_ptr<A>> {
    static constexpr ArgKind kind = ArgKind::Asset;
    // As with asset fields, the cast is unchecked; the class to match beforehand is
    // OpInfo::asset_type.
    static std::shared_ptr<A> get(const Arg& a) {
        return std::static_pointer_cast<A>(std::get<std::shared_ptr<Asset>>(a));
    }
};

// ---- the builder each component's bind() receives -------------------------------------------

template <class T>
class Bind {
public:
    // Needed only while bind() runs: what it appends lives in the TypeInfo, and the stored lambdas
    // hold no reference to the Bind.
    explicit Bind(TypeInfo& t) : t_(t) {}

    // `B` is T or one of its bases.
    template <class M, class B>
    Bind& field(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        using Tr = FieldTraits<M>;
        // The cast goes to T even when the member belongs to a base B, because a pointer to a
        // member of B can be applied to a T. The last entry, target_needs, starts empty and is
        // filled by target_needs() below.
        t_.fields.push_back(FieldInfo{
            name, Tr::type(),
            [member](Component& c, const FieldValue& v) { Tr::assign(static_cast<T&>(c).*member, v); },
            [member](const Component& c) { return Tr::text(static_cast<const T&>(c).*member); },
            [member](const Component& c) {
                std::vector<ObjectId> out;
                Tr::targets(static_cast<const T&>(c).*member, out);
                return out;
            },
            {}});
        return *this;
    }

    template <class E, class B>
    Bind& field(const char* name, E B::*member, std::initializer_list<EnumName> names) {
        static_assert(std::is_enum_v<E>);
        // The two-argument overload pushes the entry first, so that back() on the next line is
        // this very field.
        field(name, member);
        t_.fields.back().type.enum_names.assign(names.begin(), names.end());
        return *this;
    }
    // The same for a name table kept in an array, which several fields can then share. The entries
    // are copied, but not the texts they point at.
    template <class E, class B>
    Bind& field(const char* name, E B::*member, std::span<const EnumName> names) {
        static_assert(std::is_enum_v<E>);
        field(name, member);
        t_.fields.back().type.enum_names.assign(names.begin(), names.end());
        return *this;
    }

    // A routine is not an operation: calling it through a binding would drop it unstarted.
    template <class R>
    Bind& op(const char* name, R (T::*fn)()) {
        static_assert(!std::is_same_v<R, Routine>, "register a function that starts the routine");
        t_.ops.push_back(OpInfo{name, ArgKind::None, nullptr,
                                [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class R, class P>
    Bind& op(const char* name, R (T::*fn)(P)) {
        static_assert(!std::is_same_v<R, Routine>, "register a function that starts the routine");
        using A = std::remove_cvref_t<P>;
        using Tr = ArgTraits<A>;
        // The parameter type loses its const and reference before the traits are chosen: `const
        // std::string&` becomes std::string, kind String, and `asset` stays null. Only shared_ptr
        // parameters have an element_type, so the next line has to be `if constexpr` or the others
        // would not compile.
        const std::type_info* asset = nullptr;
        if constexpr (Tr::kind == ArgKind::Asset) asset = &typeid(typename A::element_type);
        t_.ops.push_back(OpInfo{name, Tr::kind, asset, [fn](Component& c, const Arg& a) {
                                    (static_cast<T&>(c).*fn)(Tr::get(a));
                                }});
        return *this;
    }

    // The component's object must also carry a C: the loader refuses a scene without it.
    template <class C>
    Bind& needs() {
        // Keeps the type_info and does not look C up, so C may be registered after T. That matters
        // because static initialisers in different .cpp files run in no order to rely on.
        t_.needs.push_back(&typeid(C));
        return *this;
    }
    // The object the field declared last points at must carry a C.
    template <class C>
    Bind& target_needs() {
        // Works on the last entry of `fields`, so it must come after the field() it belongs to and
        // before the next one. An op() in between does no harm, but with no field declared yet
        // back() is undefined.
        t_.fields.back().target_needs.push_back(&typeid(C));
        return *this;
    }

    template <class B>
    Bind& base() {
        // Inheritance is not discovered by itself: a base has to be named here to get into the
        // list.
        t_.bases.push_back(&typeid(B));
        return *this;
    }

    // A part of T: a member object of its own class whose fields and operations are bound
    // under T's type, so scene files and scripts see one component while the code keeps one
    // class per concern: `b.part(&LevelDirector::task_bar).op("__updateTaskBAR", &TaskBar::show)`.
    template <class P>
    class Part {
    public:
        Part(TypeInfo& t, P T::*part) : t_(t), part_(part) {}

        template <class M>
        Part& field(const char* name, M P::*member) {
            using Tr = FieldTraits<M>;
            // A local copy, because using part_ in the lambdas would capture `this`, and the Part
            // is usually a temporary that ends with the statement in bind().
            P T::*part = part_;
            // The explicit return type keeps this a reference; without it each read would copy the
            // member.
            auto get = [part, member](const Component& c) -> const M& {
                return (static_cast<const T&>(c).*part).*member;
            };
            t_.fields.push_back(FieldInfo{
                name, Tr::type(),
                [part, member](Component& c, const FieldValue& v) {
                    // Two steps: from the component to its part object, then to the member inside
                    // it.
                    Tr::assign((static_cast<T&>(c).*part).*member, v);
                },
                [get](const Component& c) { return Tr::text(get(c)); },
                [get](const Component& c) {
                    std::vector<ObjectId> out;
                    Tr::targets(get(c), out);
                    return out;
                },
                {}});
            return *this;
        }
        template <class E>
        Part& field(const char* name, E P::*member, std::initializer_list<EnumName> names) {
            static_assert(std::is_enum_v<E>);
            field(name, member);
            t_.fields.back().type.enum_names.assign(names.begin(), names.end());
            return *this;
        }
        template <class R>
        Part& op(const char* name, R (P::*fn)()) {
            static_assert(!std::is_same_v<R, Routine>, "register a function that starts the routine");
            P T::*part = part_;
            t_.ops.push_back(OpInfo{name, ArgKind::None, nullptr, [part, fn](Component& c, const Arg&) {
                                        ((static_cast<T&>(c).*part).*fn)();
                                    }});
            return *this;
        }
        template <class R, class Q>
        Part& op(const char* name, R (P::*fn)(Q)) {
            static_assert(!std::is_same_v<R, Routine>, "register a function that starts the routine");
            using A = std::remove_cvref_t<Q>;
            using Tr = ArgTraits<A>;
            const std::type_info* asset = nullptr;
            if constexpr (Tr::kind == ArgKind::Asset) asset = &typeid(typename A::element_type);
            P T::*part = part_;
            // The operation is listed under T but runs on the part: with the example above,
            // calling "__updateTaskBAR" on the component runs show() on its task_bar.
            t_.ops.push_back(OpInfo{name, Tr::kind, asset, [part, fn](Component& c, const Arg& a) {
                                        ((static_cast<T&>(c).*part).*fn)(Tr::get(a));
                                    }});
            return *this;
        }

    private:
        TypeInfo& t_;
        P T::*part_;
    };
    // Returns the Part by value, while its field() and op() return references to it. Chain them in
    // one statement or store the Part itself: a reference kept from a chain on the temporary would
    // dangle.
    template <class P>
    Part<P> part(P T::*member) {
        return Part<P>(t_, member);
    }

private:
    TypeInfo& t_;
};

// Does its work in the constructor, during static initialisation. The macros below paste T into a
// variable name, so T must be a plain identifier without `::` or template arguments. The variable
// is static, so in a header each .cpp file including it would register T again.
template <class T>
struct TypeRegistration {
    explicit TypeRegistration(const char* name) {
        TypeInfo& t = Registry::add(name, typeid(T));
        t.create = [] { return std::unique_ptr<Component>(new T()); };
        // When neither T nor a class between declares update(), &T::update has the type `void
        // (Component::*)()` and the flag is false. An override puts its own class into that type,
        // which makes the flag true. An overloaded update() would make the expression ambiguous.
        t.has_update = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
        Bind<T> b(t);
        T::bind(b);
    }
};

// In the component's .cpp file: registers T under its class name.
#define FD_REGISTER(T) static ::fd::TypeRegistration<T> fd_type_registration_##T{#T}
// Registers T under the name scene files use when that differs from the C++ name.
#define FD_REGISTER_AS(T, name) static ::fd::TypeRegistration<T> fd_type_registration_##T{name}

}  // namespace fd
