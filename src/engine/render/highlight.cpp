#include "engine/render/highlight.h"

#include <algorithm>
#include <cmath>

namespace fd {

void Highlight::flash(GameObject& obj) {
    Highlight* h = obj.get_component<Highlight>();
    if (!h) h = obj.add_component<Highlight>();
    h->start_ = world().time().real_time;
}

float Highlight::amount() const {
    if (start_ < 0 || seconds <= 0) return 0;
    const double t = world().time().real_time - start_;
    if (t < 0 || t >= seconds) return 0;
    return strength * float(std::sin(M_PI * t / seconds));
}

Color Highlight::lit(Color base, float amount) {
    const float k = std::clamp(amount, 0.0f, 1.0f) * 0.75f;
    constexpr Color warm{1.0f, 0.96f, 0.78f, 1};
    return {base.r + (warm.r - base.r) * k, base.g + (warm.g - base.g) * k, base.b + (warm.b - base.b) * k, base.a};
}

void Highlight::bind(Bind<Highlight>& b) { b.field("seconds", &Highlight::seconds).field("strength", &Highlight::strength); }
FD_REGISTER(Highlight);

}  // namespace fd
