// Object and component lifetime, activation, the scheduler and the frame loop.
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/input.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace fd {

namespace {

// Keeps the world of objects, components and routines alive and advances it one frame per
// World::step. Ids pair a slot index with a generation; freeing a slot raises the generation, so
// old ids resolve to null. World::destroy only marks and queues an object, and flush_destroyed
// later runs the closing callbacks and frees the memory. A frame runs focus events, starts,
// updates, contacts, timed invocations, routine wakes, destruction, scene work and end hooks, in
// that order. Callbacks may add or remove things, so loops here work on copies, by index, or
// through ids looked up again.
template <class T>
struct Slot {
    std::unique_ptr<T> owned;  // objects only; components are owned by their object
    T* ptr = nullptr;
    uint32_t gen = 1;
};

struct Wake {
    double at;
    uint64_t seq;
    uint32_t slot;
    uint32_t gen;
    uint64_t frame_added;
    // With std::greater the heap keeps the earliest time in front. Equal times fall back to `seq`,
    // so two wakes due at 3.0 run in the order they were scheduled.
    bool operator>(const Wake& o) const { return at != o.at ? at > o.at : seq > o.seq; }
};

struct Invocation {
    double at;
    uint64_t seq;
    // An id rather than a pointer: when the component is gone by the due time, the invocation is
    // simply dropped.
    ComponentId target;
    const OpInfo* op;
    bool operator>(const Invocation& o) const { return at != o.at ? at > o.at : seq > o.seq; }
};

// Owns one coroutine frame. A frame cannot be destroyed while its body is executing, so stopping a
// routine that is `running` only sets `cancelled`, and resume_routine frees it once control comes
// back.
struct RoutineSlot {
    Routine::Handle h;
    ComponentId owner;
    uint32_t gen = 1;
    bool running = false;
    bool cancelled = false;
};

// A free slot if there is one, else a new one at the end.
template <class V>
uint32_t take_slot(V& slots, std::vector<uint32_t>& free) {
    if (free.empty()) {
        // Growing the vector may move its elements, so references to slots taken before this call
        // are no longer valid. A reused slot, by contrast, keeps the generation raised when it was
        // freed.
        slots.push_back({});
        return static_cast<uint32_t>(slots.size() - 1);
    }
    uint32_t index = free.back();
    free.pop_back();
    return index;
}

template <class Q, class E>
void heap_push(Q& q, E e) {
    q.push_back(e);
    std::push_heap(q.begin(), q.end(), std::greater<>{});
}
template <class Q>
auto heap_pop(Q& q) {
    std::pop_heap(q.begin(), q.end(), std::greater<>{});
    auto e = q.back();
    q.pop_back();
    return e;
}

}  // namespace

struct World::Impl {
    std::vector<Slot<GameObject>> objects;
    std::vector<uint32_t> free_objects;
    std::vector<Slot<Component>> components;
    std::vector<uint32_t> free_components;

    // Components whose type has an update, in the order they were added. Ids of freed components
    // stay in until flush_destroyed sweeps them out.
    std::vector<ComponentId> updatables;
    std::vector<ComponentId> frame_buf;
    std::vector<ComponentId> pending_start;
    std::vector<ComponentId> start_buf;

    std::vector<RoutineSlot> routines;
    std::vector<uint32_t> free_routines;
    size_t live_routines = 0;
    // Scaled and real time advance at different rates, so each clock has its own heap. `deferred`
    // holds wakes that came due in the very frame that scheduled them.
    std::vector<Wake> scaled_wakes, real_wakes, deferred;
    std::vector<Invocation> invocations;
    // Shared by wakes and invocations, and raised with each one, to break ties between equal
    // times.
    uint64_t seq = 0;
    bool in_pass = false;

    uint64_t object_order = 0;
    std::vector<ObjectId> doomed;
    std::vector<int> focus_events;  // 1 gained, 0 lost
    // A deque: a hook may add another while it runs, and the running one must stay put.
    std::deque<std::function<void()>> end_hooks;

    struct SceneRoots {
        int scene;
        std::vector<GameObject*> list;  // creation order
    };
    std::vector<SceneRoots> roots;  // a handful: the persistent scene and the loaded ones

    // The result points into `roots`, so it is good only until a scene entry is added or erased.
    // Without `create`, a scene that has no roots gives null.
    std::vector<GameObject*>* roots_of(int scene, bool create) {
        for (auto& r : roots)
            if (r.scene == scene) return &r.list;
        if (!create) return nullptr;
        roots.push_back({scene, {}});
        return &roots.back().list;
    }
};

World::World() : impl_(std::make_unique<Impl>()), scenes_(std::make_unique<Scenes>()) {
    impl_->objects.push_back({});  // index 0 is never used, so Id{0,0} stays none
    impl_->components.push_back({});
    impl_->routines.push_back({});
}

World::~World() {
    // Frames of routines still sleeping at exit belong to no one else.
    for (auto& r : impl_->routines)
        if (r.h) r.h.destroy();
}

// ---- objects ------------------------------------------------------------------------------

GameObject* World::create_object(std::string name, int scene, GameObject* parent) {
    uint32_t index = take_slot(impl_->objects, impl_->free_objects);
    auto& slot = impl_->objects[index];
    slot.owned = std::make_unique<GameObject>();
    slot.ptr = slot.owned.get();
    GameObject* obj = slot.ptr;
    obj->name_ = std::move(name);
    obj->id_ = ObjectId{{index, slot.gen}};
    // Slot indices are reused and say nothing about age, so creation order needs this counter of
    // its own.
    obj->order_ = ++impl_->object_order;
    // A child takes its parent's scene; the `scene` argument counts for roots only.
    obj->scene_ = parent ? parent->scene_ : scene;
    obj->transform_.owner_ = obj;
    if (parent) {
        obj->parent_ = parent->id_;
        parent->children_.push_back(obj->id_);
    } else {
        add_root(*obj);
    }
    return obj;
}

GameObject* World::object(ObjectId id) const {
    if (!id || id.index >= impl_->objects.size()) return nullptr;
    const auto& s = impl_->objects[id.index];
    // If slot 7 was handed out at generation 1 and then freed, its generation is now 2. An old id
    // {7, 1} therefore gives null even when a new object lives in the slot.
    return s.gen == id.gen ? s.ptr : nullptr;
}

Component* World::component(ComponentId id) const {
    if (!id || id.index >= impl_->components.size()) return nullptr;
    const auto& s = impl_->components[id.index];
    return s.gen == id.gen ? s.ptr : nullptr;
}

Component* component_of(ComponentId id) { return world().component(id); }

void World::destroy(GameObject* obj) {
    if (!obj || obj->destroying_) return;
    // The flag makes a second destroy harmless. The object still resolves by id until
    // flush_destroyed, while a root leaves its scene's list at once. Descendants are not marked
    // until the flush.
    obj->destroying_ = true;
    if (!obj->parent_) remove_root(*obj);
    impl_->doomed.push_back(obj->id_);
}

void World::dont_destroy_on_load(GameObject* obj) {
    if (!obj) return;
    while (obj->parent()) obj = obj->parent();  // only whole trees survive
    // Walked again when the root is kept already: objects moved in since may still carry
    // their old scene.
    const bool moves = obj->scene_ != Scenes::kPersistent;
    // Must come before scene_ is overwritten below, because remove_root finds the list through it.
    if (moves) remove_root(*obj);
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = Scenes::kPersistent;
        for (ObjectId c : o->children_)
            if (GameObject* co = object(c)) stack.push_back(co);
    }
    // A root already being destroyed has left its list for good and must not be put back.
    if (moves && !obj->destroying_) add_root(*obj);
}

