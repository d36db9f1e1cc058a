// The ads facade: the one entry point for interstitial requests, and the ad configuration.
#pragma once

#include <string>

#include "engine/core/engine.h"

class AdsManager_Quillfen : public fd::Component {
public:
    enum class BannerType { Banner = 1, Smart_Banner = 2, Large_Banner = 3, ADAPTIVE = 4, Custom = 5 };
    enum class ShowBannerEnum { hideBanner = 0, showBanner = 1 };
    enum class AdmobBannerType { Banner = 1, IABBanner = 2, ADAPTIVE = 3 };
    // Positions of the direct network's banners.
    enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
    // Position of the mediation network's banner.
    enum class MediationBannerPosition { TOP = 1, BOTTOM = 2 };

    static fd::Ref<AdsManager_Quillfen> instance;

    std::string ironSourceID;
    MediationBannerPosition adsPosition = MediationBannerPosition::BOTTOM;
    BannerType bannerType = BannerType::Banner;
    ShowBannerEnum showBanner = ShowBannerEnum::showBanner;
    std::string Admob_AppId;
    std::string Admob_BannerId;
    std::string Admob_BigBannerId;
    std::string Admob_interstitialId;
    std::string Admob_rewardedId;
    std::string Admob_OpenAppId;
    AdmobBannerType admobBannerType = AdmobBannerType::Banner;
    AdPosition admobBannerPosition = AdPosition::Bottom;
    fd::GameObjectRef bannerAds_CP;
    fd::GameObjectRef bigAds_CP;

    void awake() override;

    void CallInterstitialAd();
    void CallInterstitialAd(std::string placementName);
    void DestoryBanner();
    void launchTestSuite();
    void AppOpenAADs();
    void ShowBig_CPAds();
    void HideBig_CPAds();

    static void bind(fd::Bind<AdsManager_Quillfen>& b);
};
