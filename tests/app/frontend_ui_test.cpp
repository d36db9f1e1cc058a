// UI layout on fitted canvases, alpha, faders, hit-testing, clicks, drags and held
// on-screen controls, text wrapping; projection, sky colours and test-ad placement.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "app/frontend/ads_view.h"
#include "app/frontend/renderer.h"
#include "app/frontend/scene_view.h"
#include "app/frontend/ui_layout.h"
#include "app/frontend/ui_view.h"
#include "engine/animation/animator.h"
#include "engine/ui/canvas_group.h"
#include "engine/actors/character.h"
#include "engine/render/mesh.h"
#include "engine/render/material.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "support/measuring_view.h"

namespace fd::frontend {
namespace {

// A panel with a button (with a lock child), a second button not interactable, a
// slider, a text, a hidden object, a faded group, a shield over a third button, and
// a second canvas drawn first by sort order.
const char* kUi = R"(
objects:
  - name: Top
    components: [{ type: Canvas, sortOrder: 5 }]
    children:
      - name: Banner
        components:
          - { type: RectTransform, anchor: [0, 1], position: [100, -50], size: [200, 100] }
          - { type: Image, color: [1, 0, 0, 1] }
  - name: Canvas
    components: [{ type: Canvas }]
    children:
      - name: Panel
        transform: { scale: [0.5, 0.5, 1] }
        components:
          - { type: RectTransform, position: [0, 100], size: [400, 200] }
          - { type: Image, color: [0, 0, 1, 1] }
        children:
          - name: Ok
            components:
              - { type: RectTransform, anchor: [1, 0], position: [-50, 25], size: [100, 50] }
              - { type: Image }
              - { type: Button, onClick: [{ target: Canvas/Panel/Ok, call: SceneActions.hide, arg: Canvas/Panel/Ok }] }
              - { type: SceneActions }
            children:
              - name: Lock
                components:
                  - { type: RectTransform, size: [100, 50] }
                  - { type: Image, color: [0, 0, 0, 0.5] }
      - name: Off
        components:
          - { type: RectTransform, position: [-400, 0], size: [100, 100] }
          - { type: Image }
          - { type: Button, interactable: false }
      - name: Slider
        components:
          - { type: RectTransform, position: [0, -200], size: [200, 20] }
          - { type: Slider, minValue: 1, maxValue: 5, value: 2 }
      - name: Progress
        components:
          - { type: RectTransform, position: [0, -260], size: [200, 20] }
          - { type: Slider, minValue: 0, maxValue: 1, value: 0.3, interactable: false }
      - name: Hidden
        active: false
        components:
          - { type: RectTransform, size: [1280, 720] }
          - { type: Image }
      - name: Faded
        components:
          - { type: RectTransform, position: [400, 0], size: [100, 100] }
          - { type: CanvasGroup, alpha: 0.5 }
        children:
          - name: Inner
            components:
              - { type: RectTransform, size: [100, 100] }
              - { type: CanvasGroup, alpha: 0.5 }
              - { type: Image }
      - name: Guarded
        components:
          - { type: RectTransform, position: [400, -200], size: [100, 100] }
          - { type: Image }
          - { type: Button }
      - name: Shield
        components:
          - { type: RectTransform, position: [400, -200], size: [300, 300] }
          - { type: Image, color: [0, 0, 0, 0.8] }
      - name: Glass
        components:
          - { type: RectTransform, position: [-400, -200], size: [300, 300] }
          - { type: Image, color: [0, 0, 0, 0] }
      - name: Hold
        components:
          - { type: RectTransform, position: [-400, -200], size: [100, 100] }
          - { type: Image }
          - { type: OnScreenControl, key: sprint }
          - { type: Button }
)";

// Shared helpers for the UI tests: one finds the laid-out item of a scene object by its path, the
// other compares a window rectangle given by its top-left corner and size.
class FrontendUi : public test::WorldTest {
protected:
    // The reference points into the caller's list, so it goes stale once that list is filled
    // again. Tests that need a rectangle for longer copy the Rect out.
    const UiItem& item(const std::vector<UiItem>& items, const std::string& path) {
        GameObject* obj = find(path);
        for (const UiItem& it : items)
            if (it.obj == obj) return it;
        // A function that returns a value cannot use gtest's fatal macros, which return nothing.
        // This records the failure and lets the test run on with a placeholder.
        ADD_FAILURE() << path << " is not laid out";
        // Static, so that the returned reference outlives the call.
        static UiItem none;
        return none;
    }
    void expect_rect(const Rect& r, float x, float y, float w, float h) {
        EXPECT_NEAR(r.x, x, 0.01f);
        EXPECT_NEAR(r.y, y, 0.01f);
        EXPECT_NEAR(r.w, w, 0.01f);
        EXPECT_NEAR(r.h, h, 0.01f);
    }
};

// The scale is the smaller of the two window-to-reference ratios, and the canvas size is the
// window divided by it. For 640x720 the ratios are 0.5 and 1, so the scale is 0.5 and the canvas
// is 1280 by 1440: the width fits exactly and the height gains room.
TEST_F(FrontendUi, CanvasFitsTheWholeReferenceRectAndStretchesTheOtherWay) {
    struct Case {
        float w, h, scale, cw, ch;
    } cases[] = {{1280, 720, 1, 1280, 720}, {1920, 1080, 1.5f, 1280, 720}, {640, 720, 0.5f, 1280, 1440},
                 {2560, 720, 1, 2560, 720}};
    for (const Case& c : cases) {
        CanvasFit f = fit_canvas({1280, 720}, c.w, c.h);
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.width, c.cw);
        EXPECT_FLOAT_EQ(f.height, c.ch);
    }
}