const std::vector<GameObject*>& World::roots(int scene) const {
    static const std::vector<GameObject*> none;
    const auto* list = impl_->roots_of(scene, false);
    return list ? *list : none;
}

// In creation order, so the order of the scene file, whatever slots the objects landed in.
void World::add_root(GameObject& obj) {
    auto& list = *impl_->roots_of(obj.scene_, true);
    // The list stays sorted by order_. With 2, 5 and 9 present, an object of order 7 that becomes
    // a root again goes in before 9, not at the end.
    auto at = std::upper_bound(list.begin(), list.end(), obj.order_,
                               [](uint64_t order, const GameObject* o) { return order < o->order_; });
    list.insert(at, &obj);
}

void World::remove_root(GameObject& obj) {
    auto* list = impl_->roots_of(obj.scene_, false);
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), &obj), list->end());
    // An emptied list is dropped with its scene entry, which makes `list` dangle, so nothing may
    // use it after this.
    if (list->empty())
        impl_->roots.erase(std::find_if(impl_->roots.begin(), impl_->roots.end(),
                                        [&](const Impl::SceneRoots& r) { return &r.list == list; }));
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    // Results come in slot order, which can differ from creation order once slots have been
    // reused.
    for (const auto& s : impl_->objects)
        if (s.ptr && !s.ptr->destroying_ && s.ptr->tag_ == tag && s.ptr->active_in_hierarchy())
            out.push_back(s.ptr);
    return out;
}

