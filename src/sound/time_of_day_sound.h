// A scene's piece of music or background: the same in every level (the menus), or one for
// each part of the day the played level falls in (morning, day, evening, night).
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

class TimeOfDaySound : public fd::Component {
public:
    std::string tag;                 // plays on the source of the first object with this tag...
    fd::Ref<fd::AudioSource> source; // ...else on this one, else on its own object's
    fd::AssetPtr<fd::AudioClip> always;  // when set, the parts' clips are not used
    fd::AssetPtr<fd::AudioClip> morning, day, evening, night;

    // The part of the day of a level: four levels to a part.
    static int part_of(int32_t level);
    // The clip for the played level.
    const fd::AssetPtr<fd::AudioClip>& chosen() const;

    void start() override;
    static void bind(fd::Bind<TimeOfDaySound>& b);
};
