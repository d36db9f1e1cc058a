// The main task panel's text from the level catalogue.
#include "level/main_task_label.h"

#include "level/level_director.h"
#include "engine/ui/ui.h"

using namespace fd;

void MainTaskLabel::on_enable() {
    gameMan* director = gameMan::instanceGameMan.get();
    Text* label = get_component<Text>();
    if (!director || !label) return;
    int32_t level = director->playedLevel();
    if (level == ownWordsLevel) label->text = ownWords;
    else if (level >= 0 && level < static_cast<int32_t>(director->levelMainTasks.size()))
        label->text = director->levelMainTasks[level];
}

void MainTaskLabel::bind(Bind<MainTaskLabel>& b) {
    b.field("ownWordsLevel", &MainTaskLabel::ownWordsLevel).field("ownWords", &MainTaskLabel::ownWords);
}
FD_REGISTER(MainTaskLabel);
