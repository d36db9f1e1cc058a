// The level countdown step, its "mm:ss" display and the time-out.
#include "level/levelTimer.h"

#include <cmath>

#include "level/gameMan.h"
#include "sound/feedback_sounds.h"
#include "engine/core/log.h"

using namespace fd;

Ref<levelTimer> levelTimer::instanceLevelTimer;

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

void levelTimer::awake() { instanceLevelTimer = this; }

void levelTimer::update() {
    if (!timerIsRunning) return;
    if (timeRemaining > 0) {
        timeRemaining -= Time::delta_time();
        DisplayTime(timeRemaining);
        FeedbackSounds::countdown(timeRemaining);
        if ((timeRemaining < kHurrySeconds) != hurry_) show_hurry(!hurry_);
        return;
    }
    Log::info("Time has run out!");
    timeRemaining = 0;
    // Cleared before the call, so the failure is raised once.
    timerIsRunning = false;
    gameMan::instanceGameMan->levelFailed();
}

void levelTimer::DisplayTime(float timeToDisplay) {
    timeToDisplay += 1;
    float minutes = std::floor(timeToDisplay / 60);
    float seconds = std::floor(std::fmod(timeToDisplay, 60.0f));
    char buf[32];
    char* p = write_two_digits(buf, minutes);
    *p++ = ':';
    p = write_two_digits(p, seconds);
    *p = '\0';
    // Five characters fit in the string's own storage: no allocation per frame.
    timeText->text.assign(buf, p);
    Rcc_timeTex->text.assign(buf, p);
}

// The visible half of "time almost out", for a player who cannot hear the game.
void levelTimer::show_hurry(bool on) {
    if (on) {
        calm_color_ = timeText->color;
        calm_size_ = timeText->font_size;
        Log::info("Time almost out: " + std::to_string(int(kHurrySeconds)) + " seconds left");
    }
    for (Text* t : {timeText.get(), Rcc_timeTex.get()}) {
        if (!t) continue;
        t->color = on ? Color{1.0f, 0.25f, 0.2f, 1.0f} : calm_color_;
        t->font_size = on ? calm_size_ * 1.3f : calm_size_;
    }
    hurry_ = on;
}

void levelTimer::bind(Bind<levelTimer>& b) {
    b.field("timeRemaining", &levelTimer::timeRemaining)
        .field("timerIsRunning", &levelTimer::timerIsRunning)
        .field("timeText", &levelTimer::timeText)
        .field("Rcc_timeTex", &levelTimer::Rcc_timeTex);
}
FD_REGISTER(levelTimer);
