// Scenario steps that set the stage: saved keys, the network, the platform, the dice.
#include <string>

#include "app/scenario/steps.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"

namespace fd {
namespace {

using namespace steps;

// "KEY INT", shared by `prefs set` and `expect pref`.
std::string check_key_and_int(const Words& w, const char* form) {
    // The parsed number is dropped, as only the form matters here; the run functions read it again
    // from the words. The key may be any single word.
    int32_t v;
    if (w.size() == 2 && read_int(w[1], v)) return "";
    return std::string("expected \"") + form + "\"";
}

std::string check_prefs_set(const Words& w) { return check_key_and_int(w, "prefs set KEY INT"); }
std::string run_prefs_set(Scenario&, const Words& w) {
    int32_t v = 0;
    read_int(w[1], v);
    PlayerPrefs::SetInt(w[0], v);
    return "";
}

std::string check_prefs_clear(const Words& w) { return need(w, 0, "prefs clear"); }
std::string run_prefs_clear(Scenario&, const Words&) {
    // Empties the whole global store, not just the keys that the scenario has set.
    PrefsStore::global().clear();
    return "";
}

std::string check_expect_pref(const Words& w) { return check_key_and_int(w, "expect pref KEY INT"); }
std::string run_expect_pref(Scenario&, const Words& w) {
    int32_t want = 0;
    read_int(w[1], want);
    // Whether the key exists is not tested, so for an unset key the value that GetInt falls back
    // to is compared.
    const int32_t got = PlayerPrefs::GetInt(w[0]);
    if (got == want) return "";
    return "expected pref " + dq(w[0]) + " = " + w[1] + ", found " + std::to_string(got);
}

const Word<NetworkReachability> kReach[] = {{"none", NetworkReachability::NotReachable},
                                            {"mobile", NetworkReachability::ViaCarrierDataNetwork},
                                            {"lan", NetworkReachability::ViaLocalAreaNetwork}};

// The pointer form of dynamic_cast gives null when the application uses some other kind of
// network. Both network steps turn that into a failure instead of changing nothing unnoticed.
ScriptedNetwork* scripted_network() { return dynamic_cast<ScriptedNetwork*>(&Application::network()); }

std::string check_network(const Words& w) {
    NetworkReachability r;
    if (w.size() == 1 && lookup(kReach, w[0], r)) return "";
    return "expected \"network none|mobile|lan\"";
}
std::string run_network(Scenario&, const Words& w) {
    // Looked up when the step runs, because the words alone cannot tell which network is in use;
    // check_network therefore accepts the step either way.
    ScriptedNetwork* net = scripted_network();
    if (!net) return "the network is not scripted in this run";
    // Writes the state straight into the network object. The lookup's result is ignored because
    // check_network has already found the word in the same table.
    lookup(kReach, w[0], net->state);
    return "";
}

std::string check_ping(const Words& w) {
    if (w.size() == 1 && (w[0] == "answer" || w[0] == "silent")) return "";
    return "expected \"ping answer|silent\"";
}
std::string run_ping(Scenario&, const Words& w) {
    ScriptedNetwork* net = scripted_network();
    if (!net) return "the network is not scripted in this run";
    // Any word but "answer" would mean silent, so check_ping has to limit the words to these two.
    net->answer_pings = w[0] == "answer";
    return "";
}

// Both the check and the run use this table, so a new platform needs a row here and a change to
// the message in check_platform.
const Word<RuntimePlatform> kPlatforms[] = {{"android", RuntimePlatform::Android},
                                            {"iphone", RuntimePlatform::IPhonePlayer}};

std::string check_platform(const Words& w) {
    RuntimePlatform p;
    if (w.size() == 1 && lookup(kPlatforms, w[0], p)) return "";
    return "expected \"platform android|iphone\"";
}
std::string run_platform(Scenario&, const Words& w) {
    // A starting value only; an accepted word always replaces it.
    RuntimePlatform p = RuntimePlatform::Android;
    lookup(kPlatforms, w[0], p);
    Application::set_platform(p);
    return "";
}

std::string check_random_seed(const Words& w) {
    int32_t n;
    // Negative seeds are refused because run_random_seed casts to unsigned: -1 would turn into
    // 4294967295. The highest seed is therefore 2147483647.
    if (w.size() == 1 && read_int(w[0], n) && n >= 0) return "";
    return "expected \"random seed N\"";
}
std::string run_random_seed(Scenario&, const Words& w) {
    int32_t n = 0;
    read_int(w[0], n);
    // The check guarantees n >= 0, so the cast keeps its value.
    Random::seed(static_cast<uint32_t>(n));
    return "";
}

// Each row holds the check first and the run function second; the run functions index their words
// on the strength of that check.
const Entry kSteps[] = {
    {"prefs set", {check_prefs_set, run_prefs_set}},
    {"prefs clear", {check_prefs_clear, run_prefs_clear}},
    {"expect pref", {check_expect_pref, run_expect_pref}},
    {"network", {check_network, run_network}},
    {"ping", {check_ping, run_ping}},
    {"platform", {check_platform, run_platform}},
    {"random seed", {check_random_seed, run_random_seed}},
};
// The steps are added as a side effect of initialising this constant.
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
