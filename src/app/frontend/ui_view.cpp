// UI drawing with ImGui draw lists, pointer handling of buttons, sliders and on-screen
// controls, and the navigation pointer.
#include "app/frontend/ui_view.h"
#include "app/frontend/marker_labels.h"

#include <epoxy/gl.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/frontend/named_views.h"
#include "app/frontend/renderer.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "level/sky_bands.h"
#include "engine/render/particles.h"
#include "engine/ui/navhud.h"
#include "engine/ui/onscreen_control.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"

namespace fd::frontend {

namespace {

// The item's alpha scales only the colour's alpha, and channels are clamped before rounding so
// that a value above 1 cannot spill into its neighbour's bits.
ImU32 rgba(Color c, float alpha) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// How a button shows its state on its own image, as phone UIs do.
Color button_tint(Color c, bool interactable, bool pressed) {
    if (!interactable) return theme::disabled(c);
    if (pressed) return theme::pressed(c);
    return c;
}

}  // namespace

void UiView::init(const std::string& font_file, const std::string& icon_file) {
    ImGuiIO& io = ImGui::GetIO();
    std::error_code ec;
    if (!font_file.empty() && std::filesystem::is_regular_file(font_file, ec)) {
        // A small face for the test-ad dialogs (the default), a large one that the UI
        // scales down to each text's size.
        io.Fonts->AddFontFromFileTTF(font_file.c_str(), 20.0f);
        // Glyphs this large are only ever drawn scaled down: sub-pixel copies of them
        // would triple the atlas (on the card and, while it is baked, in memory) for nothing.
        ImFontConfig large;
        large.OversampleH = 1;
        font_ = io.Fonts->AddFontFromFileTTF(font_file.c_str(), font_base_, &large);
    }
    if (!font_) {
        Log::engine(LogLevel::Error, "font " + font_file + " not found; drawing text with the built-in font");
        font_ = io.Fonts->AddFontDefault();
        font_base_ = 13;
    }
    if (!icon_file.empty() && std::filesystem::is_regular_file(icon_file, ec)) {
        // Only the glyphs the game draws; the atlas keeps a pointer to the ranges.
        static std::vector<ImWchar> ranges;
        ranges.clear();
        for (theme::Glyph g : theme::all_glyphs()) ranges.insert(ranges.end(), {ImWchar(g), ImWchar(g)});
        ranges.push_back(0);
        ImFontConfig cfg;
        cfg.MergeMode = true;
        cfg.PixelSnapH = true;
        cfg.OversampleH = 1;
        icons_ = io.Fonts->AddFontFromFileTTF(icon_file.c_str(), font_base_, &cfg, ranges.data()) != nullptr;
    }
    if (!icons_) Log::engine(LogLevel::Error, "icon font " + icon_file + " not found; icons are left out");

    // The dialogs drawn with ImGui itself (the consent form, the test ads' controls) in
    // the game's tones and corners.
    ImGuiStyle& st = ImGui::GetStyle();
    st.WindowRounding = 16, st.FrameRounding = 12, st.WindowBorderSize = 0;
    st.WindowPadding = {20, 16}, st.FramePadding = {14, 8};
    auto im = [](Color c) { return ImVec4(c.r, c.g, c.b, c.a); };
    const theme::ToneLook &notice = theme::look(theme::Tone::Notice), &button = theme::look(theme::Tone::Secondary);
    st.Colors[ImGuiCol_WindowBg] = im({notice.fill.r, notice.fill.g, notice.fill.b, 0.98f});
    st.Colors[ImGuiCol_TitleBg] = st.Colors[ImGuiCol_TitleBgActive] = im(button.fill);
    st.Colors[ImGuiCol_Button] = im(button.fill);
    st.Colors[ImGuiCol_ButtonHovered] = im({button.fill.r * 1.12f, button.fill.g * 1.12f, button.fill.b * 1.12f, 1});
    st.Colors[ImGuiCol_ButtonActive] = im(theme::pressed(button.fill));
    st.Colors[ImGuiCol_Text] = im(notice.ink);
}

void UiView::release_font_sources() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!atlas.IsBuilt() || (!atlas.TexPixelsRGBA32 && !atlas.TexPixelsAlpha8 && atlas.ConfigData.empty())) return;
    atlas.ClearTexData();
    atlas.ClearInputData();
}

