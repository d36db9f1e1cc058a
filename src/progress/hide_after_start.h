// Hides its own object a few seconds after its scene starts.
#pragma once

#include "engine/core/engine.h"

class HideAfterStart : public fd::Component {
public:
    void start() override;
    static void bind(fd::Bind<HideAfterStart>&) {}

private:
    fd::Routine hide_later();
};
