// The object model: objects, transforms, components, handles and the world that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"

namespace fd {

class World;
class Component;
class GameObject;
struct TypeInfo;
struct OpInfo;
class Collider;

// Index + generation: a slot reused after a destroy gets a new generation, so an old
// handle to it reads as none.
struct Id {
    uint32_t index = 0;
    uint32_t gen = 0;  // 0 = none
    explicit operator bool() const { return gen != 0; }
    bool operator==(const Id&) const = default;
};
struct ObjectId : Id {};
struct ComponentId : Id {};

// Raised when game code follows a reference that is none; the engine boundary
// catches it and names the object, component and operation.
struct NullReference : std::runtime_error {
    using std::runtime_error::runtime_error;
};

World& world();
// The registered name of a component type ("AudioSource"), for messages.
std::string component_name(const std::type_info& type);

class GameObjectRef {
public:
    GameObjectRef() = default;
    GameObjectRef(ObjectId id) : id_(id) {}
    GameObjectRef(const GameObject* obj);
    GameObject* get() const;
    GameObject* operator->() const;
    GameObject& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    bool operator==(const GameObjectRef& o) const { return id_ == o.id_; }

private:
    ObjectId id_;
};

class Transform {
public:
    Vec3 local_position;
    Quat local_rotation;
    Vec3 local_scale{1, 1, 1};

    Vec3 position() const;  // world
    Quat rotation() const;  // world
    Vec3 lossy_scale() const;
    void set_position(Vec3 world_pos);
    void set_rotation(Quat world_rot);
    Vec3 euler_angles() const { return rotation().to_euler(); }
    void set_euler_angles(Vec3 deg) { set_rotation(Quat::euler(deg)); }
    Vec3 local_euler_angles() const { return local_rotation.to_euler(); }
    void set_local_euler_angles(Vec3 deg) { local_rotation = Quat::euler(deg); }
    // Rotates about the object's own axes.
    void rotate(Vec3 euler_degrees) { local_rotation = local_rotation * Quat::euler(euler_degrees); }
    void look_at(Vec3 world_point, Vec3 up = {0, 1, 0});
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }

    const Mat4& local_to_world() const { return cached().matrix; }
    Mat4 world_to_local() const { return local_to_world().inverse(); }

    GameObject& game_object() const { return *owner_; }
    Transform* parent() const;
    int child_count() const;
    Transform& child(int index) const;  // throws std::out_of_range with the index

private:
    friend class GameObject;
    friend class World;

    // The world pose as of the last query and what it was made from. The local fields
    // are plain members anyone may write, so a query compares instead of being told: an
    // edit here or in any ancestor (whose stamp then changes) shows as a mismatch.
    struct WorldPose {
        Mat4 matrix;
        Quat rotation;
        Vec3 lossy_scale{1, 1, 1};
        Vec3 seen_position;
        Quat seen_rotation;
        Vec3 seen_scale;
        uint64_t parent_stamp = 0;
        uint64_t stamp = 0;  // 0 = never computed; new whenever the pose changes
    };
    const WorldPose& cached() const;

    GameObject* owner_ = nullptr;
    mutable WorldPose pose_;
};

class GameObject {
public:
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    ObjectId id() const { return id_; }
    int scene() const { return scene_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    const std::vector<ObjectId>& children() const { return children_; }
    GameObject* child(int index) const;  // nullptr past the end
    // Keeps the world position and rotation when `keep_world` is set.
    void set_parent(GameObject* parent, bool keep_world = true);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // A component the caller cannot do without: a missing one is a fault that the engine
    // boundary reports (object, component, operation), never a null access.
    template <class T>
    T& require() const {
        if (T* c = get_component<T>()) return *c;
        throw NullReference(path() + " has no " + component_name(typeid(T)) + " component");
    }
    template <class T>
    T* get_component_in_children() const;  // this object first, then depth-first
    Component* get_component(const TypeInfo& type) const;
    template <class T>
    T* add_component();
    Component* add_component(const TypeInfo& type);

    // "Canvas/NextButton": the path from the scene root, for log lines and tests.
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend struct SceneBuilder;
    std::string name_;
    std::string tag_;
    ObjectId id_;
    uint64_t order_ = 0;  // creation order: slots are reused, so they cannot tell it
    int scene_ = -1;
    bool active_self_ = true;
    bool awoken_ = false;  // the scene's objects are created before anything runs
    bool destroying_ = false;
    ObjectId parent_;
    std::vector<ObjectId> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

class Component {
public:
    virtual ~Component() = default;

    GameObject& game_object() const;
    Transform& transform() const { return game_object().transform(); }
    ComponentId id() const { return id_; }
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    template <class T>
    T* get_component() const {
        return game_object().template get_component<T>();
    }
    template <class T>
    T& require() const {
        return game_object().template require<T>();
    }

    // Calls this component's own registered operation `op` (no argument) after
    // `delay` seconds of scaled time; dropped if the component is destroyed first.
    void invoke(std::string_view op, float delay);

    // Engine callbacks, in the order the engine calls them.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_application_focus(bool) {}
    virtual void on_application_pause(bool) {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

private:
    friend class World;
    friend class GameObject;
    ObjectId owner_;
    ComponentId id_;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_enabled_ = false;  // on_enable delivered and not yet undone
    std::vector<uint32_t> routines_;  // slots of the routines this component owns
    bool destroyed_ = false;
};

// A handle to a component of type T; reads as none once the component is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c) : id_(c ? static_cast<Component*>(c)->id() : ComponentId{}) {}
    T* get() const;
    T* operator->() const {
        T* p = get();
        if (!p) throw NullReference("reference to a missing component");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ComponentId id() const { return id_; }

private:
    ComponentId id_;
};

}  // namespace fd
