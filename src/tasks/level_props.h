// The things and people one level sets out in the shared world: shown only while that
// level is played.
#pragma once

#include "engine/core/engine.h"

class LevelProps : public fd::Component {
public:
    int32_t level = 0;
    fd::SceneEvent on_start;  // what this level changes in the shared world (a thing of the house hidden)
    // False when `obj` lies under another level's props.
    static bool played_here(const fd::GameObject& obj);
    void start() override;
    static void bind(fd::Bind<LevelProps>& b);
};
