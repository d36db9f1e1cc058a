// Point light registration and the check of its scene values.
#include "engine/render/light.h"

#include <cmath>

#include "engine/core/log.h"

namespace fd {

void Light::awake() {
    auto check = [&](float& v, const char* what) {
        // Infinity would pass the sign test alone, so finiteness is tested too; zero is accepted
        // without a report.
        if (std::isfinite(v) && v >= 0) return;
        Log::engine(LogLevel::Error, game_object().path() + " (Light): " + what + " " + std::to_string(v) +
                                         " is not a distance or strength; the light is off");
        // The field itself is changed through the reference, after the message has quoted the bad
        // value. Values assigned after awake() are not checked here.
        v = 0;
    };
    check(range, "range");
    check(intensity, "intensity");
}

void Light::bind(Bind<Light>& b) {
    b.field("color", &Light::color)
        .field("range", &Light::range)
        .field("intensity", &Light::intensity)
        .field("nightOnly", &Light::night_only)
        .op("set_enabled", &Light::set_enabled_op);
}
FD_REGISTER(Light);

}  // namespace fd
