// Hook lists filled at static-init time, read by the world and the engine.
#include "engine/core/layer_hooks.h"

#include <algorithm>
#include <cstring>

namespace fd::layer_hooks {
namespace {
// Function-local so a static initialiser in another file can register before main.
Fn& contact_pass() {
    static Fn fn = nullptr;
    return fn;
}
ObjectFn& reparented() {
    static ObjectFn fn = nullptr;
    return fn;
}
std::vector<Fn>& resets() {
    static std::vector<Fn> list;
    return list;
}
std::vector<EngineReset>& engine_list() {
    static std::vector<EngineReset> list;
    return list;
}
}  // namespace

void set_contact_pass(Fn fn) { contact_pass() = fn; }
void add_reset(Fn fn) { resets().push_back(fn); }
void set_reparented(ObjectFn fn) { reparented() = fn; }

void add_engine_reset(Layer layer, const char* name, Fn fn) {
    auto& list = engine_list();
    list.push_back({layer, name, fn});
    // Highest layer first; by name within a layer, so the order never depends on link order.
    std::stable_sort(list.begin(), list.end(), [](const EngineReset& a, const EngineReset& b) {
        if (a.layer != b.layer) return a.layer > b.layer;
        return std::strcmp(a.name, b.name) < 0;
    });
}

void run_contact_pass() {
    if (Fn fn = contact_pass()) fn();
}

void run_resets() {
    for (Fn fn : resets()) fn();
}

void run_reparented(GameObject& obj) {
    if (ObjectFn fn = reparented()) fn(obj);
}

const std::vector<EngineReset>& engine_resets() { return engine_list(); }

}  // namespace fd::layer_hooks
