// The secondary banner: a medium rectangle of the direct network, shown while its
// screen object is active.
#pragma once

#include <memory>

#include "engine/sdk/ads_direct.h"
#include "engine/core/engine.h"

class NativeBanner : public fd::Component {
public:
    enum class BigBanner { Show = 0, Hide = 1 };

    fd::AdPosition adPosition = fd::AdPosition::BottomLeft;
    BigBanner OnActive = BigBanner::Show;
    BigBanner OnDeactive = BigBanner::Hide;
    std::shared_ptr<fd::BannerView> _bannerView;

    void on_enable() override;
    void on_disable() override;

    void CreateBannerView();
    void LoadAd();
    void ShowAd();
    void HideAd();
    void DestroyAd();
    void LogResponseInfo();

    static void bind(fd::Bind<NativeBanner>& b);

private:
    fd::Routine CallAd();
    void ListenToAdEvents();
};
