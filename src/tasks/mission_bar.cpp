// The mission bars' message and its timed hide.
#include "tasks/mission_bar.h"

#include "engine/animation/tween.h"
#include "engine/ui/ui.h"

using namespace fd;

namespace {

Routine hide_message(GameObjectRef bar, float wait) {
    co_await fd::wait(wait);
    // Looked up again after the wait, as the bar may have gone meanwhile.
    if (GameObject* b = bar.get()) b->transform().child(0).game_object().set_active(false);
}

}  // namespace

void show_mission(Component& owner, GameObjectRef bar, std::string text, float hide_after) {
    // The bar is used unchecked here, so callers pass a live one whose first child is the message.
    GameObject& message = bar->transform().child(0).game_object();
    if (auto* t = message.get_component<Text>()) t->text = std::move(text);
    Tweens::play(bar, "missonDisplay");
    start_routine(owner, hide_message(bar, hide_after));
}
