// Scenario steps: store, network, scenes, frames, input, calls and expectations.
#include "app/scenario/scenario.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/game.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/input_file.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"

namespace fd {
namespace {

std::map<std::string, Scenario::StepKind>& kinds() {
    static std::map<std::string, Scenario::StepKind> k;
    return k;
}

std::string dq(const std::string& s) { return "\"" + s + "\""; }

// Words after the step name, with a count check.
std::string need(const std::vector<std::string>& w, size_t n, const char* form) {
    return w.size() == n ? "" : std::string("expected \"") + form + "\"";
}

const FieldInfo* field_of(const std::string& what, const TypeInfo** type, std::string& error) {
    size_t dot = what.find('.');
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

std::vector<const OpInfo*> ops_of(const std::string& what, const TypeInfo** type, std::string& error) {
    size_t dot = what.find('.');
    if (dot == std::string::npos) {
        error = "expected Type.operation, found " + dq(what);
        return {};
    }
    *type = Registry::find(what.substr(0, dot));
    if (!*type) {
        error = "unknown component type " + dq(what.substr(0, dot));
        return {};
    }
    auto ops = (*type)->ops_named(what.substr(dot + 1));
    if (ops.empty()) error = (*type)->name + " has no operation " + dq(what.substr(dot + 1));
    return ops;
}

std::vector<std::string> lines_since(size_t mark) { return Log::lines_since(mark); }

// The component of type T on TARGET; nullptr, with the failure in `err`, otherwise.
template <class T>
T* component_at(Scenario& s, const std::string& target, const char* what, std::string& err) {
    GameObject* o = s.target(target, err);
    if (!o) return nullptr;
    T* c = o->get_component<T>();
    if (!c) err = o->path() + " has no " + what;
    return c;
}

// A step of one number, 0 or more: "frames N", "seconds S", "timescale X".
// `max` keeps the frames it asks for countable.
Scenario::StepKind number_step(const char* form, bool whole, double max,
                               std::function<void(Scenario&, double)> act) {
    auto read = [whole, max](const std::vector<std::string>& w, double& out) {
        int32_t i;
        if (w.size() != 1) return false;
        if (whole) {
            if (!word_to_int(w[0], i)) return false;
            out = i;
        } else if (!word_to_number(w[0], out)) {
            return false;
        }
        return out >= 0 && out <= max;
    };
    return {[read, form, max](const std::vector<std::string>& w) {
                double d;
                return read(w, d) ? std::string()
                                  : std::string("expected \"") + form + "\", from 0 to " +
                                        std::to_string(static_cast<long long>(max));
            },
            [read, act](Scenario& s, const std::vector<std::string>& w) {
                double d = 0;
                read(w, d);
                act(s, d);
                return std::string();
            }};
}

// The check of a "KEY INT" step.
std::function<std::string(const std::vector<std::string>&)> key_and_int(const char* form) {
    return [form](const std::vector<std::string>& w) {
        int32_t v;
        if (w.size() == 2 && word_to_int(w[1], v)) return std::string();
        return std::string("expected \"") + form + "\"";
    };
}

void add_builtin_steps() {
    auto& k = kinds();
    k["prefs set"] = {key_and_int("prefs set KEY INT"),
                      [](Scenario&, auto& w) {
                          int32_t v;
                          word_to_int(w[1], v);
                          PlayerPrefs::SetInt(w[0], v);
                          return std::string();
                      }};
    k["prefs clear"] = {[](auto& w) { return need(w, 0, "prefs clear"); },
                        [](Scenario&, auto&) {
                            PrefsStore::global().clear();
                            return std::string();
                        }};
    k["network"] = {[](auto& w) {
                        if (w.size() == 1 && (w[0] == "none" || w[0] == "mobile" || w[0] == "lan")) return std::string();
                        return std::string("expected \"network none|mobile|lan\"");
                    },
                    [](Scenario&, auto& w) {
                        auto* net = dynamic_cast<ScriptedNetwork*>(&Application::network());
                        if (!net) return std::string("the network is not scripted in this run");
                        net->state = w[0] == "none"     ? NetworkReachability::NotReachable
                                     : w[0] == "mobile" ? NetworkReachability::ViaCarrierDataNetwork
                                                        : NetworkReachability::ViaLocalAreaNetwork;
                        return std::string();
                    }};
    k["ping"] = {[](auto& w) {
                     if (w.size() == 1 && (w[0] == "answer" || w[0] == "silent")) return std::string();
                     return std::string("expected \"ping answer|silent\"");
                 },
                 [](Scenario&, auto& w) {
                     auto* net = dynamic_cast<ScriptedNetwork*>(&Application::network());
                     if (!net) return std::string("the network is not scripted in this run");
                     net->answer_pings = w[0] == "answer";
                     return std::string();
                 }};
    k["platform"] = {[](auto& w) {
                         if (w.size() == 1 && (w[0] == "android" || w[0] == "iphone")) return std::string();
                         return std::string("expected \"platform android|iphone\"");
                     },
                     [](Scenario&, auto& w) {
                         Application::set_platform(w[0] == "iphone" ? RuntimePlatform::IPhonePlayer
                                                                    : RuntimePlatform::Android);
                         return std::string();
                     }};
    k["random seed"] = number_step("random seed N", true, INT32_MAX,
                                   [](Scenario&, double n) { Random::seed(static_cast<uint32_t>(n)); });
    k["load"] = {[](auto& w) { return need(w, 1, "load SCENE"); },
                 [](Scenario& s, auto& w) {
                     // Between frames the load happens at once, as at start-up.
                     std::string file;
                     int index = -1;
                     int32_t n;
                     const auto& table = world().scenes().build_table();
                     if (word_to_int(w[0], n)) index = n;
                     else if (w[0].ends_with(".yaml")) file = (std::filesystem::path(s.dir()) / w[0]).string();
                     else index = world().scenes().build_index_of(w[0]);
                     if (file.empty()) {
                         if (index < 0 || index >= static_cast<int>(table.size()))
                             return "no scene " + dq(w[0]) + " in the build table";
                         file = (std::filesystem::path(Assets::root()) / table[index].file).string();
                     }
                     std::vector<std::string> errors;
                     if (!world().scenes().load_now(file, index, errors)) {
                         std::string msg = "scene " + dq(w[0]) + " not loaded:";
                         for (auto& e : errors) msg += "\n  " + e;
                         return msg;
                     }
                     return std::string();
                 }};
    k["frames"] = number_step("frames N", true, INT32_MAX, [](Scenario& s, double n) { s.run_frames(long(n)); });
    // Whatever the time scale: S seconds of frames.
    k["seconds"] = number_step("seconds S", false, kMaxRunSeconds, [](Scenario& s, double d) {
        s.run_frames(frames_for_seconds(d, s.game().dt()));
    });
    k["timescale"] = number_step("timescale X", false, kMaxTimeScale,
                                 [](Scenario&, double d) { world().set_time_scale(static_cast<float>(d)); });
    k["key"] = {[](auto& w) {
                    if (w.size() == 1 && w[0] == "back") return std::string();
                    return std::string("expected \"key back\"");
                },
                [](Scenario&, auto&) {
                    Input::tap(Key::Escape);
                    return std::string();
                }};
    k["focus"] = {[](auto& w) {
                      bool b;
                      if (w.size() != 1 || !word_to_bool(w[0], b)) return std::string("expected \"focus true|false\"");
                      return std::string();
                  },
                  [](Scenario&, auto& w) {
                      world().queue_focus(w[0] == "true");
                      return std::string();
                  }};
    k["press"] = {[](auto& w) { return need(w, 1, "press TARGET"); },
                  [](Scenario& s, auto& w) {
                      std::string err;
                      auto* b = component_at<Button>(s, w[0], "Button to press", err);
                      if (!b) return err;
                      GameObject* o = &b->game_object();
                      if (!o->active_in_hierarchy()) return "cannot press " + o->path() + ": it is not active";
                      if (!b->interactable) return "cannot press " + o->path() + ": the button is not interactable";
                      b->click();
                      return std::string();
                  }};
    k["invoke"] = {[](auto& w) {
                       if (w.size() < 2 || w.size() > 3) return std::string("expected \"invoke TARGET Type.operation [ARG]\"");
                       const TypeInfo* t;
                       std::string err;
                       auto ops = ops_of(w[1], &t, err);
                       if (ops.empty()) return err;
                       bool want_arg = w.size() == 3, found = false;
                       for (auto* o : ops) found |= (o->arg != ArgKind::None) == want_arg;
                       if (!found)
                           return w[1] + (want_arg ? " takes no argument" : std::string(" needs ") + arg_kind_name(ops[0]->arg));
                       return std::string();
                   },
                   [](Scenario& s, auto& w) {
                       std::string err;
                       GameObject* o = s.target(w[0], err);
                       if (!o) return err;
                       const TypeInfo* t;
                       auto ops = ops_of(w[1], &t, err);
                       Component* c = o->get_component(*t);
                       if (!c) return o->path() + " has no " + t->name;
                       for (const OpInfo* op : ops) {
                           Arg arg;
                           if (w.size() == 2) {
                               if (op->arg != ArgKind::None) continue;
                           } else {
                               const std::string& a = w[2];
                               bool b;
                               int32_t i;
                               double d;
                               switch (op->arg) {
                                   case ArgKind::None: continue;
                                   case ArgKind::Bool:
                                       if (!word_to_bool(a, b)) return "expected true or false, found " + dq(a);
                                       arg = b;
                                       break;
                                   case ArgKind::Int:
                                       if (!word_to_int(a, i)) return "expected an integer, found " + dq(a);
                                       arg = i;
                                       break;
                                   case ArgKind::Float:
                                       if (!word_to_number(a, d)) return "expected a number, found " + dq(a);
                                       arg = static_cast<float>(d);
                                       break;
                                   case ArgKind::String: arg = a; break;
                                   case ArgKind::Object: {
                                       GameObject* t2 = s.target(a, err);
                                       if (!t2) return err;
                                       arg = t2->id();
                                       break;
                                   }
                                   case ArgKind::Asset: {
                                       auto asset = Assets::load(*op->asset_type, a, err);
                                       if (!asset) return err;
                                       arg = asset;
                                       break;
                                   }
                               }
                           }
                           world().guarded(c, op->name, [&] { op->call(*c, arg); });
                           return std::string();
                       }
                       return std::string("no matching operation");
                   }};
    k["log mark"] = {[](auto& w) { return need(w, 0, "log mark"); }, [](Scenario&, auto&) { return std::string(); }};

    // ---- expectations ------------------------------------------------------------------
    k["expect pref"] = {key_and_int("expect pref KEY INT"),
                        [](Scenario&, auto& w) {
                            int32_t v;
                            word_to_int(w[1], v);
                            int32_t got = PlayerPrefs::GetInt(w[0]);
                            if (got == v) return std::string();
                            return "expected pref " + dq(w[0]) + " = " + w[1] + ", found " + std::to_string(got);
                        }};
    k["expect scene"] = {[](auto& w) { return need(w, 1, "expect scene SCENE"); },
                         [](Scenario&, auto& w) {
                             const auto& sc = world().scenes();
                             int32_t n;
                             bool match = word_to_int(w[0], n) ? sc.active_build_index() == n : sc.active_scene_name() == w[0];
                             if (match) return std::string();
                             return "expected scene " + dq(w[0]) + ", found " + dq(sc.active_scene_name()) +
                                    " (index " + std::to_string(sc.active_build_index()) + ")";
                         }};
    auto log_step = [](bool contains, bool present) {
        return Scenario::StepKind{[](auto& w) { return need(w, 1, "expect log \"TEXT\""); },
                                  [contains, present](Scenario& s, auto& w) {
                                      bool found = false;
                                      for (const auto& l : lines_since(s.log_mark()))
                                          found |= contains ? l.find(w[0]) != std::string::npos : l == w[0];
                                      if (found == present) return std::string();
                                      std::string what = contains ? "a log line containing " : "the log line ";
                                      return std::string(present ? "expected " : "expected no ") + what + dq(w[0]) +
                                             (present ? ", found none since the last mark" : ", found one");
                                  }};
    };
    k["expect log"] = log_step(false, true);
    k["expect log~"] = log_step(true, true);
    k["expect nolog"] = log_step(false, false);
    k["expect nolog~"] = log_step(true, false);
    auto flag_step = [](const char* form, std::function<std::string(GameObject&, bool&)> read) {
        return Scenario::StepKind{[form](auto& w) {
                                      bool b;
                                      if (w.size() != 2 || !word_to_bool(w[1], b)) return std::string("expected \"") + form + "\"";
                                      return std::string();
                                  },
                                  [read](Scenario& s, auto& w) {
                                      std::string err;
                                      GameObject* o = s.target(w[0], err);
                                      if (!o) return err;
                                      bool got = false;
                                      err = read(*o, got);
                                      if (!err.empty()) return err;
                                      if ((w[1] == "true") == got) return std::string();
                                      return "expected " + o->path() + " " + w[1] + ", found " + (got ? "true" : "false");
                                  }};
    };
    k["expect active"] = flag_step("expect active TARGET true|false", [](GameObject& o, bool& b) {
        b = o.active_in_hierarchy();
        return std::string();
    });
    k["expect selfactive"] = flag_step("expect selfactive TARGET true|false", [](GameObject& o, bool& b) {
        b = o.active_self();
        return std::string();
    });
    k["expect interactable"] = flag_step("expect interactable TARGET true|false", [](GameObject& o, bool& b) {
        auto* btn = o.get_component<Button>();
        if (!btn) return o.path() + " has no Button";
        b = btn->interactable;
        return std::string();
    });
    k["expect text"] = {[](auto& w) { return need(w, 2, "expect text TARGET \"TEXT\""); },
                        [](Scenario& s, auto& w) {
                            std::string err;
                            auto* t = component_at<Text>(s, w[0], "Text", err);
                            if (!t) return err;
                            if (t->text == w[1]) return std::string();
                            return "expected text " + dq(w[1]) + " on " + t->game_object().path() + ", found " +
                                   dq(t->text);
                        }};
    k["expect field"] = {[](auto& w) {
                             if (w.size() != 2) return std::string("expected \"expect field Type.field VALUE\"");
                             const TypeInfo* t;
                             std::string err;
                             if (!field_of(w[0], &t, err)) return err;
                             return std::string();
                         },
                         [](Scenario&, auto& w) {
                             const TypeInfo* t;
                             std::string err;
                             const FieldInfo* f = field_of(w[0], &t, err);
                             Component* c = world().find_component(*t);
                             if (!c) return "no live " + t->name + " in the loaded scenes";
                             std::string got = f->text(*c);
                             double a, b;
                             bool same = got == w[1] ||
                                         (f->type.kind == FieldKind::Float && !f->type.list && word_to_number(got, a) &&
                                          word_to_number(w[1], b) && std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b)));
                             if (same) return std::string();
                             return "expected " + w[0] + " = " + w[1] + ", found " + got;
                         }};
}

}  // namespace

