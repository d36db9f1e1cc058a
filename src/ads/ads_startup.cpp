// The advertising start-up step of the start-up scene.
#include "ads/ads_startup.h"

#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

using namespace fd;

void AdsInitilizer::start() {
    start_routine(*this, CallAds());
    PlayerPrefs::SetInt(keys::ShowingAD, 0);
}

void AdsInitilizer::CallAdsNow() { start_routine(*this, CallAds()); }

Routine AdsInitilizer::CallAds() {
    // Real time: a paused game still gets its mediation network.
    co_await wait_real(2.5);
    if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "the mediation start-up"))
        mediation->Initialized_IronSource();
}

void AdsInitilizer::bind(Bind<AdsInitilizer>& b) { b.op("CallAdsNow", &AdsInitilizer::CallAdsNow); }
FD_REGISTER(AdsInitilizer);
