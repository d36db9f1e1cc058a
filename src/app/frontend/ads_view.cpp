// Test-ad overlays: banners, full-screen ads with their close control and the
// rewarded countdown, and the consent dialog.
#include "app/frontend/ads_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/sdk/ads_consent.h"
#include "engine/core/engine.h"

namespace fd::frontend {

namespace {

// Phone ad sizes are in device-independent units; a 720-high window shows them a
// quarter larger, as a phone's screen would relative to the game's UI.
float ad_scale(float w, float h) { return std::min(w / 1280.0f, h / 720.0f) * 1.25f; }

// Anything other than AdNetwork::Direct reads as the mediation network, both in a banner's details
// and on the full-screen ad.
const char* network_name(AdNetwork n) { return n == AdNetwork::Direct ? "direct network" : "mediation network"; }

}  // namespace

Rect banner_rect(const AdSize& size, AdPosition position, float w, float h) {
    float s = ad_scale(w, h);
    // The full-width value and widths of zero or less are caught before the multiplication, since
    // neither is a real width to scale.
    float bw = (size.width == AdSize::kFullWidth || size.width <= 0) ? w : std::min(w, size.width * s);
    float bh = std::min(h, (size.adaptive ? 50 : std::max(1, size.height)) * s);
    // Starts centred at the top edge; Top, Bottom and Center keep this x, and the corner positions
    // replace it.
    float x = (w - bw) * 0.5f, y = 0;
    switch (position) {
        case AdPosition::Top: break;
        case AdPosition::Bottom: y = h - bh; break;
        case AdPosition::TopLeft: x = 0; break;
        case AdPosition::TopRight: x = w - bw; break;
        case AdPosition::BottomLeft: x = 0, y = h - bh; break;
        case AdPosition::BottomRight: x = w - bw, y = h - bh; break;
        case AdPosition::Center: y = (h - bh) * 0.5f; break;
    }
    return {x, y, bw, bh};
}

// Exactly kRewardSeconds already counts as finished. Formats other than Rewarded have no countdown
// and finish at any time.
AdChoice close_choice(AdFormat format, double shown) {
    if (format == AdFormat::Rewarded && shown < kRewardSeconds) return AdChoice::Close;
    return AdChoice::Finish;
}

// Tries name and details on one line, falls back to two, then shrinks the text until the widest
// line fits. The font passed in must be the one draw() writes with, or the measured widths don't
// hold.
BannerLabel banner_label(const AdScreenBanner& b, const Rect& r, int window_w, int window_h, const ImFont* font) {
    float s = ad_scale(float(window_w), float(window_h)) / 1.25f;
    // Two ints of at most 11 characters each, the x and the terminator need 24 bytes, so the text
    // is not cut.
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", b.size.width == AdSize::kFullWidth ? window_w : b.size.width,
                  b.size.adaptive ? 50 : b.size.height);
    std::string name = b.filled ? "Sandbox banner" : "Loading banner...";
    std::string details = std::string(size) + "  (" + network_name(b.network) + ")";
    // The same 22 units as the badge strip draw() paints, so the text starts below it.
    const float badge = 22 * s, pad = 8 * s;
    // For a 62.5 high banner in a 1280x720 window this leaves 62.5 - 22 - 8 = 32.5 for the text:
    // 20 high on one line, or about 14.1 each on two.
    const float width = r.w - 2 * pad, height = r.h - badge - pad;
    auto measure = [&](const std::string& t, float fs) { return font->CalcTextSizeA(fs, FLT_MAX, 0, t.c_str()).x; };
    BannerLabel out;
    out.size = std::min(20 * s, height * 0.8f);
    std::string one = name + "  " + details;
    if (measure(one, out.size) <= width) {
        out.lines[0] = one, out.count = 1;
    } else {
        out.lines[0] = name, out.lines[1] = details, out.count = 2;
        // Two lines take 2.15 times the size with their gap; dividing by 2.3 leaves a little air.
        out.size = std::min(out.size, height / 2.3f);
    }
    // Text width grows in step with its size, so one scaling makes a line fit, and shrinking for
    // the second line keeps the first one fitting.
    for (int i = 0; i < out.count; ++i)
        if (float w = measure(out.lines[i], out.size); w > width) out.size *= width / w;
    // Lines are 1.15 sizes apart and the last has no gap after it: 1.0 size for one line, 2.15 for
    // two. draw() steps by the same 1.15.
    float block = out.size * (1.15f * float(out.count) - 0.15f);
    out.top = r.y + badge + (height - block) * 0.5f;
    return out;
}

