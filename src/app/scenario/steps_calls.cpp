// Scenario steps that act on the game as a player or tester would: the back key, focus,
// pressing a button, calling a registered operation.
#include <string>
#include <vector>

#include "app/scenario/steps.h"
#include "engine/core/input.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

namespace fd {
namespace {

using namespace steps;

// The operations named by "Type.operation"; empty, with the reason in `error`, otherwise.
std::vector<const OpInfo*> ops_of(const std::string& what, const TypeInfo** type, std::string& error) {
    // The first dot splits the words: "A.b.c" means type "A" and operation "b.c". Without a dot
    // `type` is left unset, so callers must not read it after that failure.
    const size_t dot = what.find('.');
    if (dot == std::string::npos) {
        error = "expected Type.operation, found " + dq(what);
        return {};
    }
    *type = Registry::find(what.substr(0, dot));
    if (!*type) {
        error = "unknown component type " + dq(what.substr(0, dot));
        return {};
    }
    // Several operations may share a name; the callers choose among them by whether an argument
    // was given.
    auto ops = (*type)->ops_named(what.substr(dot + 1));
    if (ops.empty()) error = (*type)->name + " has no operation " + dq(what.substr(dot + 1));
    return ops;
}

std::string check_key(const Words& w) {
    // "back" is the one key this step knows, which is why run_key can ignore its words.
    if (w.size() == 1 && w[0] == "back") return "";
    return "expected \"key back\"";
}
std::string run_key(Scenario&, const Words&) {
    Input::tap(Key::Escape);
    return "";
}

std::string check_focus(const Words& w) {
    bool b;
    if (w.size() == 1 && read_bool(w[0], b)) return "";
    return "expected \"focus true|false\"";
}
std::string run_focus(Scenario&, const Words& w) {
    world().queue_focus(w[0] == "true");
    return "";
}

std::string check_press(const Words& w) { return need(w, 1, "press TARGET"); }
std::string run_press(Scenario& s, const Words& w) {
    std::string err;
    auto* b = component_at<Button>(s, w[0], "Button to press", err);
    if (!b) return err;
    // The step itself tests the active and interactable states before click(), so a press on a
    // button that is not ready fails the scenario with a reason.
    GameObject* o = &b->game_object();
    if (!o->active_in_hierarchy()) return "cannot press " + o->path() + ": it is not active";
    if (!b->interactable) return "cannot press " + o->path() + ": the button is not interactable";
    b->click();
    return "";
}

// Type, operation and argument count are settled here without looking up the target, which
// run_invoke resolves when the step runs.
std::string check_invoke(const Words& w) {
    if (w.size() < 2 || w.size() > 3) return "expected \"invoke TARGET Type.operation [ARG]\"";
    const TypeInfo* t;
    std::string err;
    auto ops = ops_of(w[1], &t, err);
    if (ops.empty()) return err;
    const bool want_arg = w.size() == 3;
    // One fitting operation is enough. With two words want_arg is false, so an operation without
    // an argument must exist under that name.
    for (const OpInfo* o : ops)
        if ((o->arg != ArgKind::None) == want_arg) return "";
    // Getting here means no operation fitted: either none takes an argument, or each needs one.
    // ops[0] exists because the empty list returned earlier.
    return w[1] + (want_arg ? " takes no argument" : std::string(" needs ") + arg_kind_name(ops[0]->arg));
}
std::string run_invoke(Scenario& s, const Words& w) {
    std::string err;
    GameObject* o = s.target(w[0], err);
    if (!o) return err;
    const TypeInfo* t;
    // The result is used without testing for failure, so `t` is valid only for words that passed
    // check_invoke.
    auto ops = ops_of(w[1], &t, err);
    Component* c = o->get_component(*t);
    if (!c) return o->path() + " has no " + t->name;
    const bool with_arg = w.size() == 3;
    for (const OpInfo* op : ops) {
        // Same test as in check_invoke; change both together, or accepted steps end at "no
        // matching operation".
        if ((op->arg != ArgKind::None) != with_arg) continue;
        Arg arg;
        // An object argument is a TARGET, resolved through the scenario at this moment, and handed
        // over as the object's id instead of a pointer.
        if (op->arg == ArgKind::Object) {
            GameObject* to = s.target(w[2], err);
            if (!to) return err;
            arg = to->id();
        } else if (with_arg) {
            // The first operation that takes an argument decides how the word is read. If reading
            // fails, the step fails without trying another of the same name.
            if (err = read_arg(w[2], *op, arg); !err.empty()) return err;
        }
        // Success means the call was made; what it did is left to later expectations.
        world().guarded(c, op->name, [&] { op->call(*c, arg); });
        return "";
    }
    return "no matching operation";
}

const Entry kSteps[] = {
    {"key", {check_key, run_key}},
    {"focus", {check_focus, run_focus}},
    {"press", {check_press, run_press}},
    {"invoke", {check_invoke, run_invoke}},
};
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
