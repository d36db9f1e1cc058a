// The world: owns objects and components, runs the frame loop, routines, timed
// invocations, messages, destruction and scene changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace fd {

class Scenes;

struct TimeState {
    float time_scale = 1.0f;
    float delta_time = 0.0f;           // scaled
    float unscaled_delta_time = 0.0f;
    double time = 0.0;                 // scaled seconds since start
    double real_time = 0.0;            // real seconds since start
    // Real seconds the game's sound has played: stands still while the game is held.
    double audio_time = 0.0;
    // The game beneath a full-screen ad: scaled time and sound stand still (the time
    // scale the game set is kept for the release).
    bool held = false;
    uint64_t frame = 0;
};

class World {
public:
    World();
    ~World();

    // ---- objects -----------------------------------------------------------------------
    GameObject* create_object(std::string name, int scene, GameObject* parent = nullptr);
    GameObject* object(ObjectId id) const;
    Component* component(ComponentId id) const;
    // Takes effect at the end of the frame, after routines and timers.
    void destroy(GameObject* obj);
    void dont_destroy_on_load(GameObject* obj);

    // The scene's top-level objects in creation order, kept as objects come and go: a
    // live list, so copy it before calling anything that may create or destroy objects.
    const std::vector<GameObject*>& roots(int scene) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;  // active objects
    GameObject* find_with_tag(std::string_view tag) const;
    Component* find_component(const TypeInfo& type) const;  // first live one, creation order
    template <class T>
    T* find_object_of_type() const {
        return static_cast<T*>(find_component(Registry::of<T>()));
    }

    Component* add_component(GameObject& obj, const TypeInfo& type);

    // Runs the creation and enable callbacks for the objects of a freshly built scene,
    // all of them before any scene start.
    void awaken_scene(int scene);

    // ---- routines, timed invocation, messages --------------------------------------------
    void start_routine(Component& owner, Routine routine);
    void stop_routines(Component& owner);
    void invoke(Component& owner, const OpInfo& op, float delay);
    // Calls the no-argument operation `op` on every component of `obj` that has one.
    void send_message(GameObject& obj, std::string_view op);
    void schedule_wake(Routine::Handle h, double seconds, Clock clock);
    size_t routine_count() const;

    // Runs `fn` at the engine boundary: a thrown error is logged with the object,
    // component and operation, and ends only this call.
    template <class F>
    void guarded(const Component* c, std::string_view op, F&& fn) {
        try {
            fn();
        } catch (const std::bad_alloc&) {
            throw;  // no memory left: the game stops (see main), it does not play on
        } catch (const std::exception& e) {
            report_fault(c, op, e.what());
        } catch (...) {
            report_fault(c, op, "unknown error");
        }
    }
    void report_fault(const Component* c, std::string_view op, std::string_view what);

    // ---- frame loop -----------------------------------------------------------------------
    void step(float real_dt);
    const TimeState& time() const { return time_; }
    void set_time_scale(float s) { time_.time_scale = s < 0 ? 0 : s; }
    void set_held(bool held) { time_.held = held; }
    // Focus changes reach components at the start of the next frame.
    void queue_focus(bool focused);
    // Runs after destruction, at the very end of each frame (scene changes, store flush).
    void add_end_of_frame_hook(std::function<void()> hook);

    Scenes& scenes() { return *scenes_; }

    // Destroys everything and starts again with a fresh clock (tests).
    void reset();

    // Internal: activation changes walk the hierarchy.
    void on_hierarchy_activation(GameObject& obj, bool active);
    void on_component_enabled(Component& c, bool enabled);
    void destroy_scene_objects(int scene);
    void flush_destroyed();
    // Internal: an object joins or leaves its scene's top level.
    void add_root(GameObject& obj);
    void remove_root(GameObject& obj);

private:
    void resume_routine(uint32_t slot);
    void release_routine(uint32_t slot);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Scenes> scenes_;
    TimeState time_;
};

// Game-facing facades over the world's clock.
struct Time {
    static float time_scale() { return world().time().time_scale; }
    static void set_time_scale(float s) { world().set_time_scale(s); }
    static float delta_time() { return world().time().delta_time; }
    static float unscaled_delta_time() { return world().time().unscaled_delta_time; }
    static float time() { return static_cast<float>(world().time().time); }
    static float real_time() { return static_cast<float>(world().time().real_time); }
    static uint64_t frame_count() { return world().time().frame; }
};

template <class T>
T* GameObject::add_component() {
    return static_cast<T*>(world().add_component(*this, Registry::of<T>()));
}

template <class T>
T* GameObject::get_component_in_children() const {
    if (T* t = get_component<T>()) return t;
    for (ObjectId c : children_)
        if (GameObject* o = world().object(c))
            if (T* t = o->get_component_in_children<T>()) return t;
    return nullptr;
}

template <class T>
T* Ref<T>::get() const {
    return static_cast<T*>(world().component(id_));
}

// Starts a routine owned by `owner`; its first step runs now.
inline void start_routine(Component& owner, Routine r) { world().start_routine(owner, std::move(r)); }

}  // namespace fd
