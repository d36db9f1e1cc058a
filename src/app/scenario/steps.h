// Helpers the step files share: quoting, word-count checks, word tables, targets' components.
#pragma once

#include <cstddef>
#include <string>

#include "app/scenario/scenario.h"
#include "engine/core/engine.h"

namespace fd::steps {

inline std::string dq(const std::string& s) { return "\"" + s + "\""; }

// "" when the step has `n` words after its name, else the form it expects.
inline std::string need(const Words& w, size_t n, const char* form) {
    return w.size() == n ? "" : std::string("expected \"") + form + "\"";
}

// "TARGET X Y Z [TOLERANCE]", the tolerance 0 or more.
inline bool target_and_xyz(const Words& w) {
    double d = 0;
    bool ok = w.size() == 4 || w.size() == 5;
    for (size_t i = 1; ok && i < w.size(); ++i) ok = read_number(w[i], d);
    return ok && (w.size() == 4 || d >= 0);
}

// The TARGET and numbers of such a step, checked already; `tol` keeps its default
// when the step gives none. Null, with the failure in `err`, when TARGET names nothing.
inline GameObject* target_xyz(Scenario& s, const Words& w, Vec3& xyz, double& tol, std::string& err) {
    GameObject* o = s.target(w[0], err);
    double v[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) read_number(w[i + 1], v[i]);
    xyz = {float(v[0]), float(v[1]), float(v[2])};
    if (w.size() == 5) read_number(w[4], tol);
    return o;
}

// A word of a fixed vocabulary and the value it stands for.
template <class T>
struct Word {
    const char* word;
    T value;
};

template <class T, size_t N>
bool lookup(const Word<T> (&table)[N], const std::string& word, T& out) {
    for (const auto& e : table)
        if (word == e.word) {
            out = e.value;
            return true;
        }
    return false;
}

// The component of type T on TARGET; nullptr, with the failure in `err`, otherwise.
template <class T>
T* component_at(Scenario& s, const std::string& target, const char* what, std::string& err) {
    GameObject* o = s.target(target, err);
    if (!o) return nullptr;
    T* c = o->get_component<T>();
    if (!c) err = o->path() + " has no " + what;
    return c;
}

// One step name and its two halves, for a file's table of steps.
struct Entry {
    const char* name;
    StepKind kind;
};

template <size_t N>
bool add_steps(const Entry (&table)[N]) {
    for (const Entry& e : table) Scenario::add_step(e.name, e.kind);
    return true;
}

}  // namespace fd::steps
