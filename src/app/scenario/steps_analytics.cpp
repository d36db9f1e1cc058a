// Scenario steps for the sandbox analytics SDK: failures, check results, sent events.
#include <cstdint>
#include <string>
#include <vector>

#include "app/scenario/scenario.h"
#include "engine/sdk/analytics_sdk.h"

namespace fd {
namespace {

// Events accepted up to the last `log mark` of the scenario that set it.
struct EventMark {
    const Scenario* scenario = nullptr;
    uint64_t seq = 0;
};
EventMark& event_mark() {
    static EventMark m;
    return m;
}

uint64_t mark_for(const Scenario& s) {
    const EventMark& m = event_mark();
    // A mark from another run (or from before an SDK reset) does not apply.
    if (m.scenario != &s || m.seq > AnalyticsSdk::accepted_count()) return 0;
    return m.seq;
}

const struct {
    const char* word;
    DependencyStatus status;
} kStatusWords[] = {{"Available", DependencyStatus::Available},
                    {"Disabled", DependencyStatus::Disabled},
                    {"OutputUnwritable", DependencyStatus::OutputUnwritable},
                    {"Other", DependencyStatus::Other}};

std::string dq(const std::string& s) { return "\"" + s + "\""; }

Scenario::StepKind event_step(bool present) {
    return {[present](const std::vector<std::string>& w) {
                if (w.size() == 1) return std::string();
                return std::string(present ? "expected \"expect event \"NAME\"\""
                                           : "expected \"expect noevent \"NAME\"\"");
            },
            [present](Scenario& s, const std::vector<std::string>& w) {
                uint64_t mark = mark_for(s);
                bool found = false;
                std::string since;
                for (const AnalyticsEvent& e : AnalyticsSdk::events()) {
                    if (e.seq <= mark) continue;
                    found |= e.name == w[0];
                    since += (since.empty() ? "" : ", ") + dq(e.name);
                }
                if (found == present) return std::string();
                if (present)
                    return "expected an analytics event " + dq(w[0]) + " since the last mark, found " +
                           (since.empty() ? std::string("no event") : since);
                return "expected no analytics event " + dq(w[0]) + " since the last mark, found one";
            }};
}

const bool registered = [] {
    Scenario::add_mark_hook([](Scenario& s) { event_mark() = {&s, AnalyticsSdk::accepted_count()}; });
    Scenario::add_step("analytics fail",
                       {[](const std::vector<std::string>& w) {
                            if (w.size() == 1 && (w[0] == "true" || w[0] == "false")) return std::string();
                            return std::string("expected \"analytics fail true|false\"");
                        },
                        [](Scenario&, const std::vector<std::string>& w) {
                            AnalyticsSdk::set_failing(w[0] == "true");
                            return std::string();
                        }});
    Scenario::add_step("analytics dependencies",
                       {[](const std::vector<std::string>& w) {
                            if (w.size() == 1) {
                                if (w[0] == "checked") return std::string();
                                for (const auto& s : kStatusWords)
                                    if (w[0] == s.word) return std::string();
                            }
                            return std::string(
                                "expected \"analytics dependencies Available|Disabled|OutputUnwritable|Other|checked\"");
                        },
                        [](Scenario&, const std::vector<std::string>& w) {
                            std::optional<DependencyStatus> forced;
                            for (const auto& s : kStatusWords)
                                if (w[0] == s.word) forced = s.status;
                            AnalyticsSdk::set_dependency_result(forced);
                            return std::string();
                        }});
    Scenario::add_step("expect event", event_step(true));
    Scenario::add_step("expect noevent", event_step(false));
    return true;
}();

}  // namespace
}  // namespace fd
