// The level catalogue: member, main task, countdown, start kind and sky band of each level.
#include <string>

#include "level/level_catalogue.h"

#include "level/level_director.h"
#include "level/sky_bands.h"
#include "progress/played_level.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/render/render_settings.h"
#include "progress/keys.h"

using namespace fd;

namespace {

// A row's position in the table is its level number, and rows are filled by position, so the field
// order here must match the order of values in each row.
struct LevelEntry {
    int32_t member;  // 0 mother, 1 father, 2 daughter
    // Points to a string literal, which lets the table be constexpr; init_player_mapping copies
    // the text into a std::string.
    const char* task;
    float countdown;  // seconds
};

// Level 8 keeps its two spaces before "lovely"; level 15 is a placeholder row of T.
constexpr LevelEntry kLevels[LevelCatalogue::kLevelCount] = {
    {0, "Make breakfast for your Lovely Family before they awake.", 200},
    {1, "Your Lovely Wife already prepared Breakfast, Read newspaper Quickly.", 170},
    {2, "Hurry Up! Brush your Teeths. Mom and Dad are waiting for you on breakfast.", 250},
    {1, "Drop little princess to School. She is waiting in Car.", 350},
    {0, "Prepare Lunch for princess before she comes from School.", 200},
    {0, "Use Car and pick lovely Princess from School.", 250},
    {2, "Quickly drop bag to your room. Mom prepared food with love.", 170},
    {0, "Hurry up! Go to Market and Buy some Grocery before shop is closed.", 700},
    {0, "Items of your home are disorganized by your  lovely Princess. Place them back, correctly.", 250},
    {1, "Go to your 'Home Sweet Home', your Lovely Family is waiting for you.", 600},
    {2, "Cutie, go outside and do plantation. Mom bought a plant for you", 200},
    {0, "Well done beautiful. Now Press Cloths for tomorrow use.", 200},
    {2, "Lovely Cutie, now take your school bag and brush your teeths.", 180},
    {1, "Our Responsible man of the family, take milk bottle from kitchen.", 200},
    {0, "Now, finally lock the Main Door and go to your room.", 150},
    {2, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", 500},
};

using fd::level::SkyBand;
using fd::level::kSkyBands;

}  // namespace

// Rebuilds all three lists from kLevels, so calling it again gives the same result and discards
// changes made to them. Block 2, for example, sets assistant_player to 8 and fills levels 8 to 11.
void LevelCatalogue::init_player_mapping() {
    // Sizes the lists first, because the at() calls below write to existing elements and would
    // throw on an empty vector.
    players_mapping.assign(kLevelCount, 0);
    level_main_tasks.assign(kLevelCount, std::string());
    timer_levels.assign(kLevelCount, 0.0f);
    // Four blocks of four: members and tasks first, then the countdowns.
    for (int32_t block = 0; block < kLevelCount / 4; ++block) {
        // A member serves as the block's base index, so it is left at 12 after the last block.
        // Only whole blocks of four are filled: a level count of 18 would leave levels 16 and 17
        // at their defaults.
        assistant_player = block * 4;
        for (int32_t i = assistant_player; i < assistant_player + 4; ++i) {
            players_mapping.at(i) = kLevels[i].member;
            level_main_tasks.at(i) = kLevels[i].task;
        }
        for (int32_t i = assistant_player; i < assistant_player + 4; ++i) timer_levels.at(i) = kLevels[i].countdown;
    }
}

// These six levels are the ones start_clip_of_level has clips for, so a level added here needs its
// mapping there.
bool LevelCatalogue::is_level_with_start_cutscene() {
    int32_t level = played_level::current();
    return level == 0 || level == 1 || level == 2 || level == 5 || level == 8 || level == 9;
}

// Not the plain opposite of is_level_with_start_cutscene: level 15 and numbers outside the table
// answer false to both.
bool LevelCatalogue::is_level_without_start_cutscene() {
    int32_t level = played_level::current();
    return level == 3 || level == 4 || level == 6 || level == 7 || (level >= 10 && level <= 14);
}

// The six start clips are packed without gaps, so levels 0, 1, 2, 5, 8 and 9 use clips 0 to 5. The
// result means something only for those levels: level 3 would return 3, which is the clip of level
// 5. Check is_level_with_start_cutscene first.
int32_t LevelCatalogue::start_clip_of_level(int32_t level) {
    switch (level) {
        case 5: return 3;
        case 8: return 4;
        case 9: return 5;
        default: return level;  // 0, 1 and 2 use their own index
    }
}

void LevelCatalogue::set_sky_exposure_for_level() {
    // Each band test reads the level again, as the rows are tried in order.
    for (const SkyBand& band : kSkyBands) {
        int32_t level = played_level::current();
        // Both ends of a band are inclusive. If no band contains the level, the sky and the
        // ambient light stay as they were.
        if (level < band.first || level > band.last) continue;
        // Without a skybox only the exposure is skipped; the ambient light is still set.
        if (const AssetPtr<Material>& sky = RenderSettings::skybox()) sky->set_float("_Exposure", band.exposure);
        RenderSettings::set_ambient_light(band.ambient);
        // The first matching band wins, so the order of kSkyBands matters wherever bands overlap.
        return;
    }
}

void LevelCatalogue::bind(Bind<LevelDirector>::Part<LevelCatalogue> b) {
    using P = LevelCatalogue;
    // Lookups by name use these strings, so a member can be renamed freely but its string can't.
    // start_clip_of_level isn't bound and is reached from C++ only.
    b.field("playersMapping", &P::players_mapping)
        .field("timerLevels", &P::timer_levels)
        .field("levelMainTasks", &P::level_main_tasks)
        .field("maapAssistantPlayer", &P::assistant_player)
        .op("initPlayerMapping", &P::init_player_mapping)
        .op("isLevelOfSStartTimeline", &P::is_level_with_start_cutscene)
        .op("isLevelWithoutStartTimeline", &P::is_level_without_start_cutscene)
        .op("__setSkyExposureForLevel", &P::set_sky_exposure_for_level);
}