// Fills both lists together, so rects_[i] belongs to banners_[i]; press() and draw() rely on that
// shared index. Call it with the same window size as the draw() that follows.
void AdsView::layout(int width, int height) {
    banners_ = AdScreen::banners();
    rects_.clear();
    for (const AdScreenBanner& b : banners_) rects_.push_back(banner_rect(b.size, b.position, float(width), float(height)));
}

bool AdsView::press(float x, float y) {
    // Counts down because later banners are drawn over earlier ones, so the topmost takes the
    // press. Hidden banners let it through to those beneath.
    for (size_t i = banners_.size(); i-- > 0;)
        if (banners_[i].visible && rects_[i].contains(x, y)) {
            AdScreen::click_banner(i);
            return true;
        }
    return false;
}

// Tests the same two states draw() does; when both hold, draw() shows only the full-screen ad.
bool AdsView::modal() const { return AdScreen::full_screen().has_value() || AdScreen::consent_form_showing(); }

void AdsView::draw(ImDrawList* dl, int width, int height) {
    // Dividing by 1.25 takes the phone enlargement out again: badge and text follow the UI scale,
    // 1 at 1280x720.
    float s = ad_scale(float(width), float(height)) / 1.25f;
    ImFont* font = ImGui::GetFont();
    for (size_t i = 0; i < banners_.size(); ++i) {
        const AdScreenBanner& b = banners_[i];
        if (!b.visible) continue;
        const Rect& r = rects_[i];
        ImVec2 a(r.x, r.y), z(r.x + r.w, r.y + r.h);
        dl->AddRectFilled(a, z, IM_COL32(250, 250, 250, 255));
        dl->AddRect(a, z, IM_COL32(30, 110, 220, 255), 0, 0, 2 * s);
        // The badge that marks it as a test ad, always in the corner.
        dl->AddRectFilled(a, {a.x + 78 * s, a.y + 22 * s}, IM_COL32(30, 110, 220, 255));
        dl->AddText(font, 16 * s, {a.x + 6 * s, a.y + 3 * s}, IM_COL32(255, 255, 255, 255), "TEST AD");
        BannerLabel label = banner_label(b, r, width, height, font);
        for (int l = 0; l < label.count; ++l) {
            ImVec2 ts = font->CalcTextSizeA(label.size, FLT_MAX, 0, label.lines[l].c_str());
            dl->AddText(font, label.size, {r.cx() - ts.x * 0.5f, label.top + float(l) * label.size * 1.15f},
                        IM_COL32(40, 40, 40, 255), label.lines[l].c_str());
        }
    }

    std::optional<AdScreenFullScreen> fs = AdScreen::full_screen();
    double now = world().time().real_time;
    // Runs while had_full_screen_ still tells of the previous frame; updating that first would
    // keep the countdown from ever restarting. It must also come before draw_full_screen, which
    // subtracts shown_since_.
    if (fs && !had_full_screen_) shown_since_ = now;
    had_full_screen_ = fs.has_value();
    if (fs) draw_full_screen(*fs, width, height);
    else if (AdScreen::consent_form_showing()) draw_consent(width, height);
}