// Positions count up from the anchor while window y counts down. Ok's anchor is the panel's
// bottom-right corner, window (740, 310). Its offset (-50, 25) halves to 25 left and 12.5 up, so
// the centre is (715, 297.5), and its half size of 50 by 25 puts the top-left corner at (690,
// 285).
TEST_F(FrontendUi, RectsFollowAnchorsPositionsSizesAndScales) {
    load(kUi);
    std::vector<UiItem> items;
    // The window has the size of the reference, so the canvas scale is 1 and canvas units equal
    // window pixels.
    collect_ui(1280, 720, items);
    // Panel: centre (0, 100) in canvas units is window (640, 260); half scale.
    expect_rect(item(items, "Canvas/Panel").rect, 540, 210, 200, 100);
    // Ok: at the panel's bottom-right corner, offset inwards, in the panel's half scale.
    expect_rect(item(items, "Canvas/Panel/Ok").rect, 690, 285, 50, 25);
    // Anchored to the canvas's top-left corner: stays there on a wider window.
    expect_rect(item(items, "Top/Banner").rect, 0, 0, 200, 100);
    // The height still limits the scale to 1, so the canvas grows to 2560 units wide. The list
    // must be replaced, not added to, because item() returns the first match and would find the
    // old rectangle.
    collect_ui(2560, 720, items);
    expect_rect(item(items, "Top/Banner").rect, 0, 0, 200, 100);
    // The panel is anchored to the middle, which is now x = 1280; less half its width of 200 gives
    // 1180.
    expect_rect(item(items, "Canvas/Panel").rect, 1180, 210, 200, 100);
    // A window twice the size draws everything twice as large.
    collect_ui(2560, 1440, items);
    // At canvas scale 2 the centre lies 200 pixels above the middle, at (1280, 520), and the size
    // is 400 by 200.
    expect_rect(item(items, "Canvas/Panel").rect, 1080, 420, 400, 200);
    EXPECT_FLOAT_EQ(item(items, "Canvas/Panel").scale, 1.0f);  // half scale of a doubled canvas
}

