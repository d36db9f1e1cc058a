// The ads facade: the one entry point for interstitial requests, and the ad configuration.
#pragma once

#include <string>

#include "ads/ads_config.h"
#include "engine/core/engine.h"

class AdsFacade : public fd::Component {
public:
    using BannerType = ads::BannerType;
    using BannerShow = ads::BannerShow;
    using DirectBannerType = ads::DirectBannerType;
    using AdPosition = ads::AdPosition;
    using MediationBannerPosition = ads::MediationBannerPosition;

    static fd::Ref<AdsFacade>& instance();

    // Handed to the network managers on this object when it wakes.
    ads::Config config;
    fd::GameObjectRef banner_ads_cp;
    fd::GameObjectRef big_ads_cp;

    void awake() override;
    void on_destroy() override;

    void call_interstitial_ad();
    void call_interstitial_ad(std::string placement_name);
    void destory_banner();
    void launch_test_suite();
    void app_open_ads();
    void show_big_cp_ads();
    void hide_big_cp_ads();

    static void bind(fd::Bind<AdsFacade>& b);
};
