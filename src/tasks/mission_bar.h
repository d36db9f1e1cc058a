// A mission bar's message: its text set, its "missonDisplay" tweens played, hidden later.
#pragma once

#include <string>

#include "engine/core/engine.h"

// Sets the text of the bar's first child, plays the bar's "missonDisplay" tweens and has
// `owner` hide that child `hide_after` seconds of game time later. Every call hides at its
// own time, also after a later message.
void show_mission(fd::Component& owner, fd::GameObjectRef bar, std::string text, float hide_after);

constexpr float kWalkingBarSeconds = 4.2f;
constexpr float kCarBarSeconds = 12.0f;
