// The advertising start-up step of the start-up scene.
#include "ads/ads_startup.h"

#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

using namespace fd;

void AdsStartup::start() {
    start_routine(*this, call_ads());
    PlayerPrefs::SetInt(keys::showing_ad, 0);
}

void AdsStartup::call_ads_now() { start_routine(*this, call_ads()); }

Routine AdsStartup::call_ads() {
    // Real time: a paused game still gets its mediation network.
    co_await wait_real(2.5);
    if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "the mediation start-up"))
        mediation->start_mediation();
}

void AdsStartup::bind(Bind<AdsStartup>& b) { b.op("CallAdsNow", &AdsStartup::call_ads_now); }
FD_REGISTER_AS(AdsStartup, "AdsInitilizer");