TEST_F(FrontendUi, DrawingOrderAlphaAndWhatIsLeftOut) {
    load(kUi);
    std::vector<UiItem> items;
    collect_ui(1280, 720, items);
    // A place in the list is a place in the drawing order, and -1 means the object was not laid
    // out. Items are captured by reference, so the lambda sees each new layout.
    auto index = [&](const std::string& p) {
        GameObject* o = find(p);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].obj == o) return int(i);
        return -1;
    };
    EXPECT_EQ(index("Canvas/Hidden"), -1);
    // The lower sort order draws first; parents before their children.
    EXPECT_LT(index("Canvas/Panel"), index("Top/Banner"));
    EXPECT_LT(index("Canvas/Panel"), index("Canvas/Panel/Ok"));
    EXPECT_LT(index("Canvas/Panel/Ok"), index("Canvas/Panel/Ok/Lock"));
    // Nested groups multiply: 0.5 from Faded times 0.5 from Inner's own group.
    EXPECT_FLOAT_EQ(item(items, "Canvas/Faded/Inner").alpha, 0.25f);
    find("Canvas/Faded")->get_component<CanvasGroup>()->alpha = 3;  // clamped where used
    collect_ui(1280, 720, items);
    // The outer 3 counts as 1, which leaves Inner's own 0.5. Without the clamp this would be 1.5.
    EXPECT_FLOAT_EQ(item(items, "Canvas/Faded/Inner").alpha, 0.5f);
    // A whole canvas switched off draws nothing.
    find("Top")->set_active(false);
    collect_ui(1280, 720, items);
    EXPECT_EQ(index("Top/Banner"), -1);
}

TEST_F(FrontendUi, PressesGoToTheTopmostControlThroughItsChildrenButNotThroughAShield) {
    load(kUi);
    std::vector<UiItem> items;
    collect_ui(1280, 720, items);
    // Turns the index that the hit test returns into its object; a negative index means that no
    // control takes the press.
    auto target = [&](float x, float y) -> GameObject* {
        int h = pointer_target(items, x, y);
        return h < 0 ? nullptr : items[h].obj;
    };
    const Rect ok = item(items, "Canvas/Panel/Ok").rect;
    // Lock has the size of Ok and is drawn over it but has no control of its own, so the press
    // goes up to its parent.
    EXPECT_EQ(target(ok.cx(), ok.cy()), find("Canvas/Panel/Ok"));  // on its lock child
    // At x = 670 the point is left of Ok, which starts at 690, but still inside the panel, which
    // starts at 540. The panel has a graphic and no control.
    EXPECT_EQ(target(ok.x - 20, ok.cy()), nullptr);                // on the bare panel
    EXPECT_EQ(target(5, 5), nullptr);                               // the other canvas's banner
    const Rect guarded = item(items, "Canvas/Guarded").rect;
    // Shield is a later sibling with the same centre and a visible graphic. Unlike Lock it is not
    // a child of the button, so the press stops there.
    EXPECT_EQ(target(guarded.cx(), guarded.cy()), nullptr);  // the shield lies over it
    // A fully transparent graphic lets the press through.
    const Rect hold = item(items, "Canvas/Hold").rect;
    EXPECT_EQ(target(hold.cx(), hold.cy()), find("Canvas/Hold"));
    EXPECT_EQ(target(1279, 719), nullptr);
}

// Ok's own binding hides Ok, so its active flag tells whether a click ran: it stays true through
// the presses that must not count and turns false after the real one.
TEST_F(FrontendUi, AClickIsAPressAndAReleaseOnTheSameInteractableButton) {
    load(kUi);
    UiView view;
    // Layout comes before any press, since presses are matched against the items it produces.
    view.layout(1280, 720);
    Rect ok = item(view.items(), "Canvas/Panel/Ok").rect;
    // Pressed, then released elsewhere: no click.
    EXPECT_TRUE(view.press(ok.cx(), ok.cy()));
    view.release(5, 5);
    EXPECT_TRUE(find("Canvas/Panel/Ok")->active_self());
    // Pressed and lost focus: no click either.
    view.press(ok.cx(), ok.cy());
    // Cancelling drops the press, so the release that follows over the same button has nothing to
    // complete.
    view.cancel();
    view.release(ok.cx(), ok.cy());
    EXPECT_TRUE(find("Canvas/Panel/Ok")->active_self());
    // A button that is not interactable takes the press and does nothing.
    Rect off = item(view.items(), "Canvas/Off").rect;
    // The result is true although the button is disabled: the UI still claims the press, so it
    // does not pass on to the camera.
    EXPECT_TRUE(view.press(off.cx(), off.cy()));
    view.release(off.cx(), off.cy());
    // The real click runs the button's bindings.
    view.press(ok.cx(), ok.cy());
    view.release(ok.cx(), ok.cy());
    EXPECT_FALSE(find("Canvas/Panel/Ok")->active_self());
    // A press on nothing is left to the camera.
    EXPECT_FALSE(view.press(1279, 719));
    EXPECT_FALSE(view.pressing_control());
}

