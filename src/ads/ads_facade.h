// The ads facade: the one entry point for interstitial requests, and the ad configuration.
#pragma once

#include <string>

#include "engine/core/engine.h"

class AdsFacade : public fd::Component {
public:
    enum class BannerType { Banner = 1, SmartBanner = 2, LargeBanner = 3, Adaptive = 4, Custom = 5 };
    enum class BannerShow { Hide = 0, Show = 1 };
    enum class DirectBannerType { Banner = 1, IABBanner = 2, Adaptive = 3 };
    // Positions of the direct network's banners.
    enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
    // Position of the mediation network's banner.
    enum class MediationBannerPosition { Top = 1, Bottom = 2 };

    static fd::Ref<AdsFacade> instance;

    std::string mediation_app_id;
    MediationBannerPosition ads_position = MediationBannerPosition::Bottom;
    BannerType banner_type = BannerType::Banner;
    BannerShow show_banner = BannerShow::Show;
    std::string direct_app_id;
    std::string direct_banner_id;
    std::string direct_big_banner_id;
    std::string direct_interstitial_id;
    std::string direct_rewarded_id;
    std::string direct_open_app_id;
    DirectBannerType direct_banner_type = DirectBannerType::Banner;
    AdPosition direct_banner_position = AdPosition::Bottom;
    fd::GameObjectRef banner_ads_cp;
    fd::GameObjectRef big_ads_cp;

    void awake() override;

    void call_interstitial_ad();
    void call_interstitial_ad(std::string placement_name);
    void destory_banner();
    void launch_test_suite();
    void app_open_ads();
    void show_big_cp_ads();
    void hide_big_cp_ads();

    static void bind(fd::Bind<AdsFacade>& b);
};