// The items hold plain pointers into the world, so they are good only while those objects live.
// The frame loop polls events before the next layout, so a press is tested against the picture
// drawn last.
void UiView::layout(int width, int height) { collect_ui(float(width), float(height), items_); }

UiView::~UiView() {
    for (const Picture& p : pictures_)
        if (p.texture) glDeleteTextures(1, &p.texture);
}

const UiView::Picture* UiView::picture_of(const GameObject* obj) const {
    for (const Picture& p : pictures_)
        if (p.obj.get() == obj) return &p;
    return nullptr;
}

void UiView::render_pictures(Renderer& renderer, const SceneSnapshot& scene, const std::vector<NamedView>& views) {
    for (const UiItem& it : items_) {
        if (!it.image || it.image->view.empty() || picture_of(it.obj)) continue;
        // Pictures of objects gone with their scene give their textures back.
        std::erase_if(pictures_, [](const Picture& p) {
            if (p.obj.get()) return false;
            if (p.texture) glDeleteTextures(1, &p.texture);
            return true;
        });
        Picture pic{GameObjectRef(it.obj->id()), 0};
        auto v = std::find_if(views.begin(), views.end(), [&](const NamedView& n) { return n.name == it.image->view; });
        if (v == views.end()) {
            Log::engine(LogLevel::Error, it.obj->path() + ": no named view \"" + it.image->view + "\" for its picture");
        } else {
            SceneSnapshot shot = scene;
            shot.view = v->pose();
            int w = std::max(64, int(it.rect.w)), h = std::max(64, int(it.rect.h));
            // In the light of the view's level (night: the moon, the lamps lit), and the
            // screen's own light back before anything else is drawn.
            const level::SkyBand& band = level::sky_band_of(v->level);
            Material* sky = RenderSettings::skybox().get();
            const float exposure = sky ? sky->sky().exposure : 1.0f;
            const Color ambient = RenderSettings::ambient_light();
            if (sky) sky->set_float("_Exposure", band.exposure);
            RenderSettings::set_ambient_light(band.ambient);
            pic.texture = renderer.draw_picture(shot, w, h);
            if (sky) sky->set_float("_Exposure", exposure);
            RenderSettings::set_ambient_light(ambient);
        }
        pictures_.push_back(pic);
    }
}

void UiView::draw(ImDrawList* dl, const SceneSnapshot& scene, int width, int height) {
    // The pointer belongs to the 3D view: panels and faders cover it.
    draw_nav(dl, scene, width, height);
    for (const UiItem& it : items_) draw_item(dl, it);
}

namespace {
// A hold's progress: a faint full circle under an arc from the top, clockwise.
void draw_ring(ImDrawList* dl, const Rect& r, float fill, ImU32 colour) {
    constexpr float kPi = 3.14159265f;
    ImVec2 centre(r.cx(), r.cy());
    float radius = std::min(r.w, r.h) * 0.5f;
    float thickness = std::max(3.0f, radius * 0.22f);
    dl->AddCircle(centre, radius, IM_COL32(0, 0, 0, 90), 48, thickness);
    if (fill <= 0) return;
    float start = -kPi * 0.5f;
    // With y down, -90 degrees is the top and growing angles turn clockwise: a fill of 0.25 ends
    // at three o'clock.
    dl->PathArcTo(centre, radius, start, start + fill * 2 * kPi, 48);
    dl->PathStroke(colour, 0, thickness);
}
}  // namespace

