// The main task panel's text from the level catalogue.
#include "level/main_task_label.h"

#include "level/level_director.h"
#include "engine/ui/ui.h"

using namespace fd;

// Runs each time its object is enabled and needs a live director and a Text on the same object.
// Without either, or with a level outside the catalogue, the label keeps the text it had.
void MainTaskLabel::on_enable() {
    LevelDirector* director = LevelDirector::instance().get();
    Text* label = get_component<Text>();
    if (!director || !label) return;
    int32_t level = director->played_level();
    // Tested before the catalogue, so the component's own words win even where the catalogue has
    // an entry.
    if (level == own_words_level) label->text = own_words;
    else if (level >= 0 && level < static_cast<int32_t>(director->catalogue.level_main_tasks.size()))
        label->text = director->catalogue.level_main_tasks[level];
}

void MainTaskLabel::bind(Bind<MainTaskLabel>& b) {
    b.field("ownWordsLevel", &MainTaskLabel::own_words_level).field("ownWords", &MainTaskLabel::own_words);
}
FD_REGISTER(MainTaskLabel);
