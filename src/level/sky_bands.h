// The light of each part of the day: the sky's exposure and the ambient light its four
// levels play in (morning, afternoon, evening, night).
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace fd::level {

struct SkyBand {
    int32_t first, last;
    float exposure;
    Color ambient;
};
inline constexpr SkyBand kSkyBands[] = {
    {0, 3, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
    {4, 7, 0.8f, {0.9f, 0.9f, 0.9f, 1.0f}},
    {8, 11, 0.4f, {0.7f, 0.7f, 0.7f, 1.0f}},
    {12, 15, 0.0f, {0.4f, 0.4f, 0.4f, 1.0f}},
};

// The band of `level`; a level outside 0 to 15 plays in the first.
inline const SkyBand& sky_band_of(int32_t level) {
    for (const SkyBand& b : kSkyBands)
        if (level >= b.first && level <= b.last) return b;
    return kSkyBands[0];
}

}  // namespace fd::level
