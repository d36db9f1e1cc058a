// Caption size from the settings, applied when they change.
#include "level/caption_text.h"

#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "progress/game_settings.h"

using namespace fd;

void CaptionText::awake() {
    if (Text* t = get_component<Text>()) normal_size_ = t->font_size;
    else Log::error("CaptionText on " + game_object().path() + " has no Text on its object; nothing to size");
}

void CaptionText::update() {
    const GameSettings& s = GameSettings::current();
    if (s.serial == seen_serial_) return;
    seen_serial_ = s.serial;
    if (Text* t = get_component<Text>(); t && normal_size_ > 0)
        t->font_size = s.large_captions ? normal_size_ * kLargeScale : normal_size_;
}

void CaptionText::bind(Bind<CaptionText>&) {}
FD_REGISTER(CaptionText);