bool word_to_int(const std::string& s, int32_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool word_to_number(const std::string& s, double& out) { return text_to_double(s, out); }

bool word_to_bool(const std::string& s, bool& out) {
    if (s != "true" && s != "false") return false;
    out = s == "true";
    return true;
}

std::string number_text(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

void Scenario::add_step(const std::string& name, StepKind kind) { kinds()[name] = std::move(kind); }

namespace {
std::vector<std::function<void(Scenario&)>>& mark_hooks() {
    static std::vector<std::function<void(Scenario&)>> h;
    return h;
}
}  // namespace

void Scenario::add_mark_hook(std::function<void(Scenario&)> hook) { mark_hooks().push_back(std::move(hook)); }

bool split_words(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) w += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else w += c;
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        out.push_back(w);
    }
    return true;
}

bool Scenario::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    if (kinds().find("load") == kinds().end()) add_builtin_steps();
    file_ = file;
    dir_ = std::filesystem::path(file).parent_path().string();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    size_t before = errors.size();
    while (std::getline(in, line)) {
        ++n;
        ScenarioStep step;
        step.line = n;
        if (size_t bad = bad_text_at(line); bad != std::string::npos) {
            errors.push_back(file + ":" + std::to_string(n) + ":" + std::to_string(bad + 1) + ": " +
                             (line[bad] == '\0' ? "a NUL character" : "text that is not UTF-8"));
            continue;
        }
        if (!split_words(line, step.words)) {
            errors.push_back(file + ":" + std::to_string(n) + ": unterminated quote");
            continue;
        }
        if (step.words.empty()) continue;
        std::string key2 = step.words.size() > 1 ? step.words[0] + " " + step.words[1] : "";
        auto it = kinds().find(key2);
        size_t skip = 2;
        if (it == kinds().end()) {
            it = kinds().find(step.words[0]);
            skip = 1;
        }
        if (it == kinds().end()) {
            errors.push_back(file + ":" + std::to_string(n) + ": unknown step " + dq(step.words[0]) +
                             " (see docs/scenarios.md)");
            continue;
        }
        std::vector<std::string> args(step.words.begin() + skip, step.words.end());
        std::string err = it->second.check(args);
        if (!err.empty()) {
            errors.push_back(file + ":" + std::to_string(n) + ": " + err);
            continue;
        }
        steps_.push_back(std::move(step));
    }
    return errors.size() == before;
}

