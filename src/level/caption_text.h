// A caption or a line of story text that follows the player's caption size.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"

class CaptionText : public fd::Component {
public:
    static constexpr float kLargeScale = 1.35f;

    void awake() override;
    void update() override;

    static void bind(fd::Bind<CaptionText>& b);

private:
    float normal_size_ = 0;
    uint32_t seen_serial_ = ~0u;
};