void AdsView::draw_full_screen(const AdScreenFullScreen& ad, int width, int height) {
    float s = std::min(width / 1280.0f, height / 720.0f);
    double shown = world().time().real_time - shown_since_;
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({float(width), float(height)});
    // Begin paints the background with this colour, so it is pushed before and popped after End to
    // leave other windows alone.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(20, 24, 34, 250));
    ImGui::Begin("##fullscreen_ad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    // Scales the buttons and what CalcTextSize measures for them; the text drawn through centred()
    // gives its own sizes.
    ImGui::SetWindowFontScale(1.6f * s);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The UI's large face keeps big letters sharp.
    ImFont* font = ImGui::GetIO().Fonts->Fonts.back();
    auto centred = [&](const char* text, float size, float y, ImU32 col) {
        ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, text);
        dl->AddText(font, size, {(width - ts.x) * 0.5f, y}, col, text);
    };
    dl->AddRectFilled({width * 0.5f - 170 * s, 150 * s}, {width * 0.5f + 170 * s, 250 * s}, IM_COL32(30, 110, 220, 255),
                      12 * s);
    centred("TEST AD", 72 * s, 160 * s, IM_COL32(255, 255, 255, 255));
    char line[200];
    std::snprintf(line, sizeof line, "%s ad from the sandbox %s", ad_format_name(ad.format), network_name(ad.network));
    centred(line, 30 * s, 290 * s, IM_COL32(230, 230, 230, 255));
    centred(ad.label.c_str(), 22 * s, 335 * s, IM_COL32(170, 180, 200, 255));
    centred("Nothing is advertised: this screen stands in for a real ad.", 22 * s, 375 * s,
            IM_COL32(170, 180, 200, 255));
    bool rewarded = ad.format == AdFormat::Rewarded;
    if (rewarded) {
        // Rounds up, so the count runs from 5 to 1 and never shows 0: with 0.8 s left it reads 1.
        if (shown < kRewardSeconds)
            std::snprintf(line, sizeof line, "Reward in %d s", int(std::ceil(kRewardSeconds - shown)));
        else
            std::snprintf(line, sizeof line, "Reward earned");
        centred(line, 36 * s, 440 * s, IM_COL32(255, 210, 80, 255));
    }

    // Uses the same limit and the same `shown` as close_choice below, so the label matches what
    // the press does in this frame.
    const char* close = rewarded && shown < kRewardSeconds ? "Close (no reward)" : "Close";
    // At least 230 units wide, more when the label needs it, with 20 units of room on either side.
    auto button_size = [&](const char* label) {
        return ImVec2(std::max(230 * s, ImGui::CalcTextSize(label).x + 40 * s), 56 * s);
    };
    ImVec2 bsize = button_size(close);
    ImGui::SetCursorPos({width - bsize.x - 24 * s, 24 * s});
    if (ImGui::Button(close, bsize)) AdScreen::choose(close_choice(ad.format, shown));
    bsize = button_size("Visit advertiser");
    ImGui::SetCursorPos({(width - bsize.x) * 0.5f, 520 * s});
    if (ImGui::Button("Visit advertiser", bsize)) AdScreen::choose(AdChoice::Click);
    ImGui::End();
    ImGui::PopStyleColor();
}

void AdsView::draw_consent(int width, int height) {
    // At 1280x720 the form is 640x300 with its corner at (320, 210).
    float s = std::min(width / 1280.0f, height / 720.0f);
    // Dim the game behind the form.
    ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {float(width), float(height)}, IM_COL32(0, 0, 0, 110));
    ImVec2 size(640 * s, 300 * s);
    ImGui::SetNextWindowPos({(width - size.x) * 0.5f, (height - size.y) * 0.5f});
    ImGui::SetNextWindowSize(size);
    // A null open flag gives the window no close cross, which leaves Accept and Decline as its
    // only controls.
    ImGui::Begin("Privacy choices (test form)", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(1.2f * s);
    ImGui::TextWrapped(
        "This is the sandbox consent form. May the ad networks use data to personalise the test ads "
        "you see? Your answer is kept for this device.");
    ImGui::Dummy({0, 24 * s});
    ImVec2 b(200 * s, 52 * s);
    if (ImGui::Button("Accept", b)) ConsentController::answer_form(ConsentStatus::Obtained);
    ImGui::SameLine(0, 40 * s);
    if (ImGui::Button("Decline", b)) ConsentController::answer_form(ConsentStatus::Required);
    ImGui::End();
}

}  // namespace fd::frontend
