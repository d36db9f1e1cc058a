// A level's props switch themselves off in every other level.
#include "tasks/level_props.h"

#include "level/level_director.h"

using namespace fd;

// At scene start, when the director is awake whatever the order of the objects.
void LevelProps::start() {
    gameMan* director = gameMan::instanceGameMan.get();
    if (director && director->playedLevel() != level) {
        game_object().set_active(false);
        return;
    }
    onStart.raise();
}

bool LevelProps::played_here(const GameObject& obj) {
    gameMan* director = gameMan::instanceGameMan.get();
    for (const GameObject* o = &obj; o; o = o->parent())
        if (const LevelProps* props = o->get_component<LevelProps>())
            return !director || director->playedLevel() == props->level;
    return true;
}

void LevelProps::bind(Bind<LevelProps>& b) { b.field("level", &LevelProps::level).field("onStart", &LevelProps::onStart); }

FD_REGISTER(LevelProps);
