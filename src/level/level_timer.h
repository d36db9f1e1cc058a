// The level countdown: counts game time down, shows it twice, fails the level at zero.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class LevelTimer : public fd::Component {
public:
    static fd::Ref<LevelTimer>& instance();

    float time_remaining = 1500.0f;  // seconds; the play set-up loads the level's countdown
    bool timer_is_running = false;
    fd::Ref<fd::Text> time_text;     // walking controls
    fd::Ref<fd::Text> car_time_text;  // car controls
    // The task panel the level opens with: the countdown waits while it is first shown,
    // until it is closed or the player sets off.
    fd::GameObjectRef start_panel;
    // Below this many seconds the countdown shows it is almost out: red and larger.
    static constexpr float kHurrySeconds = 15.0f;

    void awake() override;
    void update() override;

    static void bind(fd::Bind<LevelTimer>& b);

private:
    void display_time(float time_to_display);
    void show_hurry(bool on);
    bool waiting_for_start();
    enum class StartPanel { NotYet, Showing, Done } start_panel_ = StartPanel::NotYet;
    bool hurry_ = false;
    fd::Color calm_color_{1, 1, 1, 1};
    float calm_size_ = 36;
};
