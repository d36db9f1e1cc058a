// Plumbing shared by the sandbox ad networks' implementation files (not for game code).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/sdk/ads_sandbox.h"

namespace fd::ads_detail {

// Queues `fn` to run from the pump `seconds` of real time from now (never before the
// next pump). `what` names it in a fault line.
void deliver_after(double seconds, const char* what, std::function<void()> fn);
double now();  // real seconds of the frame loop
// Installs the pump as an end-of-frame hook if a world reset dropped it.
void touch();
std::string number_text(double v);

// A network's state (kept by the engine, see Engine::held) with the pump installed
// first; game code's every entry point comes this way.
template <class State>
State& touched() {
    touch();
    return Engine::held<State>(Layer::Sdk);
}

// The one full-screen ad on screen, whichever network shows it.
struct Showing {
    AdNetwork network;
    AdFormat format;
    std::string label;
    double closes_at;                       // real time; infinite in a window
    std::function<void(AdChoice)> choose;  // runs from the queue
};
// Returns the showing's id, or 0 when a full-screen ad is on screen already.
uint64_t open_full_screen(Showing s);
void close_full_screen(uint64_t id);
uint64_t current_full_screen();
const Showing* showing();
// Real seconds a full-screen ad stays open: `configured` when headless, infinite otherwise.
double close_time(double configured);

// Each network's part of a reset and of the screen model. `world_alive` is false when the
// world itself is resetting (its objects are gone already).
void direct_reset(bool world_alive);
void mediation_reset();
void consent_reset();
void direct_banners(std::vector<AdScreenBanner>& out);
void mediation_banners(std::vector<AdScreenBanner>& out);
bool direct_click_banner(size_t index);
bool mediation_click_banner();
bool consent_form_open();

}  // namespace fd::ads_detail
