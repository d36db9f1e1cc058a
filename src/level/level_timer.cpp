// The level countdown step, its "mm:ss" display and the time-out.
#include "level/level_timer.h"

#include "progress/game_state.h"

#include <cmath>

#include "level/level_director.h"
#include "engine/core/input.h"
#include "sound/feedback_sounds.h"
#include "engine/core/log.h"

using namespace fd;

namespace {
struct LevelTimerState {
    Ref<LevelTimer> instance;
};
const bool leveltimer_state_cleared = clear_on_reset<LevelTimerState>("LevelTimer");
}  // namespace

Ref<LevelTimer>& LevelTimer::instance() { return game_held<LevelTimerState>().instance; }


namespace {

// Writes a whole-number float with at least two digits, zero-padded, as "{0:00}" does
// ("03", "100", "-01"). Into a caller's buffer: the display runs every frame.
char* write_two_digits(char* p, float v) {
    double d = v;
    if (d < 0) {
        *p++ = '-';
        d = -d;
    }
    // A countdown never needs more; the clamp only keeps the buffer safe.
    long long n = static_cast<long long>(std::llround(std::fmin(d, 999999999.0)));
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (count < 2) digits[count++] = '0';
    while (count > 0) *p++ = digits[--count];
    return p;
}

}  // namespace

void LevelTimer::awake() { instance() = this; }

bool LevelTimer::waiting_for_start() {
    if (start_panel_ == StartPanel::Done) return false;
    const GameObject* panel = start_panel.get();
    const bool shown = panel && panel->active_in_hierarchy();
    if (start_panel_ == StartPanel::NotYet) {
        if (!shown) return false;
        start_panel_ = StartPanel::Showing;
    }
    const bool moving = std::fabs(Input::move_x()) + std::fabs(Input::move_y()) > 0.1f || Input::key(Key::Up) ||
                        Input::key(Key::Down) || Input::key(Key::Left) || Input::key(Key::Right);
    if (shown && !moving) return true;
    start_panel_ = StartPanel::Done;
    return false;
}

void LevelTimer::update() {
    if (!timer_is_running) return;
    // Reading the task the game puts up costs the player nothing.
    if (waiting_for_start()) {
        display_time(time_remaining);  // the countdown the set-up loaded, while it waits
        return;
    }
    if (time_remaining > 0) {
        time_remaining -= Time::delta_time();
        display_time(time_remaining);
        FeedbackSounds::countdown(time_remaining);
        if ((time_remaining < kHurrySeconds) != hurry_) show_hurry(!hurry_);
        return;
    }
    Log::info("Time has run out!");
    time_remaining = 0;
    // Cleared before the call, so the failure is raised once.
    timer_is_running = false;
    LevelDirector::instance()->outcome.level_failed();
}

void LevelTimer::display_time(float time_to_display) {
    time_to_display += 1;
    float minutes = std::floor(time_to_display / 60);
    float seconds = std::floor(std::fmod(time_to_display, 60.0f));
    char buf[32];
    char* p = write_two_digits(buf, minutes);
    *p++ = ':';
    p = write_two_digits(p, seconds);
    *p = '\0';
    // Five characters fit in the string's own storage: no allocation per frame.
    time_text->text.assign(buf, p);
    car_time_text->text.assign(buf, p);
}

// The visible half of "time almost out", for a player who cannot hear the game.
void LevelTimer::show_hurry(bool on) {
    if (on) {
        calm_color_ = time_text->color;
        calm_size_ = time_text->font_size;
        Log::info("Time almost out: " + std::to_string(int(kHurrySeconds)) + " seconds left");
    }
    for (Text* t : {time_text.get(), car_time_text.get()}) {
        if (!t) continue;
        t->color = on ? Color{1.0f, 0.25f, 0.2f, 1.0f} : calm_color_;
        t->font_size = on ? calm_size_ * 1.3f : calm_size_;
    }
    hurry_ = on;
}

void LevelTimer::bind(Bind<LevelTimer>& b) {
    b.field("timeRemaining", &LevelTimer::time_remaining)
        .field("timerIsRunning", &LevelTimer::timer_is_running)
        .field("timeText", &LevelTimer::time_text)
        .field("Rcc_timeTex", &LevelTimer::car_time_text)
        .field("startPanel", &LevelTimer::start_panel);
}
FD_REGISTER_AS(LevelTimer, "levelTimer");