GameObject* World::find_with_tag(std::string_view tag) const {
    for (const auto& s : impl_->objects)
        if (s.ptr && !s.ptr->destroying_ && s.ptr->tag_ == tag && s.ptr->active_in_hierarchy())
            return s.ptr;
    return nullptr;
}

Component* World::find_component(const TypeInfo& type) const {
    // Matches the exact type only. Unlike the tag searches, it also returns components that are
    // disabled or sit on inactive objects.
    for (const auto& s : impl_->components)
        if (s.ptr && !s.ptr->destroyed_ && s.ptr->type_ == &type) return s.ptr;
    return nullptr;
}

Component* World::add_component(GameObject& obj, const TypeInfo& type) {
    std::unique_ptr<Component> c = type.create();
    uint32_t index = take_slot(impl_->components, impl_->free_components);
    auto& slot = impl_->components[index];
    slot.ptr = c.get();
    c->id_ = ComponentId{{index, slot.gen}};
    c->owner_ = obj.id_;
    c->type_ = &type;
    Component* raw = c.get();
    // The object now owns the component; the slot keeps only a raw pointer, cleared in
    // flush_destroyed.
    obj.components_.push_back(std::move(c));
    // Listed even while asleep or disabled, since step skips a component until it has started and
    // is live.
    if (type.has_update) impl_->updatables.push_back(raw->id_);
    // Added at run time to a live object: it comes to life at once.
    if (obj.awoken_ && obj.active_in_hierarchy()) {
        // Set before the call so that an activation set off from inside awake() does not run
        // awake() a second time.
        raw->awoken_ = true;
        guarded(raw, "awake", [&] { raw->awake(); });
        // enabled_ is read only after awake(), which may have switched the component off.
        if (raw->enabled_ && !raw->destroyed_) on_component_enabled(*raw, true);
    }
    return raw;
}

void World::awaken_scene(int scene) {
    std::vector<GameObject*> top = roots(scene);  // a copy: callbacks may create objects
    for (GameObject* root : top)
        if (root->active_self_) on_hierarchy_activation(*root, true);
        else root->awoken_ = true;  // inactive roots wake when activated
}

// Carries one activation change down the tree, parent before children. Waking calls awake once in
// a component's life and on_enable for those switched on; going inactive stops routines, then
// calls on_disable. A child whose own flag is off is skipped with its whole subtree, because its
// effective state does not change.
void World::on_hierarchy_activation(GameObject& obj, bool active) {
    obj.awoken_ = true;
    // Components of this object first, then the children that follow their parent.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->destroyed_) continue;
        ComponentId id = c->id_;
        if (active) {
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(c, "awake", [&] { c->awake(); });
                // awake may have led to this component being freed, so the id is looked up instead
                // of touching `c`.
                if (!component(id)) continue;
                // Its awake may have switched the object off (a music copy that removes itself).
                if (!obj.active_in_hierarchy() || obj.destroying_) return;
            }
            // enabled_ is the wish and live_enabled_ whether on_enable has been delivered. Testing
            // both avoids a repeat if a callback has already enabled the component.
            if (c->enabled_ && !c->live_enabled_) on_component_enabled(*c, true);
        } else {
            // Done for disabled components too, as switching a component off does not stop its
            // routines.
            stop_routines(*c);
            if (c->live_enabled_) on_component_enabled(*c, false);
        }
        // A callback may have changed this object's state; stop if it no longer matches.
        if ((obj.active_in_hierarchy() && !obj.destroying_) != active) return;
    }
    // A copy, because callbacks may add, remove or reparent children during the walk.
    std::vector<ObjectId> children = obj.children_;
    for (ObjectId cid : children) {
        GameObject* child = object(cid);
        if (!child || !child->active_self_) {
            if (child && active) child->awoken_ = true;
            continue;
        }
        on_hierarchy_activation(*child, active);
    }
}

