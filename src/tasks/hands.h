// What a family member carries: one thing at a time, shown in front of them.
#pragma once

#include "engine/core/engine.h"

class Hands : public fd::Component {
public:
    // Where a carried thing sits: the hand anchor when set, else `carryOffset` from the
    // carrier's own origin (in front of the chest).
    fd::GameObjectRef anchor;
    fd::Vec3 carry_offset{0, 0.95f, 0.4f};
    // Raised once a thing is in the hands, and once they are empty again: the figure the
    // player walks binds them to its carrying pose.
    fd::SceneEvent on_take;
    fd::SceneEvent on_put_down;

    fd::GameObject* holding() const { return held_.get(); }
    bool full() const { return holding() != nullptr; }
    // False (and nothing moves) when the hands are full.
    bool take(fd::GameObject& thing);
    // The carried thing leaves the hands and is put at `place`'s origin, as its child.
    // Returns it, or nullptr when nothing was carried.
    fd::GameObject* put_at(fd::GameObject& place);

    static void bind(fd::Bind<Hands>& b);

private:
    fd::GameObjectRef held_;
};
