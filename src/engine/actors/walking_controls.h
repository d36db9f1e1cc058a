// The walking HUD's on-screen controls, put away while the player drives.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace fd {

// On the walking HUD's container: while the player drives the car (a car is there and
// no family member walks under the player's control), the children that walk or act on
// foot (an OnScreenStick, an OnScreenControl for action or sprint) are hidden; when the
// player walks again the ones it hid come back. Others' changes in between are kept.
class WalkingControls : public Component {
public:
    void update() override;
    bool hidden() const { return hidden_; }
    static void bind(Bind<WalkingControls>& b);

private:
    std::vector<GameObjectRef> put_away_;
    bool hidden_ = false;
};

}  // namespace fd