void World::on_component_enabled(Component& c, bool enabled) {
    ComponentId id = c.id_;
    if (enabled) {
        // Set before the callback so that set_enabled(false) inside on_enable finds the component
        // live and delivers on_disable.
        c.live_enabled_ = true;
        guarded(&c, "on_enable", [&] { c.on_enable(); });
        // A component switched off and on again before its start is queued twice; step checks
        // started_ so that start runs once.
        if (component(id) && !c.started_) impl_->pending_start.push_back(id);
    } else {
        c.live_enabled_ = false;
        guarded(&c, "on_disable", [&] { c.on_disable(); });
    }
}

void World::flush_destroyed() {
    // on_disable and on_destroy may destroy further objects. Those land in the emptied queue, and
    // the loop goes on until nothing is left.
    while (!impl_->doomed.empty()) {
        std::vector<ObjectId> doomed;
        doomed.swap(impl_->doomed);
        for (ObjectId id : doomed) {
            GameObject* obj = object(id);
            // An object queued after its parent may have been freed along with it.
            if (!obj) continue;
            std::vector<GameObject*> order, stack{obj};
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                order.push_back(o);
                o->destroying_ = true;
                for (ObjectId c : o->children_)
                    if (GameObject* co = object(c)) stack.push_back(co);
            }
            // active_self_ is still true here. It is the destroying_ flag set on the tree above
            // that makes the walk see each object as no longer active, so it carries on to the end
            // instead of stopping after the first component.
            if (obj->awoken_ && obj->active_in_hierarchy()) on_hierarchy_activation(*obj, false);
            // Children hear on_destroy before their parent.
            for (auto it = order.rbegin(); it != order.rend(); ++it)
                for (auto& c : (*it)->components_) {
                    stop_routines(*c);
                    // Only components whose awake was called hear on_destroy, which keeps the two
                    // paired.
                    if (c->awoken_ && !c->destroyed_)
                        guarded(c.get(), "on_destroy", [&] { c->on_destroy(); });
                    c->destroyed_ = true;
                }
            if (GameObject* parent = obj->parent()) {
                auto& sib = parent->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), obj->id_), sib.end());
            }
            // Freed only after the whole tree has had its on_destroy calls, so those callbacks can
            // still reach each other's objects.
            for (GameObject* o : order) {
                for (auto& c : o->components_) {
                    auto& cs = impl_->components[c->id_.index];
                    cs.ptr = nullptr;
                    // From here ids held elsewhere resolve to null, before the slot is offered for
                    // reuse.
                    ++cs.gen;
                    impl_->free_components.push_back(c->id_.index);
                }
                auto& os = impl_->objects[o->id_.index];
                ++os.gen;
                impl_->free_objects.push_back(o->id_.index);
                os.ptr = nullptr;
                // Last, because it deletes `o` along with the components it owns.
                os.owned.reset();
            }
        }
    }
    auto& u = impl_->updatables;
    u.erase(std::remove_if(u.begin(), u.end(), [&](ComponentId id) { return !component(id); }),
            u.end());
}

void World::destroy_scene_objects(int scene) {
    // The whole list goes at once: one by one, each destroy would search it.
    std::vector<GameObject*> top;
    if (auto* list = impl_->roots_of(scene, false)) top.swap(*list);
    impl_->roots.erase(std::remove_if(impl_->roots.begin(), impl_->roots.end(),
                                      [&](const Impl::SceneRoots& r) { return r.scene == scene; }),
                       impl_->roots.end());
    // The scene's list is already gone, so remove_root inside destroy returns without searching.
    for (GameObject* root : top) destroy(root);
    flush_destroyed();
}

// ---- routines -----------------------------------------------------------------------------

