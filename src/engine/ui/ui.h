// UI widgets: rect layout on a canvas, text, buttons, sliders and images.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/theme.h"

namespace fd {

// Where a widget sits on its canvas: an anchor in [0,1]² of the parent rect, an
// offset from it in pixels and a size in pixels.
class RectTransform : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 30};
    static void bind(Bind<RectTransform>& b);
};

// Lines up the active children (those with a RectTransform) in a centred row, so a row
// of buttons stays centred whichever of them a screen shows.
//     { type: RowLayout, spacing: 20 }
class RowLayout : public Component {
public:
    float spacing = 20;
    void update() override;
    static void bind(Bind<RowLayout>& b);
};

// The root of a UI tree, drawn over the 3D view at the reference resolution.
class Canvas : public Component {
public:
    Vec2 reference_size{1280, 720};
    int32_t sort_order = 0;
    static void bind(Bind<Canvas>& b);
};

class Text : public Component {
public:
    std::string text;
    float font_size = 24;
    Color color{1, 1, 1, 1};
    // A styled text takes its size from the type scale and its colour from the tone it
    // stands on; a custom one keeps fontSize and color.
    theme::Type style = theme::Type::Custom;
    // Drawn over the world (captions), the lines get a dark band behind them so they read
    // on a white wall as well as on the night.
    bool subtitle = false;
    static void bind(Bind<Text>& b);
};

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    // A toned image is drawn in the theme's fill and shape for that tone instead of `color`.
    theme::Tone tone = theme::Tone::Plain;
    // A picture of the world from this named view (assets/views.yaml), which the front-end
    // draws the first time the image shows, tinted by `color`; "" = a flat image.
    std::string view;
    // A ring image is drawn as an arc from the top, clockwise, over `fill` of its circle
    // (a hold's progress); a plain image ignores `fill`.
    bool ring = false;
    float fill = 1;
    static void bind(Bind<Image>& b);
};

// A glyph of the icon font, centred in its rect at `scale` of the rect's smaller side,
// in the ink of the tone it stands on unless `color` is given (alpha above 0).
class Icon : public Component {
public:
    theme::Glyph glyph = theme::Glyph::None;
    float scale = 0.7f;
    Color color{0, 0, 0, 0};
    static void bind(Bind<Icon>& b);
};

class Button : public Component {
public:
    bool interactable = true;
    SceneEvent onClick;
    // A click as the player makes it: only an interactable button on an active object.
    // Returns false (and does nothing) otherwise.
    bool click();
    static void bind(Bind<Button>& b);
};

class Slider : public Component {
public:
    float min_value = 0;
    float max_value = 1;
    // False for a progress bar: drawn without a knob, and the pointer does not move it.
    bool interactable = true;
    SceneEvent onValueChanged;
    float value() const { return value_; }
    // Clamped to [min, max]; raises onValueChanged when the value changes.
    void set_value(float v);
    static void bind(Bind<Slider>& b);

private:
    float value_ = 0;
    void set_value_field(float v);
};

}  // namespace fd