bool Scenario::parse_file(const std::string& file, std::vector<std::string>& errors) {
    std::string text, error;
    if (!read_input_file(file, kMaxTextFileBytes, text, error)) {
        errors.push_back("cannot read the script " + error);
        return false;
    }
    return parse(text, file, errors);
}

void Scenario::run_frames(long n) {
    for (long i = 0; i < n && !Application::quit_requested(); ++i) game_->frame();
}

int Scenario::run(Game& game) {
    game_ = &game;
    int failures = 0;
    for (const ScenarioStep& step : steps_) {
        std::string key2 = step.words.size() > 1 ? step.words[0] + " " + step.words[1] : "";
        auto it = kinds().find(key2);
        size_t skip = 2;
        if (it == kinds().end()) {
            it = kinds().find(step.words[0]);
            skip = 1;
        }
        std::vector<std::string> args(step.words.begin() + skip, step.words.end());
        if (key2 == "log mark") {
            log_mark_ = Log::capture_count();
            for (auto& hook : mark_hooks()) hook(*this);
        }
        std::string failure = it->second.run(*this, args);
        if (!failure.empty()) {
            ++failures;
            Log::engine(LogLevel::Error, file_ + ":" + std::to_string(step.line) + ": " + failure);
        }
    }
    Log::engine(failures ? LogLevel::Error : LogLevel::Info,
                "scenario " + file_ + ": " + std::to_string(steps_.size()) + " steps, " +
                    std::to_string(failures) + (failures == 1 ? " failure" : " failures"));
    return failures;
}

