// A level's props switch themselves off in every other level.
#include "tasks/level_props.h"

#include "progress/played_level.h"

using namespace fd;

// At scene start, when the director is awake whatever the order of the objects.
void LevelProps::start() {
    if (played_level::in_play() && played_level::current() != level) {
        game_object().set_active(false);
        return;
    }
    on_start.raise();
}

bool LevelProps::played_here(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (const LevelProps* props = o->get_component<LevelProps>())
            return !played_level::in_play() || played_level::current() == props->level;
    return true;
}

void LevelProps::bind(Bind<LevelProps>& b) { b.field("level", &LevelProps::level).field("onStart", &LevelProps::on_start); }

FD_REGISTER(LevelProps);