void UiView::draw_item(ImDrawList* dl, const UiItem& it) const {
    if (it.alpha <= 0.001f || it.rect.w <= 0 || it.rect.h <= 0) return;
    if (!touch_controls_ && (it.control || it.stick)) return;
    ImVec2 a(it.rect.x, it.rect.y), b(it.rect.x + it.rect.w, it.rect.y + it.rect.h);
    bool pressed = pressed_ && pressed_.get() == it.obj;
    if (it.stick) {
        // A round pad with its knob where the drag holds it.
        Color c = it.image ? it.image->color : Color{0.95f, 0.95f, 0.95f, 0.5f};
        float radius = std::min(it.rect.w, it.rect.h) * 0.5f;
        ImVec2 centre(it.rect.cx(), it.rect.cy());
        dl->AddCircleFilled(centre, radius, rgba({c.r, c.g, c.b, c.a * 0.6f}, it.alpha), 48);
        dl->AddCircle(centre, radius, rgba(c, it.alpha), 48, std::max(2.0f, radius * 0.04f));
        Vec2 k = pressed ? stick_ : Vec2{0, 0};
        dl->AddCircleFilled({centre.x + k.x * radius * 0.6f, centre.y - k.y * radius * 0.6f}, radius * 0.38f,
                            rgba(c, it.alpha), 32);
        if (it.text && !it.text->text.empty()) draw_text(dl, it, *it.text);
        return;
    }
    if (it.image) draw_fill(dl, it, pressed);
    if (it.slider) {
        const Slider& s = *it.slider;
        float span = s.max_value - s.min_value;
        float k = span > 0 ? std::clamp((s.value() - s.min_value) / span, 0.0f, 1.0f) : 0.0f;
        float cy = it.rect.cy(), th = std::max(4.0f, it.rect.h * 0.35f);
        float knob_x = it.rect.x + k * it.rect.w;
        dl->AddRectFilled({it.rect.x, cy - th * 0.5f}, {b.x, cy + th * 0.5f}, rgba(theme::look(theme::Tone::Track).fill, it.alpha),
                          th * 0.5f);
        dl->AddRectFilled({it.rect.x, cy - th * 0.5f}, {knob_x, cy + th * 0.5f},
                          rgba(theme::look(theme::Tone::Primary).fill, it.alpha), th * 0.5f);
        if (s.interactable) dl->AddCircleFilled({knob_x, cy}, std::max(6.0f, it.rect.h * 0.6f), rgba({1, 1, 1, 1}, it.alpha));
    }
    if (it.particles) draw_confetti(dl, it, *it.particles);
    if (it.icon) draw_icon(dl, it);
    if (it.text && !it.text->text.empty()) draw_text(dl, it, *it.text);
}

bool UiView::covers_window(float width, float height) const {
    for (const UiItem& it : items_) {
        // A button's tint and a picture's texels may let the world through; a plain fill cannot.
        if (!it.image || it.button || it.control || it.stick || it.image->ring || !it.image->view.empty()) continue;
        const Image& img = *it.image;
        const bool toned = img.tone != theme::Tone::Plain;
        const theme::ToneLook& look = theme::look(img.tone);
        const float alpha = (toned ? look.fill.a * img.color.a : img.color.a) * it.alpha;
        if (std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255) < 255) continue;
        // Rounded corners cover the window only from beyond it.
        const float radius = toned ? std::min(look.radius * it.scale, std::min(it.rect.w, it.rect.h) * 0.5f) : 0.0f;
        const Rect& r = it.rect;
        if (r.x <= -radius && r.y <= -radius && r.x + r.w >= width + radius && r.y + r.h >= height + radius) return true;
    }
    return false;
}

void UiView::draw_fill(ImDrawList* dl, const UiItem& it, bool pressed) const {
    const Image& img = *it.image;
    const bool toned = img.tone != theme::Tone::Plain;
    const theme::ToneLook& look = theme::look(img.tone);
    Color c = toned ? Color{look.fill.r, look.fill.g, look.fill.b, look.fill.a * img.color.a} : img.color;
    bool interactable = !it.button || it.button->interactable;
    if (it.button) c = button_tint(c, interactable, pressed);
    if (it.control && pressed) c = button_tint(c, true, true);
    Rect r = it.rect;
    if (img.ring) {
        draw_ring(dl, r, std::clamp(img.fill, 0.0f, 1.0f), rgba(c, it.alpha));
        return;
    }
    float radius = toned ? std::min(look.radius * it.scale, std::min(r.w, r.h) * 0.5f) : 0.0f;
    if (const Picture* p = img.view.empty() ? nullptr : picture_of(it.obj); p && p->texture) {
        // Rows come bottom first from the driver.
        float corner = std::min(14 * it.scale, std::min(r.w, r.h) * 0.5f);
        dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(p->texture)), {r.x, r.y},
                            {r.x + r.w, r.y + r.h}, {0, 1}, {1, 0}, rgba(c, it.alpha), corner);
        return;
    }
    // A raised control sinks onto its shadow while pressed.
    float lift = toned && look.raised ? std::max(1.0f, 4 * it.scale) : 0.0f;
    if (lift > 0 && interactable) {
        dl->AddRectFilled({r.x, r.y + lift}, {r.x + r.w, r.y + r.h + lift}, rgba(theme::kShadow, it.alpha), radius);
        if (pressed) r.y += lift * 0.6f;
    }
    dl->AddRectFilled({r.x, r.y}, {r.x + r.w, r.y + r.h}, rgba(c, it.alpha), radius);
    if (toned && it.button && interactable) {
        // A lighter rim along the top edge reads as a face that can be pressed.
        Color rim{1, 1, 1, pressed ? 0.08f : 0.22f};
        dl->AddRect({r.x + 1, r.y + 1}, {r.x + r.w - 1, r.y + r.h - 1}, rgba(rim, it.alpha), radius, 0,
                    std::max(1.0f, 2 * it.scale));
    }
}

