// Camera registration and the main-camera lookup.
#include "engine/render/camera.h"

namespace fd {

Camera* Camera::main() {
    // A disabled or inactive camera does not end the search: the object's other components are
    // tried, then the next tagged object, so a spare camera can stand behind a switched-off one.
    for (GameObject* o : world().find_all_with_tag(kMainCameraTag))
        for (const auto& c : o->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->is_active_and_enabled()) return cam;
    return nullptr;
}

void Camera::bind(Bind<Camera>& b) {
    b.field("fieldOfView", &Camera::field_of_view)
        .field("nearClipPlane", &Camera::near_clip)
        .field("farClipPlane", &Camera::far_clip);
}
FD_REGISTER(Camera);

}  // namespace fd
