// The result screen's level name, time, stars and what was left undone.
#include "menus/result_summary.h"

#include <algorithm>
#include <string>

#include "engine/animation/tween.h"
#include "engine/render/particles.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"
#include "progress/stars.h"

using namespace fd;

// Fills the result panel once from values already stored in PlayerPrefs. Stars and badge are first
// reset; a failed level then shows its step count and stops there, while a passed one shows its
// time and starts a routine that fills the stars one by one.
void ResultSummary::start() {
    const int32_t level = PlayerPrefs::GetInt(keys::curr_level);
    // The stored index counts from 0, so level 0 is shown as "Level 1".
    if (level_name)
        level_name->text = "Level " + std::to_string(level + 1) + " \xC2\xB7 " + progress::level_name(level);
    for (GameObjectRef& s : stars)
        if (GameObject* o = s.get())
            if (auto* icon = o->get_component<Icon>()) icon->glyph = theme::Glyph::StarEmpty;
    if (new_best) new_best->set_active(false);

    if (PlayerPrefs::GetInt(keys::level_failed) == 1) {
        // With 3 of 4 steps done the ring fills to 0.75; a total of 0 gives empty text and an
        // empty ring, and avoids dividing by zero.
        int32_t done = PlayerPrefs::GetInt(keys::result_steps_done), total = PlayerPrefs::GetInt(keys::result_steps_total);
        if (undone_text)
            undone_text->text = total > 0 ? std::to_string(done) + " of " + std::to_string(total) + " steps done" : "";
        if (undone_ring) undone_ring->fill = total > 0 ? std::clamp(float(done) / float(total), 0.0f, 1.0f) : 0.0f;
        // Leaves the stars empty and the badge hidden after a failure, and does not touch
        // time_text.
        return;
    }
    const int32_t used = PlayerPrefs::GetInt(keys::result_time_used);
    const int32_t countdown = PlayerPrefs::GetInt(keys::result_countdown);
    // The countdown is stored in tens of the unit used for the time: 30 is formatted as 300.
    if (time_text)
        time_text->text = used > 0 ? progress::clock_text(used) + " of " + progress::clock_text(countdown * 10) : "";
    start_routine(*this, fill_stars(PlayerPrefs::GetInt(keys::result_stars), PlayerPrefs::GetInt(keys::result_new_best) == 1));
}

Routine ResultSummary::fill_stars(int32_t earned, bool best) {
    // Bounded by both counts: 5 earned with 3 star objects fills 3, and 0 earned skips straight to
    // the badge.
    for (int32_t i = 0; i < earned && i < static_cast<int32_t>(stars.size()); ++i) {
        // Waiting comes before the null check, so a missing star still takes up its interval.
        co_await wait(star_interval);
        GameObject* star = stars[i].get();
        if (!star) continue;
        if (auto* icon = star->get_component<Icon>()) icon->glyph = theme::Glyph::Star;
        Tweens::play(stars[i], "pop");
        if (GameObject* c = celebration.get(); c && c->active_in_hierarchy())
            if (auto* ps = c->get_component<ParticleSystem>()) ps->play();
    }
    if (!best) co_return;
    // One more interval sets the badge apart: after 3 stars at 0.45 seconds it appears about 1.8
    // seconds in.
    co_await wait(star_interval);
    if (new_best) {
        new_best->set_active(true);
        Tweens::play(new_best, "pop");
    }
}

void ResultSummary::bind(Bind<ResultSummary>& b) {
    b.field("levelName", &ResultSummary::level_name)
        .field("timeText", &ResultSummary::time_text)
        .field("stars", &ResultSummary::stars)
        .field("newBest", &ResultSummary::new_best)
        .field("undoneText", &ResultSummary::undone_text)
        .field("undoneRing", &ResultSummary::undone_ring)
        .field("celebration", &ResultSummary::celebration)
        .field("starInterval", &ResultSummary::star_interval);
}
FD_REGISTER(ResultSummary);