void World::start_routine(Component& owner, Routine routine) {
    // From here the slot owns the coroutine frame, and release_routine is what destroys it.
    Routine::Handle h = routine.release();
    if (!h) return;
    uint32_t index = take_slot(impl_->routines, impl_->free_routines);
    RoutineSlot& slot = impl_->routines[index];
    slot.h = h;
    slot.owner = owner.id_;
    slot.running = false;
    slot.cancelled = false;
    // Needed before the first resume: schedule_wake copies slot and generation from the promise
    // into the Wake.
    h.promise().slot = index;
    h.promise().gen = slot.gen;
    ++impl_->live_routines;
    owner.routines_.push_back(index);
    // An inactive object cannot run routines, as with any other callback.
    if (!owner.game_object().active_in_hierarchy()) {
        // resume_routine skips the body of a cancelled routine and just releases it, so the frame
        // does not leak.
        slot.cancelled = true;
        report_fault(&owner, h.promise().where, "routine not started: the object is inactive");
    }
    resume_routine(index);
}

void World::resume_routine(uint32_t index) {
    Impl& m = *impl_;
    if (!m.routines[index].cancelled) {
        m.routines[index].running = true;
        Routine::Handle h = m.routines[index].h;
        h.resume();
        m.routines[index].running = false;
    }
    // Looked up again because the body may have started other routines and made the vector grow.
    RoutineSlot& after = m.routines[index];
    auto& p = after.h.promise();
    if (p.error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(p.error);
        } catch (const std::bad_alloc&) {
            // Running out of memory is passed on to the caller; other exceptions become a reported
            // fault that ends this routine alone.
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        report_fault(component(after.owner), p.where, what);
        after.cancelled = true;
    }
    // A routine that merely waits is neither done nor cancelled and keeps its slot until its wake
    // comes due.
    if (after.h.done() || after.cancelled) release_routine(index);
}

void World::schedule_wake(Routine::Handle h, double seconds, Clock clock) {
    const auto& p = h.promise();
    double now = clock == Clock::Scaled ? time_.time : time_.real_time;
    // A wait of 2 begun at scaled time 10 is due at 12, which takes 4 real seconds at time scale
    // 0.5. The frame number lets step hold back a wake that is due immediately.
    Wake w{now + seconds, impl_->seq++, p.slot, p.gen, time_.frame};
    heap_push(clock == Clock::Scaled ? impl_->scaled_wakes : impl_->real_wakes, w);
}

void WaitFor::await_suspend(Routine::Handle h) const { world().schedule_wake(h, seconds, clock); }

void World::release_routine(uint32_t index) {
    RoutineSlot& s = impl_->routines[index];
    // The owner may already be gone, for instance when a running routine destroyed the scene it
    // belongs to.
    if (Component* owner = component(s.owner)) {
        auto& mine = owner->routines_;
        mine.erase(std::remove(mine.begin(), mine.end(), index), mine.end());
    }
    s.h.destroy();
    s.h = {};
    // Wakes of this routine may still sit in a heap. The raised generation lets step recognise and
    // drop them even after the slot is reused.
    ++s.gen;
    impl_->free_routines.push_back(index);
    --impl_->live_routines;
}

void World::stop_routines(Component& owner) {
    // A copy: releasing a slot edits the owner's list.
    std::vector<uint32_t> mine = owner.routines_;
    for (uint32_t i : mine) {
        RoutineSlot& s = impl_->routines[i];
        if (!s.h || s.cancelled) continue;
        s.cancelled = true;
        // A running routine is on the call stack right now; resume_routine releases it when the
        // body next suspends or ends.
        if (!s.running) release_routine(i);
    }
}

size_t World::routine_count() const { return impl_->live_routines; }

void World::invoke(Component& owner, const OpInfo& op, float delay) {
    // Runs on scaled time, with negative delays counted as 0. A delay of 0 asked for in update()
    // is due in the same frame, because invocations are handled after updates.
    heap_push(impl_->invocations,
              Invocation{time_.time + std::max(0.0f, delay), impl_->seq++, owner.id_, &op});
}

void Component::invoke(std::string_view op, float delay) {
    const OpInfo* info = type_->op(op, ArgKind::None);
    // An unknown name is reported as a fault at the time of the request, and nothing is scheduled.
    if (!info) {
        world().report_fault(this, "invoke",
                             "no operation \"" + std::string(op) + "\" without argument on " +
                                 type_->name);
        return;
    }
    world().invoke(*this, *info, delay);
}

