// Draws the UI model, the navigation pointer and the sandbox ads with Dear ImGui, and
// turns mouse presses into button clicks, slider drags and held on-screen controls.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/frontend/marker_labels.h"
#include "app/frontend/scene_view.h"
#include "app/frontend/ui_layout.h"
#include "engine/core/input.h"
#include "engine/ui/navhud.h"
#include "engine/core/world.h"

struct ImDrawList;
struct ImFont;

namespace fd::frontend {

// Text broken into lines that fit `width` at `size`, each centred in the rect.
struct TextLine {
    size_t begin = 0, end = 0;  // into the text
    float width = 0;
};
// `measure(begin, end)` gives the width of text[begin, end) at the size in use.
template <class Measure>
void wrap_text(const std::string& text, float width, Measure measure, std::vector<TextLine>& out);

class Renderer;
struct NamedView;

class UiView {
public:
    ~UiView();
    // Loads the font, with the icon font's glyphs merged into it, into the ImGui atlas;
    // needs the ImGui context, before its first frame. Without the font file the built-in
    // one is used, without the icon font icons are not drawn; either reason is logged.
    void init(const std::string& font_file, const std::string& icon_file);
    // Once the atlas is on the card (after the backend's first new frame, before ImGui's):
    // its pixels and the font files it was baked from are let go. Nothing builds it again.
    static void release_font_sources();

    // The size a text item is drawn at, in window pixels, and whether its lines fit its
    // rect at that size (no word wider than the rect, no more lines than it holds).
    float text_size(const UiItem& it) const;
    bool text_fits(const UiItem& it) const;

    // Lays out the UI for this frame; the pointer events that follow act on it.
    void layout(int width, int height);
    // Draws, once, the picture of each image that shows a named view and has none yet;
    // between layout() and draw(), with the window's GL context current.
    void render_pictures(Renderer& renderer, const SceneSnapshot& scene, const std::vector<NamedView>& views);
    // Whether this frame's layout has a solid, opaque image over the whole window (a
    // loading screen, a fader at its darkest): the world under it would not show.
    bool covers_window(float width, float height) const;
    // Draws the navigation pointer, then the canvases over it.
    void draw(ImDrawList* dl, const SceneSnapshot& scene, int width, int height);

    // Pointer events in window pixels. A press on no control leaves the pointer to the
    // camera: press() returns false then.
    bool press(float x, float y);
    void drag(float x, float y);
    void release(float x, float y);
    void cancel();  // focus lost: let go without clicking
    bool pressing_control() const { return pressed_ != GameObjectRef{}; }

    // Game keys held by the on-screen control under the pointer, handed to the game for a
    // frame. A press let go before any frame got its key is a click: a tap of the key.
    void held_keys(std::array<bool, static_cast<int>(Key::Count)>& out);
    // The walk the on-screen stick gives (right, forward), while it is pressed.
    bool stick_walk(Vec2& out) const;

    const std::vector<UiItem>& items() const { return items_; }

    // The on-screen stick and buttons show while the mouse or a finger plays, and hide
    // while the keyboard or a gamepad does (a press where they are shows them again).
    void use_touch_controls(bool on) { touch_controls_ = on; }
    bool touch_controls() const { return touch_controls_; }

private:
    void draw_item(ImDrawList* dl, const UiItem& it) const;
    void draw_text(ImDrawList* dl, const UiItem& it, const Text& text) const;
    void draw_icon(ImDrawList* dl, const UiItem& it) const;
    void draw_confetti(ImDrawList* dl, const UiItem& it, const ParticleSystem& ps) const;
    static constexpr float kConfettiLife = 1.6f;  // seconds a piece of confetti flies
    void draw_fill(ImDrawList* dl, const UiItem& it, bool pressed) const;
    void draw_nav(ImDrawList* dl, const SceneSnapshot& scene, int width, int height);

    std::vector<UiItem> items_;
    GameObjectRef pressed_;  // the control object the current press started on
    bool pressed_slider_ = false;
    bool pressed_stick_ = false;
    bool key_handed_ = false;  // the pressed on-screen control's key reached a frame
    Vec2 stick_{0, 0};  // the pressed stick's walk
    ImFont* font_ = nullptr;
    bool icons_ = false;
    float font_base_ = 64;
    mutable std::vector<TextLine> lines_;
    std::vector<NavPointer> pointers_;
    // Pictures by the object that shows them (handle compared, so a later scene's
    // object never gets an earlier one's picture); texture 0: the view cannot be drawn.
    struct Picture {
        GameObjectRef obj;
        unsigned texture = 0;
    };
    std::vector<Picture> pictures_;
    const Picture* picture_of(const GameObject* obj) const;
    // The markers' layout, kept between frames so that nothing is made per frame.
    std::vector<MarkerSpot> spots_;
    std::vector<Rect> hud_, taken_;
    MarkerLayout markers_;
    bool touch_controls_ = true;
};

template <class Measure>
void wrap_text(const std::string& text, float width, Measure measure, std::vector<TextLine>& out) {
    out.clear();
    size_t p = 0;
    const size_t n = text.size();
    while (true) {
        size_t nl = text.find('\n', p);
        const size_t pe = nl == std::string::npos ? n : nl;
        if (p == pe) out.push_back({p, p, 0});
        // Greedy: words while they fit; a single word wider than the rect stays whole.
        size_t b = p;
        while (b < pe) {
            size_t fit_end = std::string::npos, scan = b;
            while (true) {
                size_t sp = text.find(' ', scan);
                size_t word_end = (sp == std::string::npos || sp > pe) ? pe : sp;
                if (fit_end == std::string::npos || measure(b, word_end) <= width) fit_end = word_end;
                else break;
                if (word_end >= pe) break;
                scan = word_end + 1;
            }
            out.push_back({b, fit_end, measure(b, fit_end)});
            b = fit_end;
            while (b < pe && text[b] == ' ') ++b;
        }
        if (nl == std::string::npos) break;
        p = nl + 1;
    }
}

}  // namespace fd::frontend
