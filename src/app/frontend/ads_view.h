// The sandbox ad networks on screen: banners where the ad asked to be, full-screen ads
// and the consent form as overlays plainly marked as test ads, with their controls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/frontend/ui_layout.h"
#include "engine/sdk/ads_sandbox.h"

struct ImDrawList;
struct ImFont;

namespace fd::frontend {

// Seconds a rewarded test ad runs before it earns its reward.
constexpr double kRewardSeconds = 5.0;

// Where a banner view of `size` at `position` sits in a window of w x h.
Rect banner_rect(const AdSize& size, AdPosition position, float w, float h);

// What the close control of a full-screen ad does after `shown` seconds on screen: a
// rewarded ad closed before its countdown ends earns nothing.
AdChoice close_choice(AdFormat format, double shown);

// What a test banner says, laid into its rect below the badge: one line when it fits,
// else two, at the largest size up to the banner's own that fits.
struct BannerLabel {
    std::string lines[2];
    int count = 0;
    float size = 0;
    float top = 0;  // window y of the first line
};
BannerLabel banner_label(const AdScreenBanner& b, const Rect& r, int window_w, int window_h, const ImFont* font);

class AdsView {
public:
    // Banners of this frame; the presses that follow act on them.
    void layout(int width, int height);
    // A press on a banner taps it (true); anything else is not the banners' (false).
    bool press(float x, float y);
    // True while a full-screen ad or the consent form covers the game.
    bool modal() const;
    // Banners into `dl`; the full-screen ad or the consent form as an ImGui window
    // whose buttons answer the networks. Between ImGui::NewFrame and Render.
    void draw(ImDrawList* dl, int width, int height);

private:
    void draw_full_screen(const AdScreenFullScreen& ad, int width, int height);
    void draw_consent(int width, int height);

    std::vector<AdScreenBanner> banners_;
    std::vector<Rect> rects_;
    bool had_full_screen_ = false;
    double shown_since_ = 0;
};

}  // namespace fd::frontend