GameObject* Scenario::target(const std::string& text, std::string& error) const {
    // Trailing ":N" suffixes pick children by index.
    std::string base = text;
    std::vector<int> children;
    for (;;) {
        size_t colon = base.rfind(':');
        int32_t n;
        if (colon == std::string::npos || !word_to_int(base.substr(colon + 1), n)) break;
        children.insert(children.begin(), n);
        base = base.substr(0, colon);
    }
    GameObject* obj = nullptr;
    if (!base.empty() && base[0] == '@') {
        std::string what = base.substr(1);
        int index = -1;
        if (size_t br = what.find('['); br != std::string::npos) {
            int32_t n;
            if (what.back() != ']' || !word_to_int(what.substr(br + 1, what.size() - br - 2), n)) {
                error = "bad index in " + dq(text);
                return nullptr;
            }
            index = n;
            what = what.substr(0, br);
        }
        size_t dot = what.find('.');
        const TypeInfo* t = Registry::find(what.substr(0, dot));
        if (!t) {
            error = "unknown component type in " + dq(text);
            return nullptr;
        }
        Component* c = world().find_component(*t);
        if (!c) {
            error = "no live " + t->name + " for " + dq(text);
            return nullptr;
        }
        if (dot == std::string::npos) {
            obj = &c->game_object();
        } else {
            const FieldInfo* f = t->field(what.substr(dot + 1));
            if (!f) {
                error = t->name + " has no field " + dq(what.substr(dot + 1));
                return nullptr;
            }
            auto ids = f->targets(*c);
            size_t i = index < 0 ? 0 : static_cast<size_t>(index);
            if (i >= ids.size()) {
                error = dq(text) + ": the field holds " + std::to_string(ids.size()) + " references";
                return nullptr;
            }
            obj = world().object(ids[i]);
            if (!obj) {
                error = dq(text) + " points at no object";
                return nullptr;
            }
        }
    } else {
        // A path from the roots of the loaded scenes: the active one first.
        std::vector<int> scenes{world().scenes().active_scene(), Scenes::kPersistent};
        size_t slash = base.find('/');
        std::string head = base.substr(0, slash);
        std::vector<GameObject*> matches;
        for (int s : scenes)
            for (GameObject* r : world().roots(s))
                if (r->name() == head) matches.push_back(r);
        if (matches.size() != 1) {
            error = matches.empty() ? "no object " + dq(head) + " at the top of the loaded scenes"
                                    : "more than one object named " + dq(head) + " at the top of the loaded scenes";
            return nullptr;
        }
        obj = matches[0];
        while (slash != std::string::npos) {
            size_t next = base.find('/', slash + 1);
            std::string part = base.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
            GameObject* found = nullptr;
            int count = 0;
            for (ObjectId c : obj->children())
                if (GameObject* co = world().object(c); co && co->name() == part) {
                    found = co;
                    ++count;
                }
            if (count != 1) {
                error = (count ? "more than one object named " : "no object named ") + dq(part) + " under " +
                        obj->path();
                return nullptr;
            }
            obj = found;
            slash = next;
        }
    }
    for (int c : children) {
        GameObject* ch = obj->child(c);
        if (!ch) {
            error = obj->path() + " has no child " + std::to_string(c);
            return nullptr;
        }
        obj = ch;
    }
    return obj;
}

}  // namespace fd
