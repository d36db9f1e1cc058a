// Scenario expectations on the game's state: the scene, log lines since the last mark,
// objects' active flags, buttons, texts and component fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/scenario/steps.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

namespace fd {
namespace {

using namespace steps;

// Compares the state of the game with the words of a step, giving an empty string on a match and
// otherwise a message with what was expected and found. Each row of kSteps pairs a check of the
// words with a function that runs the step; the run functions index words without counting them,
// so they depend on the check having passed. `log mark` sets where the log expectations start
// searching. Flags and texts are read from a TARGET resolved when the step runs, while fields are
// found through the type registry.
std::string check_log_mark(const Words& w) { return need(w, 0, "log mark"); }
std::string run_log_mark(Scenario& s, const Words&) {
    s.mark_log();
    return "";
}

std::string check_expect_scene(const Words& w) { return need(w, 1, "expect scene SCENE"); }
std::string run_expect_scene(Scenario&, const Words& w) {
    const Scenes& sc = world().scenes();
    int32_t n;
    // A word that reads as an integer is compared with the build index, any other with the name.
    // "3" therefore means index 3, even if a scene is named "3".
    const bool match = read_int(w[0], n) ? sc.active_build_index() == n : sc.active_scene_name() == w[0];
    if (match) return "";
    return "expected scene " + dq(w[0]) + ", found " + dq(sc.active_scene_name()) + " (index " +
           std::to_string(sc.active_build_index()) + ")";
}

// ---- log lines since the last mark: exact or containing, present or absent ------------------

std::string check_log(const Words& w) { return need(w, 1, "expect log \"TEXT\""); }

// Serves all four log steps: `contains` picks substring or whole-line matching, `present` says
// which outcome passes. For `expect nolog` both are false, so one equal line makes found true and
// the step fails.
std::string log_expectation(Scenario& s, const std::string& text, bool contains, bool present) {
    bool found = false;
    for (const std::string& line : Log::lines_since(s.log_mark())) {
        // Plain assignment is enough because the loop stops at the first match; without the break
        // a later line would overwrite the result.
        found = contains ? line.find(text) != std::string::npos : line == text;
        if (found) break;
    }
    if (found == present) return "";
    const std::string what = contains ? "a log line containing " : "the log line ";
    return std::string(present ? "expected " : "expected no ") + what + dq(text) +
           (present ? ", found none since the last mark" : ", found one");
}
std::string run_log(Scenario& s, const Words& w) { return log_expectation(s, w[0], false, true); }
std::string run_log_containing(Scenario& s, const Words& w) { return log_expectation(s, w[0], true, true); }
std::string run_nolog(Scenario& s, const Words& w) { return log_expectation(s, w[0], false, false); }
std::string run_nolog_containing(Scenario& s, const Words& w) { return log_expectation(s, w[0], true, false); }

// ---- flags of a TARGET: "expect active TARGET true|false" and its kin ------------------------

std::string check_flag(const Words& w, const char* form) {
    // Filled only to prove that the word is a boolean; flag_expectation compares the word again.
    bool b;
    if (w.size() == 2 && read_bool(w[1], b)) return "";
    return std::string("expected \"") + form + "\"";
}

// `read` gives the flag of the object, or a failure.
template <class Read>
std::string flag_expectation(Scenario& s, const Words& w, Read read) {
    std::string err;
    GameObject* o = s.target(w[0], err);
    if (!o) return err;
    bool got = false;
    // A failure from `read` is kept apart from a false flag. Otherwise an object that lacks the
    // flag would satisfy an expectation of false.
    err = read(*o, got);
    if (!err.empty()) return err;
    // For "false" and a flag that is false, both sides are false and the step passes.
    if ((w[1] == "true") == got) return "";
    return "expected " + o->path() + " " + w[1] + ", found " + (got ? "true" : "false");
}

std::string check_active(const Words& w) { return check_flag(w, "expect active TARGET true|false"); }
// Reads the state within the hierarchy, while run_selfactive reads the object's own flag; the two
// steps may disagree about one object.
std::string run_active(Scenario& s, const Words& w) {
    return flag_expectation(s, w, [](GameObject& o, bool& b) {
        b = o.active_in_hierarchy();
        return std::string();
    });
}

std::string check_selfactive(const Words& w) { return check_flag(w, "expect selfactive TARGET true|false"); }
std::string run_selfactive(Scenario& s, const Words& w) {
    return flag_expectation(s, w, [](GameObject& o, bool& b) {
        b = o.active_self();
        return std::string();
    });
}

std::string check_interactable(const Words& w) { return check_flag(w, "expect interactable TARGET true|false"); }
std::string run_interactable(Scenario& s, const Words& w) {
    return flag_expectation(s, w, [](GameObject& o, bool& b) {
        auto* btn = o.get_component<Button>();
        // Without a Button the step fails whether true or false was expected.
        if (!btn) return o.path() + " has no Button";
        b = btn->interactable;
        return std::string();
    });
}

std::string check_text(const Words& w) { return need(w, 2, "expect text TARGET \"TEXT\""); }
std::string run_text(Scenario& s, const Words& w) {
    std::string err;
    auto* t = component_at<Text>(s, w[0], "Text", err);
    if (!t) return err;
    // The whole text must be equal, including case and spaces; there is no containing form as for
    // log lines.
    if (t->text == w[1]) return "";
    return "expected text " + dq(w[1]) + " on " + t->game_object().path() + ", found " + dq(t->text);
}

// ---- a field of the first live component of a type ------------------------------------------

// The field named by "Type.field"; nullptr, with the reason in `error`, otherwise.
const FieldInfo* field_of(const std::string& what, const TypeInfo** type, std::string& error) {
    // Splits at the first dot. `type` stays unset when there is no dot and is null for an unknown
    // type, so it may be read only after the lookup succeeded.
    const size_t dot = what.find('.');
    if (dot == std::string::npos) {
        error = "expected Type.field, found " + dq(what);
        return nullptr;
    }
    *type = Registry::find(what.substr(0, dot));
    if (!*type) {
        error = "unknown component type " + dq(what.substr(0, dot));
        return nullptr;
    }
    const FieldInfo* f = (*type)->field(what.substr(dot + 1));
    if (!f) error = (*type)->name + " has no field " + dq(what.substr(dot + 1));
    return f;
}

// Type and field names are verified before any component is needed. VALUE is not compared with the
// field's kind here, so an unfitting value shows up as a mismatch when the step runs.
std::string check_field(const Words& w) {
    if (w.size() != 2) return "expected \"expect field Type.field VALUE\"";
    const TypeInfo* t;
    std::string err;
    // The returned field is not needed; `err` is empty exactly when one was found.
    field_of(w[0], &t, err);
    return err;
}
std::string run_field(Scenario&, const Words& w) {
    const TypeInfo* t;
    std::string err;
    // Neither `f` nor `t` is tested, because check_field has made the same lookup on the same
    // words.
    const FieldInfo* f = field_of(w[0], &t, err);
    // The search goes by type, not by TARGET, so with several live components the one that
    // find_component returns is judged.
    Component* c = world().find_component(*t);
    if (!c) return "no live " + t->name + " in the loaded scenes";
    const std::string got = f->text(*c);
    // Equal text passes at once; these are read only for a single Float field, so lists and other
    // kinds need identical text. The tolerance is 1e-4 times the larger of 1 and the expected
    // size: 0.0001 for an expected 0.5, but 0.2 for 2000.
    double a, b;
    // Numbers compare within a relative tolerance, so "0.1" matches what a float holds.
    const bool same = got == w[1] || (f->type.kind == FieldKind::Float && !f->type.list && read_number(got, a) &&
                                      read_number(w[1], b) && std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)));
    if (same) return "";
    return "expected " + w[0] + " = " + w[1] + ", found " + got;
}

// The four log rows share one check of the words and differ only in the function run, where `~`
// selects the containing form.
const Entry kSteps[] = {
    {"log mark", {check_log_mark, run_log_mark}},
    {"expect scene", {check_expect_scene, run_expect_scene}},
    {"expect log", {check_log, run_log}},
    {"expect log~", {check_log, run_log_containing}},
    {"expect nolog", {check_log, run_nolog}},
    {"expect nolog~", {check_log, run_nolog_containing}},
    {"expect active", {check_active, run_active}},
    {"expect selfactive", {check_selfactive, run_selfactive}},
    {"expect interactable", {check_interactable, run_interactable}},
    {"expect text", {check_text, run_text}},
    {"expect field", {check_field, run_field}},
};
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
