// UI widget registration and behaviour.
#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/ui/onscreen_control.h"

namespace fd {

// Binds the widgets' fields and operations to the names scene files use, and registers each type.
// Three widgets also have behaviour here: a button click taps its on-screen key and raises its
// event, a slider clamps and announces a changed value, and a row layout centres its visible
// children on every update.
void RectTransform::bind(Bind<RectTransform>& b) {
    b.field("anchor", &RectTransform::anchor)
        .field("position", &RectTransform::position)
        .field("size", &RectTransform::size);
}
FD_REGISTER(RectTransform);

void Canvas::bind(Bind<Canvas>& b) {
    b.field("referenceSize", &Canvas::reference_size).field("sortOrder", &Canvas::sort_order);
}
FD_REGISTER(Canvas);

void Text::bind(Bind<Text>& b) {
    // The style field is given the type name table, so it can be written as a word such as "title"
    // instead of a number.
    b.field("text", &Text::text)
        .field("fontSize", &Text::font_size)
        .field("color", &Text::color)
        .field("style", &Text::style, theme::type_names())
        .field("subtitle", &Text::subtitle);
}
FD_REGISTER(Text);

void Image::bind(Bind<Image>& b) {
    b.field("color", &Image::color)
        .field("tone", &Image::tone, theme::tone_names())
        .field("view", &Image::view)
        .field("ring", &Image::ring)
        .field("fill", &Image::fill);
}
FD_REGISTER(Image);

void Icon::bind(Bind<Icon>& b) {
    b.field("glyph", &Icon::glyph, theme::glyph_names()).field("scale", &Icon::scale).field("color", &Icon::color);
}
FD_REGISTER(Icon);

// Returns false, with no key tap and no event, when the button is not interactable or not active.
// Otherwise the key is tapped before the onClick handlers run.
bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    // A click on an on-screen control is a short press of its key, as a tap of the key is.
    if (const auto* control = get_component<OnScreenControl>(); control && control->is_active_and_enabled())
        Input::tap(control->key);
    onClick.raise();
    return true;
}

void Button::bind(Bind<Button>& b) {
    b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}
FD_REGISTER(Button);

void Slider::set_value(float v) {
    // std::clamp needs a lower bound no greater than the upper one, so the max() covers a reversed
    // range: with a minimum of 5 and a maximum of 2, every number becomes 5.
    float c = std::clamp(v, min_value, std::max(min_value, max_value));
    // Compared after clamping, so pushing past an end already reached raises nothing, and a
    // handler that sets the same value again stops here.
    if (c == value_) return;
    // Stored before the event is raised so that handlers read the new value.
    value_ = c;
    onValueChanged.raise();
}

void Slider::bind(Bind<Slider>& b) {
    // The "value" field names the stored member itself, while the "set_value" operation goes
    // through the clamp and the event.
    b.field("minValue", &Slider::min_value)
        .field("maxValue", &Slider::max_value)
        .field("value", &Slider::value_)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("set_value", &Slider::set_value);
}
FD_REGISTER(Slider);

// Two passes: the first adds up the widths, the second places the centres from the left edge.
// Widths 100 and 50 with spacing 10 total 160, so x starts at -80 and the centres land at -30 and
// 55. Only position.x is written, and it is overwritten on each update.
void RowLayout::update() {
    float total = 0;
    int shown = 0;
    // Both passes share this filter, so the total covers exactly the children that get placed.
    // Inactive ones take no room and the row closes up around them.
    const auto each = [&](auto&& visit) {
        for (ObjectId c : game_object().children())
            if (GameObject* child = world().object(c); child && child->active_self())
                if (RectTransform* r = child->get_component<RectTransform>()) visit(*r);
    };
    each([&](RectTransform& r) { total += r.size.x, ++shown; });
    if (shown == 0) return;
    // Gaps lie only between children, one fewer than their number.
    total += spacing * float(shown - 1);
    float x = -total / 2;
    each([&](RectTransform& r) {
        r.position.x = x + r.size.x / 2;
        x += r.size.x + spacing;
    });
}

void RowLayout::bind(Bind<RowLayout>& b) { b.field("spacing", &RowLayout::spacing); }
FD_REGISTER(RowLayout);

}  // namespace fd