namespace {
// A cheap repeatable scatter: the same particle flies the same way every frame.
float hash01(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xffffu) / 65535.0f;
}
}  // namespace

void UiView::draw_confetti(ImDrawList* dl, const UiItem& it, const ParticleSystem& ps) const {
    if (!ps.is_playing() && ps.elapsed() > ps.duration + kConfettiLife) return;
    constexpr Color kColours[] = {theme::kStar, {0.30f, 0.62f, 0.36f, 1}, {0.27f, 0.47f, 0.72f, 1},
                                  {0.80f, 0.33f, 0.26f, 1}, {1, 0.98f, 0.94f, 1}};
    const float t = ps.elapsed(), s = it.scale;
    const int born = int(std::min(t, ps.duration) * ps.rate);
    for (int i = 0; i < born; ++i) {
        float age = t - float(i) / std::max(1.0f, ps.rate);
        if (age < 0 || age > kConfettiLife) continue;
        float angle = hash01(uint32_t(i) * 3u) * 6.2832f, speed = (180 + 260 * hash01(uint32_t(i) * 3u + 1)) * s;
        float x = it.rect.cx() + std::cos(angle) * speed * age;
        float y = it.rect.cy() - std::sin(angle) * speed * age + 320 * s * age * age;
        float size = (5 + 5 * hash01(uint32_t(i) * 3u + 2)) * s, fade = 1 - age / kConfettiLife;
        Color c = kColours[i % 5];
        dl->AddRectFilled({x - size, y - size * 0.5f}, {x + size, y + size * 0.5f}, rgba(c, it.alpha * fade));
    }
}

void UiView::draw_icon(ImDrawList* dl, const UiItem& it) const {
    const Icon& icon = *it.icon;
    if (!icons_ || icon.glyph == theme::Glyph::None) return;
    float size = std::max(1.0f, std::min(it.rect.w, it.rect.h) * icon.scale);
    Color c = icon.color.a > 0 ? icon.color : theme::look(it.ink).ink;
    if (it.button && !it.button->interactable) c.a *= 0.6f;
    const ImFontGlyph* g = font_->FindGlyphNoFallback(static_cast<ImWchar>(icon.glyph));
    if (!g) return;
    // Centred by the glyph's own box: icons sit on no text line.
    float k = size / font_->FontSize;
    float x = it.rect.cx() - (g->X0 + g->X1) * 0.5f * k, y = it.rect.cy() - (g->Y0 + g->Y1) * 0.5f * k;
    font_->RenderChar(dl, size, {x, y}, rgba(c, it.alpha), static_cast<ImWchar>(icon.glyph));
}

float UiView::text_size(const UiItem& it) const {
    const Text& t = *it.text;
    float units = t.style == theme::Type::Custom ? t.font_size : theme::type_size(t.style);
    return std::max(1.0f, units * it.scale);
}

bool UiView::text_fits(const UiItem& it) const {
    if (!it.text || it.text->text.empty()) return true;
    float size = text_size(it);
    const std::string& s = it.text->text;
    auto measure = [&](size_t b, size_t e) {
        return font_->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data() + b, s.data() + e).x;
    };
    wrap_text(s, it.rect.w, measure, lines_);
    for (const TextLine& l : lines_)
        if (l.width > it.rect.w + 0.5f) return false;
    // The last line may use the leading below it.
    return size * (1.15f * float(lines_.size()) - 0.15f) <= it.rect.h + 0.5f;
}

