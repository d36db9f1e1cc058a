// Chooses the scene's clip once, when the scene starts.
#include "sound/time_of_day_sound.h"

#include <algorithm>

#include "progress/played_level.h"

using namespace fd;

int TimeOfDaySound::part_of(int32_t level) { return std::clamp(level, 0, 15) / 4; }

const AssetPtr<AudioClip>& TimeOfDaySound::chosen() const {
    if (always) return always;
    // The level that plays: one stored outside the catalogue plays level 0, in the morning.
    switch (part_of(played_level::current())) {
        case 0: return morning;
        case 1: return day;
        case 2: return evening;
        default: return night;
    }
}

void TimeOfDaySound::start() {
    AudioSource* target = nullptr;
    if (!tag.empty())
        if (GameObject* obj = world().find_with_tag(tag)) target = obj->get_component<AudioSource>();
    if (!target) target = source.get() ? source.get() : get_component<AudioSource>();
    const AssetPtr<AudioClip>& clip = chosen();
    if (!target || !clip) return;
    // The piece already playing (a scene entered again) goes on where it is.
    if (target->clip == clip && !target->voices().empty()) return;
    // The sound switch may have paused the source already: the new piece waits with it.
    const bool paused = target->is_paused();
    target->clip = clip;
    target->play();
    if (paused) target->pause();
}

void TimeOfDaySound::bind(Bind<TimeOfDaySound>& b) {
    b.field("tag", &TimeOfDaySound::tag)
        .field("source", &TimeOfDaySound::source)
        .field("always", &TimeOfDaySound::always)
        .field("morning", &TimeOfDaySound::morning)
        .field("day", &TimeOfDaySound::day)
        .field("evening", &TimeOfDaySound::evening)
        .field("night", &TimeOfDaySound::night);
}
FD_REGISTER(TimeOfDaySound);