TEST_F(FrontendUi, SlidersFollowThePointerAndOnScreenControlsHoldOrTapTheirKey) {
    load(kUi);
    UiView view;
    view.layout(1280, 720);
    auto* slider = find("Canvas/Slider")->get_component<Slider>();
    Rect r = item(view.items(), "Canvas/Slider").rect;
    view.press(r.x + r.w * 0.25f, r.cy());
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    view.drag(r.x + r.w * 0.75f, r.cy() + 100);  // off the track vertically still drags
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    view.drag(r.x + r.w * 3, r.cy());
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    view.release(0, 0);
    view.drag(r.x, r.cy());
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);  // let go: no more dragging
    // A progress bar shows its value; a press or a drag on it leaves the value alone.
    auto* progress = find("Canvas/Progress")->get_component<Slider>();
    Rect p = item(view.items(), "Canvas/Progress").rect;
    view.press(p.x + p.w * 0.9f, p.cy());
    view.drag(p.x, p.cy());
    view.release(p.x, p.cy());
    EXPECT_FLOAT_EQ(progress->value(), 0.3f);

    std::array<bool, static_cast<int>(Key::Count)> held{};
    Rect hold = item(view.items(), "Canvas/Hold").rect;
    view.press(hold.cx(), hold.cy());
    view.held_keys(held);
    EXPECT_TRUE(held[static_cast<int>(Key::Sprint)]);
    EXPECT_FALSE(held[static_cast<int>(Key::Action)]);
    view.release(hold.cx(), hold.cy());
    view.held_keys(held);
    EXPECT_FALSE(held[static_cast<int>(Key::Sprint)]);
    // The game saw that press held: its release taps nothing more.
    Input::begin_frame();
    EXPECT_FALSE(Input::key_down(Key::Sprint));

    // A press let go before a frame took the held key is a tap, seen once by the next frame.
    view.press(hold.cx(), hold.cy());
    view.release(hold.cx(), hold.cy());
    view.held_keys(held);
    EXPECT_FALSE(held[static_cast<int>(Key::Sprint)]);
    Input::begin_frame();
    EXPECT_TRUE(Input::key_down(Key::Sprint));
    Input::end_frame();
    Input::begin_frame();
    EXPECT_FALSE(Input::key_down(Key::Sprint));
}

TEST_F(FrontendUi, FadersClearOverTheirClipAndStayWhenStopped) {
    load(R"(
objects:
  - name: Fader
    components: [{ type: Animator, controller: animations/fader.yaml }]
)");
    auto* a = find("Fader")->get_component<Animator>();
    // The tolerance leaves room for the part of the fade that has already run by the time it is
    // read.
    EXPECT_NEAR(fader_opacity(*a), 1.0f, 0.05f);
    seconds(kFadeSeconds / 2);
    EXPECT_NEAR(fader_opacity(*a), 0.5f, 0.05f);
    // This brings the total to one and a half fades, well past the end of the clip. The opacity
    // must rest at exactly 0 and not loop back to opaque.
    seconds(kFadeSeconds);
    EXPECT_FLOAT_EQ(fader_opacity(*a), 0.0f);
    // Switched on again, it starts from opaque.
    a->set_enabled(false);
    // No time passes between switching on and the check, so enabling alone must rewind the fade.
    a->set_enabled(true);
    EXPECT_NEAR(fader_opacity(*a), 1.0f, 0.05f);
}