void UiView::draw_text(ImDrawList* dl, const UiItem& it, const Text& text) const {
    float size = text_size(it);
    const std::string& s = text.text;
    auto measure = [&](size_t b, size_t e) {
        return font_->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data() + b, s.data() + e).x;
    };
    wrap_text(s, it.rect.w, measure, lines_);
    float line_h = size * 1.15f;
    float y = it.rect.cy() - line_h * float(lines_.size()) * 0.5f;
    Color ink = text.style == theme::Type::Custom ? text.color : theme::look(it.ink).ink;
    if (it.button && !it.button->interactable) ink.a *= 0.6f;
    ImU32 col = rgba(ink, it.alpha);
    ImVec4 clip(it.rect.x - size, it.rect.y - size, it.rect.x + it.rect.w + size, it.rect.y + it.rect.h + size);
    if (text.subtitle && s.find_first_not_of(' ') != std::string::npos) {
        float widest = 0;
        for (const TextLine& l : lines_) widest = std::max(widest, l.width);
        const float pad_x = size * 0.5f, pad_y = size * 0.2f;
        dl->AddRectFilled({it.rect.cx() - widest * 0.5f - pad_x, y - pad_y},
                          {it.rect.cx() + widest * 0.5f + pad_x, y + line_h * float(lines_.size()) + pad_y},
                          rgba(theme::kSubtitleBand, it.alpha), size * 0.3f);
    }
    for (const TextLine& l : lines_) {
        float x = it.rect.cx() - l.width * 0.5f;
        dl->AddText(font_, size, {x, y + (line_h - size) * 0.5f}, col, s.data() + l.begin, s.data() + l.end, 0.0f,
                    &clip);
        y += line_h;
    }
}

void UiView::draw_nav(ImDrawList* dl, const SceneSnapshot& scene, int width, int height) {
    NavHud::pointers(scene.view_yaw, pointers_);
    if (pointers_.empty()) return;
    const float s = std::min(width / 1280.0f, height / 720.0f);
    const float W = float(width), H = float(height);
    // One goal is named: the one the path guide leads to, else the nearest; the others
    // are small pips, so that labels never pile up.
    size_t main = 0;
    spots_.resize(pointers_.size());
    for (size_t i = 0; i < pointers_.size(); ++i) {
        const NavPointer& p = pointers_[i];
        const NavPointer& m = pointers_[main];
        if (p.routed != m.routed ? p.routed : p.distance < m.distance) main = i;
        MarkerSpot& spot = spots_[i];
        // A goal round a bend is shown by the arrow along the way, never a pin through a wall.
        spot.on_screen = !p.around && project_point(scene.view, W, H, p.target, spot.x, spot.y) && spot.x > 40 * s &&
                         spot.x < W - 40 * s && spot.y > 60 * s && spot.y < H - 40 * s;
        spot.bearing = p.bearing;
    }
    const NavPointer& p = pointers_[main];
    char label[96];
    std::snprintf(label, sizeof label, "%s%s%.0f m", p.marker->label.c_str(), p.marker->label.empty() ? "" : "  ",
                  p.distance);
    const float font_size = 22 * s;
    const ImVec2 ts = font_->CalcTextSizeA(font_size, FLT_MAX, 0.0f, label);
    hud_rects(items_, W, H, hud_);
    lay_out_markers(spots_, main, ts.x + 8 * s, ts.y + 4 * s, W, H, s, hud_, taken_, markers_);
    const MarkerLayout& at = markers_;
    ImU32 fill = IM_COL32(255, 196, 40, 235), edge = IM_COL32(60, 35, 0, 255);
    for (const Vec2& pip : at.pips) {
        dl->AddCircleFilled({pip.x, pip.y}, at.pip_radius, fill);
        dl->AddCircle({pip.x, pip.y}, at.pip_radius, edge, 0, 1.5f * s);
    }
    if (at.pin) {
        // A pin standing on the marker's point.
        const float r = at.pin_radius;
        ImVec2 tip(at.x, at.y), head(at.x, at.y - 2.2f * r);
        dl->AddTriangleFilled({head.x - r * 0.8f, head.y + r * 0.5f}, {head.x + r * 0.8f, head.y + r * 0.5f}, tip, fill);
        dl->AddCircleFilled(head, r, fill);
        dl->AddCircle(head, r, edge, 0, 2 * s);
        dl->AddCircleFilled(head, r * 0.4f, edge);
    } else {
        // An arrow under the mission text turned towards the marker (along the way there).
        ImVec2 c(at.x, at.y);
        float rad = p.bearing * kDegToRad, len = at.arrow_length, half = 18 * s;
        ImVec2 dir(std::sin(rad), -std::cos(rad)), side(-dir.y, dir.x);
        ImVec2 tip(c.x + dir.x * len, c.y + dir.y * len);
        ImVec2 l(c.x - dir.x * len * 0.6f + side.x * half, c.y - dir.y * len * 0.6f + side.y * half);
        ImVec2 r(c.x - dir.x * len * 0.6f - side.x * half, c.y - dir.y * len * 0.6f - side.y * half);
        dl->AddTriangleFilled(tip, l, r, fill);
        dl->AddTriangle(tip, l, r, edge, 2 * s);
    }
    dl->AddText(font_, font_size, {at.label.x + 4 * s, at.label.y + 2 * s}, IM_COL32(255, 255, 255, 255), label);
}

