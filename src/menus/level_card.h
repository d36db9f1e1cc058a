// A level's card in the main menu: its number, short name, who plays it, its stars and
// best time; the face a lock covers; and the menu's total of stars. The lock overlay
// stays mainMenuMan's.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class LevelCard : public fd::Component {
public:
    int32_t level = 0;
    fd::Ref<fd::Text> number;
    fd::Ref<fd::Text> name;
    fd::Ref<fd::Text> player;
    std::vector<fd::GameObjectRef> stars;  // each with an Icon
    fd::Ref<fd::Text> best;
    fd::Ref<fd::Text> lock_label;  // what is coming, on the lock

    void start() override;
    static void bind(fd::Bind<LevelCard>& b);
};

// A card's face shows while its lock overlay is hidden, and hides while the lock covers
// it, so that no text lies under another.
class LockedFace : public fd::Component {
public:
    fd::GameObjectRef face;
    fd::GameObjectRef lock;
    void update() override;
    static void bind(fd::Bind<LockedFace>& b);
};

// "★ 7 / 48": the stars earned over every level.
class StarTotal : public fd::Component {
public:
    fd::Ref<fd::Text> text;
    void start() override;
    static void bind(fd::Bind<StarTotal>& b);
};
