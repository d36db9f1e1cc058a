// Canvas groups: one alpha for a UI object and everything under it.
#pragma once

#include "engine/core/engine.h"

namespace fd {

// The UI draws an object and its children with the product of the alphas of the
// groups above them; tweens fade panels through it.
class CanvasGroup : public Component {
public:
    float alpha = 1;  // 0..1; values outside are clamped where used
    static void bind(Bind<CanvasGroup>& b);
};

// The alpha an object is drawn with: the product of every group on it and above it.
float group_alpha(const GameObject& obj);

}  // namespace fd