bool UiView::press(float x, float y) {
    int h = pointer_target(items_, x, y);
    pressed_ = {};
    pressed_slider_ = pressed_stick_ = key_handed_ = false;
    stick_ = {0, 0};
    if (h < 0) return false;
    const UiItem& it = items_[h];
    pressed_ = it.obj;
    if (it.stick) {
        pressed_stick_ = true;
        stick_ = frontend::stick_walk(it.rect, it.stick->dead_zone, x, y);
    }
    if (it.slider && it.slider->interactable) {
        pressed_slider_ = true;
        it.slider->set_value(slider_value_at(it, x));
    }
    return true;
}

void UiView::drag(float x, float y) {
    if (!pressed_slider_ && !pressed_stick_) return;
    GameObject* obj = pressed_.get();
    if (!obj) return;
    // The item is looked up by object because each layout rebuilds the list and may shift indices.
    // The pointer is not hit-tested again, so a drag goes on outside the rect; if the object is no
    // longer laid out, nothing changes.
    for (const UiItem& it : items_) {
        if (it.obj != obj) continue;
        if (it.slider && pressed_slider_) it.slider->set_value(slider_value_at(it, x));
        if (it.stick && pressed_stick_) stick_ = frontend::stick_walk(it.rect, it.stick->dead_zone, x, y);
        return;
    }
}

bool UiView::stick_walk(Vec2& out) const {
    // A stick switched off or hidden mid-press walks no more.
    GameObject* obj = pressed_.get();
    // `out` is left untouched on false, so callers must check the result first.
    if (!pressed_stick_ || !obj || !obj->active_in_hierarchy()) return false;
    out = stick_;
    return true;
}

void UiView::release(float x, float y) {
    GameObject* obj = pressed_.get();
    pressed_ = {};
    stick_ = {0, 0};
    if (!obj || pressed_slider_ || std::exchange(pressed_stick_, false)) return;
    // An on-screen control whose key the game saw held has done its press: a click now
    // would tap the key again.
    if (std::exchange(key_handed_, false) && obj->get_component<OnScreenControl>()) return;
    // A click is a press and a release on the same control.
    int h = pointer_target(items_, x, y);
    if (h >= 0 && items_[h].obj == obj && items_[h].button) items_[h].button->click();
}

// Unlike release(), this runs no click; a slider keeps the value its drag last gave it.
void UiView::cancel() {
    pressed_ = {};
    pressed_slider_ = pressed_stick_ = false;
    stick_ = {0, 0};
}

void UiView::held_keys(std::array<bool, static_cast<int>(Key::Count)>& out) {
    out.fill(false);
    GameObject* obj = pressed_.get();
    if (!obj) return;
    if (auto* c = obj->get_component<OnScreenControl>(); c && c->is_active_and_enabled()) {
        out[static_cast<int>(c->key)] = true;
        key_handed_ = true;
    }
}

}  // namespace fd::frontend
