// Canvas group registration and the alpha the UI draws an object with.
#include "engine/ui/canvas_group.h"

#include <algorithm>

namespace fd {

float group_alpha(const GameObject& obj) {
    float a = 1;
    for (const GameObject* o = &obj; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return a;
}

void CanvasGroup::bind(Bind<CanvasGroup>& b) { b.field("alpha", &CanvasGroup::alpha); }
FD_REGISTER(CanvasGroup);

}  // namespace fd
