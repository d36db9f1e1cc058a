// The advertising configuration the scene writes on the facade, which hands it to the
// network managers on its object: unit ids, banner kinds and positions.
#pragma once

#include <string>

namespace ads {

enum class BannerType { Banner = 1, SmartBanner = 2, LargeBanner = 3, Adaptive = 4, Custom = 5 };
enum class BannerShow { Hide = 0, Show = 1 };
enum class DirectBannerType { Banner = 1, IABBanner = 2, Adaptive = 3 };
// Positions of the direct network's banners.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
// Position of the mediation network's banner.
enum class MediationBannerPosition { Top = 1, Bottom = 2 };

struct Config {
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
};

// What a network manager was handed: the facade's configuration, or none before it
// woke or after it went. Reading none throws a NullReference that says where the facade
// belongs.
class ConfigSlot {
public:
    void set(const Config* config) { config_ = config; }
    const Config& get() const;

private:
    const Config* config_ = nullptr;
};

}  // namespace ads
