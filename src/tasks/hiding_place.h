// A thing hidden at one of a few places, the game's dice choosing which at level start.
#pragma once

#include <vector>

#include "engine/core/engine.h"

class HidingPlace : public fd::Component {
public:
    fd::GameObjectRef thing;
    std::vector<fd::GameObjectRef> places;

    int32_t chosen() const { return chosen_; }  // -1 before start

    // Hides the thing at place `choice` instead of a roll of the dice at start: a checkpoint
    // restart keeps the place the level's start chose. An index out of range is ignored.
    void hide_at(int32_t choice);

    void start() override;
    static void bind(fd::Bind<HidingPlace>& b);

private:
    int32_t chosen_ = -1;
};