void World::send_message(GameObject& obj, std::string_view op) {
    ObjectId id = obj.id_;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->destroyed_) continue;
        if (const OpInfo* info = c->type_->op(op, ArgKind::None)) {
            ComponentId cid = c->id_;
            guarded(c, op, [&] { info->call(*c, Arg{}); });
            // The operation may have freed the object being walked or the component just called.
            // Either one ends the delivery to the remaining components.
            if (!object(id) || !component(cid)) return;
        }
    }
}

// Builds a line such as "fault in Root/Door (Mover.update): ...". When the owning object is gone,
// only the part in parentheses is left; without a component it reads "? update".
void World::report_fault(const Component* c, std::string_view op, std::string_view what) {
    std::string where = "?";
    if (c && object(c->owner_)) where = object(c->owner_)->path() + " (" + c->type_->name;
    else if (c) where = "(" + c->type_->name;
    if (c) where += "." + std::string(op) + ")";
    else where += " " + std::string(op);
    Log::engine(LogLevel::Error, "fault in " + where + ": " + std::string(what));
}

// ---- frame loop ---------------------------------------------------------------------------

void World::queue_focus(bool focused) { impl_->focus_events.push_back(focused ? 1 : 0); }

void World::add_end_of_frame_hook(std::function<void()> hook) {
    impl_->end_hooks.push_back(std::move(hook));
}

void World::step(float real_dt) {
    Impl& m = *impl_;
    Input::begin_frame();
    ++time_.frame;
    time_.unscaled_delta_time = real_dt;
    // With real_dt 0.02 and time scale 0.5, game time moves by 0.01. While held, game and audio
    // time stand still but real_time goes on, so waits on the real clock still end.
    time_.delta_time = time_.held ? 0.0f : real_dt * time_.time_scale;
    time_.time += time_.delta_time;
    time_.real_time += real_dt;
    if (!time_.held) time_.audio_time += real_dt;

    // Focus and pause, as a phone reports them.
    std::vector<int> focus;
    // Taken out first, so a focus change queued by one of these callbacks waits for the next
    // frame.
    focus.swap(m.focus_events);
    for (int f : focus) {
        // By index: a callback may add components.
        for (size_t i = 1; i < m.components.size(); ++i) {
            Component* c = m.components[i].ptr;
            if (!c || !c->live_enabled_) continue;
            ComponentId id = c->id_;
            // A gain is told as pause(false), then focus(true); a loss as focus(false), then
            // pause(true). The second call is skipped if the first one freed the component.
            guarded(c, f ? "on_application_pause" : "on_application_focus",
                    [&] { f ? c->on_application_pause(false) : c->on_application_focus(false); });
            if (!component(id)) continue;
            guarded(c, f ? "on_application_focus" : "on_application_pause",
                    [&] { f ? c->on_application_focus(true) : c->on_application_pause(true); });
        }
    }

    // Scene start for everything enabled since the last frame.
    for (int round = 0; round < 16 && !m.pending_start.empty(); ++round) {
        // A start() may enable more components, which get their start in a later round of the same
        // frame. The limit of 16 keeps an endless chain from hanging the frame; whatever is left
        // waits for the next one.
        m.start_buf.clear();
        m.start_buf.swap(m.pending_start);
        for (ComponentId id : m.start_buf) {
            Component* c = component(id);
            if (!c || c->started_ || !c->live_enabled_) continue;
            // Set before the call, so a start() that fails is not tried again.
            c->started_ = true;
            guarded(c, "start", [&] { c->start(); });
        }
    }

    // A snapshot: a component added during an update is not updated until the next frame.
    m.frame_buf.assign(m.updatables.begin(), m.updatables.end());
    for (ComponentId id : m.frame_buf) {
        Component* c = component(id);
        // An object passed to destroy earlier in this pass is still whole, so its components go on
        // being updated until the flush at the end of the frame.
        if (!c || !c->started_ || !c->live_enabled_) continue;
        guarded(c, "update", [&] { c->update(); });
    }

    layer_hooks::run_contact_pass();

    // Timed invocations, then routines; nothing scheduled during this pass runs in it.
    while (!m.invocations.empty() && m.invocations.front().at <= time_.time) {
        // Popped before the call, because the operation may push new invocations and rearrange the
        // heap.
        Invocation inv = heap_pop(m.invocations);
        if (Component* c = component(inv.target))
            guarded(c, inv.op->name, [&] { inv.op->call(*c, Arg{}); });
    }
    for (auto* queue : {&m.scaled_wakes, &m.real_wakes}) {
        double now = queue == &m.scaled_wakes ? time_.time : time_.real_time;
        m.deferred.clear();
        while (!queue->empty() && queue->front().at <= now) {
            Wake w = heap_pop(*queue);
            // A wait of 0 is due at once. Without this test, a routine looping on such waits would
            // be woken again and again and the loop would never end, so its wake is set aside
            // until the next frame.
            if (w.frame_added == time_.frame) {
                m.deferred.push_back(w);
                continue;
            }
            const RoutineSlot& s = m.routines[w.slot];
            // Drops wakes whose routine has ended or been stopped, or whose slot now holds another
            // routine.
            if (!s.h || s.gen != w.gen || s.cancelled) continue;
            resume_routine(w.slot);
        }
        for (const Wake& w : m.deferred) heap_push(*queue, w);
    }

    // Pointers to objects destroyed by the callbacks above stay usable up to this flush.
    flush_destroyed();
    scenes_->end_of_frame();
    // By index: a hook may add another (a service installing its pump on first use).
    for (size_t i = 0; i < m.end_hooks.size(); ++i) m.end_hooks[i]();
    Input::end_frame();
}

