// Hook lists filled at static-init time, read by the world.
#include "engine/core/layer_hooks.h"

#include <vector>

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
}  // namespace

void set_contact_pass(Fn fn) { contact_pass() = fn; }
void add_reset(Fn fn) { resets().push_back(fn); }
void set_reparented(ObjectFn fn) { reparented() = fn; }

void run_contact_pass() {
    if (Fn fn = contact_pass()) fn();
}

void run_resets() {
    for (Fn fn : resets()) fn();
}

void run_reparented(GameObject& obj) {
    if (ObjectFn fn = reparented()) fn(obj);
}

}  // namespace fd::layer_hooks