// The world is left undrawn only under a solid, opaque image over the whole window.
TEST_F(FrontendUi, OnlyASolidOpaqueImageOverTheWholeWindowCoversTheWorld) {
    const struct {
        const char* what;
        const char* image;  // the components of the one image on the canvas
        bool covers;
    } cases[] = {
        {"a plain fill of the window", "[{ type: RectTransform, size: [1280, 720] }, { type: Image }]", true},
        {"a backdrop past the window", "[{ type: RectTransform, size: [6000, 6000] }, { type: Image, tone: backdrop }]",
         true},
        {"a dark fill", "[{ type: RectTransform, size: [1280, 720] }, { type: Image, color: [0, 0, 0, 1] }]", true},
        {"see-through", "[{ type: RectTransform, size: [1280, 720] }, { type: Image, color: [0, 0, 0, 0.98] }]", false},
        {"in a faded group",
         "[{ type: RectTransform, size: [1280, 720] }, { type: CanvasGroup, alpha: 0.9 }, { type: Image }]", false},
        {"short of an edge", "[{ type: RectTransform, size: [1278, 720] }, { type: Image }]", false},
        {"moved off by a pixel", "[{ type: RectTransform, position: [1, 0], size: [1280, 720] }, { type: Image }]",
         false},
        {"rounded corners at the edges", "[{ type: RectTransform, size: [1280, 720] }, { type: Image, tone: panel }]",
         false},
        {"a scrim", "[{ type: RectTransform, size: [1280, 720] }, { type: Image, tone: scrim }]", false},
        {"a button", "[{ type: RectTransform, size: [1280, 720] }, { type: Image }, { type: Button }]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::get().reset();
        load(std::string(R"(
objects:
  - name: Canvas
    components:
      - { type: Canvas }
    children:
      - name: Cover
        components: )") + c.image + "\n");
        UiView view;
        view.layout(1280, 720);
        EXPECT_EQ(view.covers_window(1280, 720), c.covers);
        // Nothing covers a window larger than the image.
        if (c.covers && std::string(c.what) != "a backdrop past the window") EXPECT_FALSE(view.covers_window(1290, 720));
    }
}

// A caption over the world gets a dark band as wide as its words; other texts, and a
// caption that holds only a space between lines, draw no band.
TEST_F(FrontendUi, ASubtitleTextLaysADarkBandBehindItsWords) {
    {
        test::MeasuringView measuring;
        UiView& view = measuring.view;
        ImGui::GetIO().DisplaySize = {1280, 720};
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        load(R"(
objects:
  - name: Canvas
    components: [{ type: Canvas }]
    children:
      - name: Caption
        components:
          - { type: RectTransform, position: [0, -185], size: [760, 50] }
          - { type: Text, text: "Dawn.", fontSize: 30 }
)");
        Text& text = *find("Canvas/Caption")->get_component<Text>();
        const ImU32 band = IM_COL32(41, 28, 18, 140);  // the subtitle band's colour
        struct Case {
            const char* text;
            bool subtitle;
            bool band;
        } cases[] = {{"Dawn.", true, true}, {"Dawn.", false, false}, {" ", true, false}};
        for (const Case& c : cases) {
            text.text = c.text;
            text.subtitle = c.subtitle;
            ImGui::NewFrame();
            ImDrawList& dl = *ImGui::GetBackgroundDrawList();
            view.layout(1280, 720);
            view.draw(&dl, SceneSnapshot{}, 1280, 720);
            float left = 1e9f, right = -1e9f, glyph_left = 1e9f, glyph_right = -1e9f;
            for (const ImDrawVert& v : dl.VtxBuffer) {
                // The band's smoothed edge is its colour at no alpha.
                if ((v.col & ~IM_COL32_A_MASK) == (band & ~IM_COL32_A_MASK)) left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
                else glyph_left = std::min(glyph_left, v.pos.x), glyph_right = std::max(glyph_right, v.pos.x);
            }
            SCOPED_TRACE(std::string("\"") + c.text + "\", subtitle " + (c.subtitle ? "on" : "off"));
            EXPECT_EQ(right > left, c.band);
            if (c.band) {
                EXPECT_LT(left, glyph_left) << "the band starts before the words";
                EXPECT_GT(right, glyph_right) << "and ends after them";
                EXPECT_LT(right - left, 760.0f * 0.6f) << "as wide as the words, not the whole box";
            }
            ImGui::EndFrame();
        }
    }
}

// A line may fill the width exactly: "Take the" is 8 characters, 80 wide, and fits in 80. The
// space at a break belongs to neither line. A word wider than the rectangle keeps a line to
// itself, and empty text still gives one empty line.
TEST(FrontendText, LinesBreakAtSpacesToFitTheRect) {
    // Each character is 10 wide.
    auto measure = [](size_t b, size_t e) { return float(e - b) * 10; };
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Take the milk", 200, {"Take the milk"}},
        {"Take the milk", 80, {"Take the", "milk"}},
        {"Take the milk", 30, {"Take", "the", "milk"}},
        {"Unbreakable", 30, {"Unbreakable"}},
        {"one\ntwo", 200, {"one", "two"}},
        {"a\n\nb", 200, {"a", "", "b"}},
        {"", 200, {""}},
    };
    // Shared by all cases, so each call must replace the lines left by the one before.
    std::vector<TextLine> out;
    for (const Case& c : cases) {
        wrap_text(c.text, c.width, measure, out);
        std::vector<std::string> got;
        // Lines are begin and end offsets into the source text, with the end excluded, so the text
        // must outlive them.
        for (const TextLine& l : out) got.push_back(c.text.substr(l.begin, l.end - l.begin));
        EXPECT_EQ(got, c.lines) << "\"" << c.text << "\" in " << c.width;
    }
}

TEST(FrontendView, ProjectionPutsWhatIsAheadRightAndUpWhereAPlayerSeesIt) {
    ViewPose v;
    v.position = {0, 1, -10};
    float x = 0, y = 0;
    // Unrotated, the camera looks along +Z, so this point is 10 units straight ahead and lands in
    // the middle of the window. The check is fatal because x and y mean nothing after a failure.
    ASSERT_TRUE(project_point(v, 1280, 720, {0, 1, 0}, x, y));
    EXPECT_NEAR(x, 640, 0.5f);
    EXPECT_NEAR(y, 360, 0.5f);
    ASSERT_TRUE(project_point(v, 1280, 720, {2, 3, 0}, x, y));
    EXPECT_GT(x, 640);
    // Window y grows downwards, so a higher point has a smaller y.
    EXPECT_LT(y, 360);
    EXPECT_FALSE(project_point(v, 1280, 720, {0, 1, -20}, x, y));  // behind the camera
    // Turned to look along +X, a point on +X is straight ahead.
    v.rotation = Quat::euler({0, 90, 0});
    ASSERT_TRUE(project_point(v, 1280, 720, {10, 1, -10}, x, y));
    EXPECT_NEAR(x, 640, 0.5f);
    // Depth: the near plane maps to -1 and the far plane to +1 in clip space.
    Mat4 p = projection_matrix(v, 16.0f / 9);
    // Depth after the perspective divide for a point on the view axis. The matrix is indexed by
    // column, then row: the numerator is clip z and the denominator is clip w, which grows with
    // the distance ahead.
    auto ndc_z = [&](float z) { return (p.m[2][2] * z + p.m[3][2]) / (p.m[2][3] * z); };
    EXPECT_NEAR(ndc_z(v.near_clip), -1, 1e-4f);
    EXPECT_NEAR(ndc_z(v.far_clip), 1, 1e-3f);
}

class FrontendCameras : public test::WorldTest {};

// Each camera stands at a different x, so the view's x tells which one was chosen: 1 is Follow, 2
// Other, 3 Main and 4 Chase.
TEST_F(FrontendCameras, TheViewComesFromTheCarCameraThenACameraThenTheFollowCamera) {
    load(R"(
objects:
  - name: Follow
    transform: { position: [1, 0, 0] }
    components: [{ type: ThirdPersonCamera }]
  - name: Other
    transform: { position: [2, 0, 0] }
    components: [{ type: Camera, fieldOfView: 40 }]
  - name: Main
    tag: MainCamera
    transform: { position: [3, 0, 0] }
    components: [{ type: Camera, fieldOfView: 50 }]
  - name: Chase
    active: false
    transform: { position: [4, 0, 0] }
    components: [{ type: CarCamera }]
  - name: Box
    components: [{ type: MeshFilter, primitive: box }, { type: MeshRenderer }]
  - name: NoRenderer
    components: [{ type: MeshFilter, primitive: box }]
)");
    // One snapshot serves every step, so each gather must rebuild the view, the look camera and
    // the mesh list from scratch.
    SceneSnapshot s;
    gather_scene(s);
    // Other comes first in the scene, so it is the MainCamera tag and not the order that picks
    // Main.
    EXPECT_FLOAT_EQ(s.view.position.x, 3);
    EXPECT_FLOAT_EQ(s.view.fov, 50);
    // Box counts; NoRenderer has a mesh but no MeshRenderer to draw it.
    EXPECT_EQ(s.meshes.size(), 1u);
    find("Main")->set_active(false);
    gather_scene(s);
    EXPECT_FLOAT_EQ(s.view.position.x, 2);
    find("Other")->set_active(false);
    gather_scene(s);
    EXPECT_FLOAT_EQ(s.view.position.x, 1);
    EXPECT_EQ(s.look, find("Follow")->get_component<ThirdPersonCamera>());
    find("Chase")->set_active(true);
    gather_scene(s);
    // Follow is still active here, so the car camera wins over it.
    EXPECT_FLOAT_EQ(s.view.position.x, 4);
    EXPECT_EQ(s.look, nullptr);  // no mouse look while driving
    // Disabling the component is enough to drop the mesh, though its object stays active.
    find("Box")->get_component<MeshRenderer>()->set_enabled(false);
    gather_scene(s);
    EXPECT_TRUE(s.meshes.empty());
}

TEST(FrontendSky, ExposureDarkensEveryBandOfTheSky) {
    Material sky;
    sky.color = {0.5f, 0.7f, 0.9f, 1};
    // Starts above any possible sum, so the first exposure passes and each later one must be
    // strictly darker than the one before.
    float last = 1e9f;
    for (float exposure : {1.0f, 0.8f, 0.4f, 0.0f}) {
        sky.set_float("_Exposure", exposure);
        SkyColors c = sky_colors(&sky);
        float sum = c.zenith.r + c.zenith.g + c.zenith.b + c.horizon.r + c.horizon.g + c.horizon.b + c.ground.r +
                    c.ground.g + c.ground.b;
        EXPECT_LT(sum, last) << "exposure " << exposure;
        last = sum;
    }
    EXPECT_EQ(last, 0.0f);  // no exposure: a black sky
    // The horizon is lighter than the zenith, and the colour keeps its hue.
    sky.set_float("_Exposure", 1);
    SkyColors c = sky_colors(&sky);
    EXPECT_GT(c.horizon.r, c.zenith.r);
    EXPECT_GT(c.zenith.b, c.zenith.r);
}

TEST(FrontendAds, BannersSitWhereTheyAskedAndRewardsNeedTheCountdown) {
    struct Case {
        AdSize size;
        AdPosition pos;
        Rect want;  // in a 1280 x 720 window: ad units a quarter larger
    } cases[] = {
        {AdSize::banner(), AdPosition::Top, {440, 0, 400, 62.5f}},
        {AdSize::banner(), AdPosition::Bottom, {440, 657.5f, 400, 62.5f}},
        {AdSize::banner(), AdPosition::TopLeft, {0, 0, 400, 62.5f}},
        {AdSize::banner(), AdPosition::BottomRight, {880, 657.5f, 400, 62.5f}},
        {AdSize::medium_rectangle(), AdPosition::Center, {452.5f, 203.75f, 375, 312.5f}},
        {AdSize::adaptive_banner(AdSize::kFullWidth), AdPosition::Bottom, {0, 657.5f, 1280, 62.5f}},
    };
    for (const Case& c : cases) {
        Rect r = banner_rect(c.size, c.pos, 1280, 720);
        EXPECT_NEAR(r.x, c.want.x, 0.01f) << int(c.pos);
        EXPECT_NEAR(r.y, c.want.y, 0.01f) << int(c.pos);
        EXPECT_NEAR(r.w, c.want.w, 0.01f) << int(c.pos);
        EXPECT_NEAR(r.h, c.want.h, 0.01f) << int(c.pos);
    }
    // Half a second is short of the countdown, so closing a rewarded ad gives up the reward.
    EXPECT_EQ(close_choice(AdFormat::Rewarded, 0.5), AdChoice::Close);
    // The limit is inclusive: exactly kRewardSeconds is enough.
    EXPECT_EQ(close_choice(AdFormat::Rewarded, kRewardSeconds), AdChoice::Finish);
    // Formats without a reward have no countdown and count as finished even at zero seconds.
    EXPECT_EQ(close_choice(AdFormat::Interstitial, 0.0), AdChoice::Finish);
    EXPECT_EQ(close_choice(AdFormat::AppOpen, 0.0), AdChoice::Finish);
}

}  // namespace
}  // namespace fd::frontend