void World::reset() {
    for (auto& s : impl_->objects)
        if (s.ptr && !s.ptr->parent_) destroy(s.ptr);
    // Comes before the queues are cleared, since the closing callbacks may still schedule work
    // that must not survive the reset. Slots and generations are kept, so ids from before the
    // reset stay invalid.
    flush_destroyed();
    impl_->scaled_wakes.clear();
    impl_->real_wakes.clear();
    impl_->invocations.clear();
    impl_->pending_start.clear();
    impl_->focus_events.clear();
    impl_->end_hooks.clear();
    impl_->roots.clear();
    scenes_->reset();
    layer_hooks::run_resets();
    Input::reset();
    time_ = TimeState{};
}

// ---- GameObject, Transform, Component ----------------------------------------------------

GameObjectRef::GameObjectRef(const GameObject* obj) : id_(obj ? obj->id() : ObjectId{}) {}
// Looked up on every use, so a reference to a destroyed object turns null by itself; operator->
// throws in that case.
GameObject* GameObjectRef::get() const { return world().object(id_); }
GameObject* GameObjectRef::operator->() const {
    GameObject* o = get();
    if (!o) throw NullReference("reference to a missing object");
    return o;
}

bool GameObject::active_in_hierarchy() const {
    const GameObject* o = this;
    while (o) {
        if (!o->active_self_) return false;
        o = o->parent();
    }
    return true;
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    bool was = active_in_hierarchy();
    active_self_ = on;
    bool now = active_in_hierarchy();
    // Callbacks follow the effective state only. Flipping the flag under an inactive parent leaves
    // `was` and `now` both false, so just the flag is stored.
    if (was != now && (awoken_ || now)) {
        // Objects of a scene still being built wake with the rest of it.
        if (world().scenes().is_loaded(scene_) || scene_ == Scenes::kPersistent)
            world().on_hierarchy_activation(*this, now);
    }
}

GameObject* GameObject::parent() const { return world().object(parent_); }

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return world().object(children_[index]);
}

void GameObject::set_parent(GameObject* p, bool keep_world) {
    // Read before the links change, because both values are worked out through the current parent.
    // Scale is not carried over, so the size in the world may change even with keep_world.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    if (GameObject* old = parent()) {
        auto& sib = old->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), id_), sib.end());
    } else if (!parent_) {
        // Only a true root is in a scene's list. This has to happen while scene_ still names the
        // old scene.
        world().remove_root(*this);
    }
    parent_ = p ? p->id_ : ObjectId{};
    if (p) {
        p->children_.push_back(id_);
        // Only this object takes the new scene; its descendants keep their old one, which is why
        // dont_destroy_on_load walks the whole tree.
        scene_ = p->scene_;
    } else if (!destroying_) {
        world().add_root(*this);
    }
    if (keep_world) {
        transform_.set_position(pos);
        transform_.set_rotation(rot);
    }
    layer_hooks::run_reparented(*this);
}

