// A marker component without behaviour that scene objects may carry.
#pragma once

#include "engine/core/engine.h"

class DebugMarker : public fd::Component {
public:
    static void bind(fd::Bind<DebugMarker>&) {}
};
