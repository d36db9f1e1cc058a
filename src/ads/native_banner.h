// The secondary banner: a medium rectangle of the direct network, shown while its
// screen object is active.
#pragma once

#include <memory>

#include "engine/sdk/ads_direct.h"
#include "engine/core/engine.h"

class NativeBanner : public fd::Component {
public:
    enum class BigBanner { Show = 0, Hide = 1 };

    fd::AdPosition ad_position = fd::AdPosition::BottomLeft;
    BigBanner on_active = BigBanner::Show;
    BigBanner on_deactive = BigBanner::Hide;
    std::shared_ptr<fd::BannerView> banner_view;

    void on_enable() override;
    void on_disable() override;

    void create_banner_view();
    void load_ad();
    void show_ad();
    void hide_ad();
    void destroy_ad();
    void log_response_info();

    static void bind(fd::Bind<NativeBanner>& b);

private:
    fd::Routine call_ad();
    void listen_to_ad_events();
};
