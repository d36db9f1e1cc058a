// A tester's helper component: asks the sandbox ad networks for ads from scene bindings
// and scenario `invoke` steps, and writes what they answer to the log.
#pragma once

#include <memory>
#include <string>

#include "engine/sdk/ads_direct.h"
#include "engine/core/engine.h"

namespace fd {

// Log lines start with "ad tester: ", then the network, the format and what happened
// ("ad tester: direct rewarded earned 10 coins"). FORMAT words are those of the
// scenario steps: banner, mrec, interstitial, rewarded, appopen.
class AdSandboxTester : public Component {
public:
    void loadDirect(std::string format);
    void showDirect(std::string format);
    void destroyDirect(std::string format);
    // Validates, starts the mediation network with this key and listens to it (once).
    void startMediation(std::string app_key);
    void loadMediation(std::string format);  // banner or interstitial
    void showMediation(std::string format);  // interstitial or rewarded
    void gatherConsent();
    static void bind(Bind<AdSandboxTester>& b);

private:
    std::shared_ptr<BannerView> banner_, mrec_;
    std::shared_ptr<InterstitialAd> interstitial_;
    std::shared_ptr<RewardedAd> rewarded_;
    std::shared_ptr<AppOpenAd> app_open_;
    bool listening_ = false;
};

}  // namespace fd
