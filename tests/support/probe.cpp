// The probe component's registration and routines.
#include "support/probe.h"

namespace fd::test {

// Keeps the lines that probes write in one function-local static list, which lives as long as the
// process and is not emptied here, so a test that compares the whole journal has to start from a
// cleared one. The routines add the frame count to their lines, which shows when they resumed.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

void Probe::update() {
    // Throws before the count goes up, so a failed update leaves count as it was.
    if (throw_in_update) throw std::runtime_error("update failed");
    ++count;
}

Routine Probe::after(float seconds) {
    co_await wait(seconds);
    journal().push_back(label + " after " + std::to_string(Time::frame_count()));
}

Routine Probe::every_frame(int n) {
    for (int i = 0; i < n; ++i) {
        journal().push_back(label + " tick " + std::to_string(Time::frame_count()));
        co_await next_frame();
    }
}

void Probe::bind(Bind<Probe>& b) {
    b.field("label", &Probe::label)
        .field("count", &Probe::count)
        .field("bumps", &Probe::bumps)
        .field("other", &Probe::other)
        .field("many", &Probe::many)
        .field("peer", &Probe::peer)
        .field("hide_self_on_awake", &Probe::hide_self_on_awake)
        .op("bump", &Probe::bump)
        .op("add", &Probe::add)
        .op("hide_other", &Probe::hide_other)
        .op("fail", &Probe::fail);
}
FD_REGISTER(Probe);

}  // namespace fd::test
