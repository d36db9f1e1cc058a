// Scenario steps for the sandbox analytics SDK: failures, check results, sent events.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scenario/steps.h"
#include "engine/sdk/analytics_sdk.h"

namespace fd {
namespace {

using namespace steps;

// Events accepted up to the last `log mark` of the scenario that set it.
struct EventMark {
    // Only compared by address in mark_for. While it is null it matches no run, so the mark counts
    // as 0.
    const Scenario* scenario = nullptr;
    // The SDK's accepted count when the mark was set; events with a greater seq came later.
    uint64_t seq = 0;
};
// One slot shared by all scenarios, so a new mark replaces the previous one whichever run set it.
EventMark& event_mark() {
    static EventMark m;
    return m;
}

uint64_t mark_for(const Scenario& s) {
    // With a mark at 7 and an accepted count of only 2, the mark is ahead of the SDK's numbering,
    // so 0 is returned and events from seq 1 on are considered.
    const EventMark& m = event_mark();
    // A mark from another run (or from before an SDK reset) does not apply.
    if (m.scenario != &s || m.seq > AnalyticsSdk::accepted_count()) return 0;
    return m.seq;
}

const Word<DependencyStatus> kStatusWords[] = {{"Available", DependencyStatus::Available},
                                               {"Disabled", DependencyStatus::Disabled},
                                               {"OutputUnwritable", DependencyStatus::OutputUnwritable},
                                               {"Other", DependencyStatus::Other}};

// Installed as a mark hook at the bottom of the file, so the log and the events share one starting
// point.
void mark_events(Scenario& s) { event_mark() = {&s, AnalyticsSdk::accepted_count()}; }

// run_fail reads w[0] without testing the count, so it needs words that passed this check.
std::string check_fail(const Words& w) {
    bool b;
    if (w.size() == 1 && read_bool(w[0], b)) return "";
    return "expected \"analytics fail true|false\"";
}
std::string run_fail(Scenario&, const Words& w) {
    AnalyticsSdk::set_failing(w[0] == "true");
    return "";
}

std::string check_dependencies(const Words& w) {
    DependencyStatus s;
    if (w.size() == 1 && (w[0] == "checked" || lookup(kStatusWords, w[0], s))) return "";
    return "expected \"analytics dependencies Available|Disabled|OutputUnwritable|Other|checked\"";
}
// "checked" lets the SDK's own check decide again.
std::string run_dependencies(Scenario&, const Words& w) {
    DependencyStatus s;
    // "checked" is not in kStatusWords, so the lookup fails and nullopt goes to the SDK; adding it
    // to the table would break that.
    AnalyticsSdk::set_dependency_result(lookup(kStatusWords, w[0], s) ? std::optional(s) : std::nullopt);
    return "";
}

std::string event_expectation(Scenario& s, const std::string& name, bool present) {
    const uint64_t mark = mark_for(s);
    bool found = false;
    std::string since;
    for (const AnalyticsEvent& e : AnalyticsSdk::events()) {
        // The event that carries the mark's own number was already accepted when the mark was set:
        // with mark 3, seq 3 is skipped and seq 4 counts.
        if (e.seq <= mark) continue;
        // The loop does not stop at a match, because the same pass builds the list of names for
        // the failure message.
        found |= e.name == name;
        since += (since.empty() ? "" : ", ") + dq(e.name);
    }
    if (found == present) return "";
    if (present)
        return "expected an analytics event " + dq(name) + " since the last mark, found " +
               (since.empty() ? std::string("no event") : since);
    return "expected no analytics event " + dq(name) + " since the last mark, found one";
}
std::string check_event(const Words& w) { return need(w, 1, "expect event \"NAME\""); }
std::string run_event(Scenario& s, const Words& w) { return event_expectation(s, w[0], true); }
std::string check_noevent(const Words& w) { return need(w, 1, "expect noevent \"NAME\""); }
std::string run_noevent(Scenario& s, const Words& w) { return event_expectation(s, w[0], false); }

const Entry kSteps[] = {
    {"analytics fail", {check_fail, run_fail}},
    {"analytics dependencies", {check_dependencies, run_dependencies}},
    {"expect event", {check_event, run_event}},
    {"expect noevent", {check_noevent, run_noevent}},
};
// Initialising this constant does the registration. The comma operator installs the hook first,
// then keeps the result of add_steps.
const bool registered = (Scenario::add_mark_hook(mark_events), add_steps(kSteps));

}  // namespace
}  // namespace fd
