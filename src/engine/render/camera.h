// Cameras as components; the main camera is the first live one on an object tagged "MainCamera".
#pragma once

#include "engine/core/engine.h"

namespace fd {

// A perspective camera looking along its object's forward axis.
class Camera : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;

    // The first enabled camera, in object creation order, on an active object tagged
    // "MainCamera"; nullptr when there is none. It walks the objects: call it when a
    // scene starts, not every frame.
    static Camera* main();

    static void bind(Bind<Camera>& b);
};

}  // namespace fd
