// The advertising start-up step of the start-up scene.
#include "ads/AdsInitilizer.h"

#include "platform/log.h"
#include "platform/prefs.h"

using namespace fd;

void AdsInitilizer::start() {
    start_routine(*this, CallAds());
    PlayerPrefs::SetInt("ShowingAD", 0);
}

void AdsInitilizer::CallAdsNow() { start_routine(*this, CallAds()); }

Routine AdsInitilizer::CallAds() {
    // Real time: a paused game still gets its mediation network.
    co_await wait_real(2.5);
    const TypeInfo* t = Registry::find("ISAdsManager");
    Component* mediation = t ? world().find_component(*t) : nullptr;
    const OpInfo* init = mediation ? mediation->type().op("Initialized_IronSource", ArgKind::None) : nullptr;
    if (!init) {
        Log::engine(LogLevel::Error, "ads: mediation start-up ignored: no ISAdsManager is running");
        co_return;
    }
    init->call(*mediation, Arg{});
}

void AdsInitilizer::bind(Bind<AdsInitilizer>& b) { b.op("CallAdsNow", &AdsInitilizer::CallAdsNow); }
FD_REGISTER(AdsInitilizer);
