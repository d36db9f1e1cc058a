// The main menu's level cards and star total, filled from the kept progress.
#include "menus/level_card.h"

#include <string>

#include "progress/stars.h"

using namespace fd;

namespace {
// The star glyph of the icon font, which the UI font carries merged in.
constexpr const char* kStar = "\xEE\xA0\xB8";
}  // namespace

// Fills the card once, when it starts, and does not follow later progress. `level` counts from 0,
// so level 0 is shown as 1.
void LevelCard::start() {
    if (number) number->text = std::to_string(level + 1);
    if (name) name->text = progress::level_name(level);
    if (player) player->text = progress::level_player(level);
    if (lock_label) lock_label->text = std::to_string(level + 1) + " \xC2\xB7 " + progress::level_name(level);
    const int32_t earned = progress::level_stars(level);
    // With 2 stars earned and three icons, 0 and 1 are filled and 2 is empty. An entry without an
    // object or Icon is skipped but still uses up its place.
    for (size_t i = 0; i < stars.size(); ++i)
        if (GameObject* s = stars[i].get())
            if (auto* icon = s->get_component<Icon>())
                icon->glyph = int32_t(i) < earned ? theme::Glyph::Star : theme::Glyph::StarEmpty;
    if (best) {
        // Zero or less means no best time is kept.
        const int32_t tenths = progress::best_tenths(level);
        best->text = tenths > 0 ? "Best " + progress::clock_text(tenths) : "Not played yet";
    }
}

void LockedFace::update() {
    GameObject* f = face.get();
    GameObject* l = lock.get();
    // Equal states mean both show or both are hidden, and only then is the face changed.
    // active_self is the object's own flag, so hiding a parent of both does not set this off.
    if (f && l && f->active_self() == l->active_self()) f->set_active(!l->active_self());
}

void LockedFace::bind(Bind<LockedFace>& b) { b.field("face", &LockedFace::face).field("lock", &LockedFace::lock); }
FD_REGISTER(LockedFace);

void LevelCard::bind(Bind<LevelCard>& b) {
    b.field("level", &LevelCard::level)
        .field("number", &LevelCard::number)
        .field("name", &LevelCard::name)
        .field("player", &LevelCard::player)
        .field("stars", &LevelCard::stars)
        .field("best", &LevelCard::best)
        .field("lockLabel", &LevelCard::lock_label);
}
FD_REGISTER(LevelCard);

// The upper figure allows three stars a level, so 16 levels give 48.
void StarTotal::start() {
    if (text)
        text->text = std::string(kStar) + " " + std::to_string(progress::total_stars()) + " / " +
                     std::to_string(progress::kLevels * 3);
}

void StarTotal::bind(Bind<StarTotal>& b) { b.field("text", &StarTotal::text); }
FD_REGISTER(StarTotal);