Component* GameObject::get_component(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->type_ == &type && !c->destroyed_) return c.get();
    return nullptr;
}

Component* GameObject::add_component(const TypeInfo& type) {
    return world().add_component(*this, type);
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
    return p;
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

int Transform::child_count() const { return static_cast<int>(owner_->children_.size()); }

Transform& Transform::child(int index) const {
    GameObject* c = owner_->child(index);
    if (!c)
        throw std::out_of_range(owner_->path() + " has no child " + std::to_string(index) + " (it has " +
                                std::to_string(child_count()) + ")");
    return c->transform();
}

namespace {
uint64_t g_pose_stamp = 0;  // transforms live on the main thread

template <class T>
bool same_bits(const T& a, const T& b) {
    // Comparing bits lets a NaN match itself, so it does not force a rebuild on each call. 0.0 and
    // -0.0 count as different, which costs only one needless rebuild.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Recomputes the world pose only when something it depends on has changed. The local fields can be
// written directly, so they are compared with the values last seen. The parent is brought up to
// date first: if its stamp went from 5 to 8, a child that recorded 5 rebuilds. Stamps are never
// shared between transforms, so a change of parent shows up the same way.
const Transform::WorldPose& Transform::cached() const {
    const Transform* p = parent();
    const WorldPose* up = p ? &p->cached() : nullptr;
    // Real stamps start at 1, which leaves 0 to mean no parent here and never computed in w.stamp.
    const uint64_t parent_stamp = up ? up->stamp : 0;
    WorldPose& w = pose_;
    if (w.stamp != 0 && w.parent_stamp == parent_stamp && same_bits(w.seen_position, local_position) &&
        same_bits(w.seen_rotation, local_rotation) && same_bits(w.seen_scale, local_scale))
        return w;
    Mat4 local = Mat4::trs(local_position, local_rotation, local_scale);
    w.matrix = up ? up->matrix * local : local;
    w.rotation = up ? up->rotation * local_rotation : local_rotation;
    w.lossy_scale = up ? fd::scale(up->lossy_scale, local_scale) : local_scale;
    w.seen_position = local_position;
    w.seen_rotation = local_rotation;
    w.seen_scale = local_scale;
    w.parent_stamp = parent_stamp;
    w.stamp = ++g_pose_stamp;
    return w;
}

Vec3 Transform::position() const {
    if (Transform* p = parent()) return p->local_to_world().transform_point(local_position);
    return local_position;
}

Quat Transform::rotation() const { return cached().rotation; }

Vec3 Transform::lossy_scale() const { return cached().lossy_scale; }

void Transform::set_position(Vec3 world_pos) {
    if (Transform* p = parent()) local_position = p->world_to_local().transform_point(world_pos);
    else local_position = world_pos;
}

void Transform::set_rotation(Quat world_rot) {
    // World rotation is parent times local, so local is the parent's inverse times world.
    // Normalizing keeps rounding errors from building up.
    if (Transform* p = parent()) local_rotation = (p->rotation().inverse() * world_rot).normalized();
    else local_rotation = world_rot.normalized();
}

void Transform::look_at(Vec3 world_point, Vec3 up) {
    Vec3 dir = world_point - position();
    // A point this close gives no usable direction, so the rotation stays as it is.
    if (dir.length() < 1e-6f) return;
    set_rotation(Quat::look_rotation(dir, up));
}

GameObject& Component::game_object() const {
    GameObject* o = world().object(owner_);
    if (!o) throw NullReference("component of a destroyed object");
    return *o;
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    GameObject* o = world().object(owner_);
    // On an inactive or not yet awoken object only the wish is stored; on_hierarchy_activation or
    // add_component acts on it later.
    if (!o || destroyed_ || !awoken_ || !o->active_in_hierarchy()) return;
    if (on && !live_enabled_) world().on_component_enabled(*this, true);
    if (!on && live_enabled_) world().on_component_enabled(*this, false);
}

// live_enabled_ is cleared when the object goes inactive as well, so there is no need to walk up
// the parents here.
bool Component::is_active_and_enabled() const { return live_enabled_ && !destroyed_; }

}  // namespace fd
