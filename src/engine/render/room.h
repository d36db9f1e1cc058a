// Rooms: walls that hide what stands on their far side from the eye, but for their openings.
#pragma once

#include "engine/core/engine.h"

namespace fd {

// A walled space. From inside it, what lies wholly outside its walls is seen only through
// its openings (the Opening components of the objects under it, and its top when it has
// no roof); from outside, the same holds for what lies wholly inside. A renderer leaves
// out what no opening shows. `center` and `size` are the box of the walls' outer faces in
// the object's frame, `wall` their thickness.
//     { type: Room, center: [0, 1.4, 7], size: [18.15, 2.8, 14.15], wall: 0.15, openTop: true }
class Room : public Component {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};
    float wall = 0.15f;
    bool open_top = false;

    // A size below zero or a wall thicker than half the room is reported, and the room
    // then hides nothing.
    void awake() override;
    static void bind(Bind<Room>& b);
};

// A hole in a room's walls that the eye sees through (a window, a doorway): a box about
// its object's position in its frame, its thinnest side across the wall. It stays where
// it is while the door or the window leaf in it turns.
//     { type: Opening, size: [1.0, 1.2, 0.3] }
class Opening : public Component {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 2, 0.3f};

    void awake() override;  // a size below zero is reported and taken as zero
    static void bind(Bind<Opening>& b);
};

}  // namespace fd
