// Puts the current level's main task on its Text when its panel opens.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"

// The level director shows the main task panel but never fills it; this reads the
// catalogue of the live director, so one panel serves all sixteen levels. A level whose
// catalogue text is a placeholder (level 15's row of letters) gets `ownWords` instead.
class MainTaskLabel : public fd::Component {
public:
    int32_t own_words_level = -1;  // none
    std::string own_words;

    void on_enable() override;
    static void bind(fd::Bind<MainTaskLabel>& b);
};
