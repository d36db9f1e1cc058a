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

void ResultSummary::start() {
    const int32_t level = PlayerPrefs::GetInt(keys::curr_level);
    if (levelName)
        levelName->text = "Level " + std::to_string(level + 1) + " \xC2\xB7 " + progress::level_name(level);
    for (GameObjectRef& s : stars)
        if (GameObject* o = s.get())
            if (auto* icon = o->get_component<Icon>()) icon->glyph = theme::Glyph::StarEmpty;
    if (newBest) newBest->set_active(false);

    if (PlayerPrefs::GetInt(keys::level_failed) == 1) {
        int32_t done = PlayerPrefs::GetInt(keys::result_steps_done), total = PlayerPrefs::GetInt(keys::result_steps_total);
        if (undoneText)
            undoneText->text = total > 0 ? std::to_string(done) + " of " + std::to_string(total) + " steps done" : "";
        if (undoneRing) undoneRing->fill = total > 0 ? std::clamp(float(done) / float(total), 0.0f, 1.0f) : 0.0f;
        return;
    }
    const int32_t used = PlayerPrefs::GetInt(keys::result_time_used);
    const int32_t countdown = PlayerPrefs::GetInt(keys::result_countdown);
    if (timeText)
        timeText->text = used > 0 ? progress::clock_text(used) + " of " + progress::clock_text(countdown * 10) : "";
    start_routine(*this, fillStars(PlayerPrefs::GetInt(keys::result_stars), PlayerPrefs::GetInt(keys::result_new_best) == 1));
}

Routine ResultSummary::fillStars(int32_t earned, bool best) {
    for (int32_t i = 0; i < earned && i < static_cast<int32_t>(stars.size()); ++i) {
        co_await wait(starInterval);
        GameObject* star = stars[i].get();
        if (!star) continue;
        if (auto* icon = star->get_component<Icon>()) icon->glyph = theme::Glyph::Star;
        Tweens::play(stars[i], "pop");
        if (GameObject* c = celebration.get(); c && c->active_in_hierarchy())
            if (auto* ps = c->get_component<ParticleSystem>()) ps->play();
    }
    if (!best) co_return;
    co_await wait(starInterval);
    if (newBest) {
        newBest->set_active(true);
        Tweens::play(newBest, "pop");
    }
}

void ResultSummary::bind(Bind<ResultSummary>& b) {
    b.field("levelName", &ResultSummary::levelName)
        .field("timeText", &ResultSummary::timeText)
        .field("stars", &ResultSummary::stars)
        .field("newBest", &ResultSummary::newBest)
        .field("undoneText", &ResultSummary::undoneText)
        .field("undoneRing", &ResultSummary::undoneRing)
        .field("celebration", &ResultSummary::celebration)
        .field("starInterval", &ResultSummary::starInterval);
}
FD_REGISTER(ResultSummary);
