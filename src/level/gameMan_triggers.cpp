// Task-trigger chain, mission bars, captions and hints, level-0 tutorial, forced poses
// and the delayed object swap.
#include <string>

#include "level/gameMan.h"
#include "engine/core/log.h"
#include "engine/ui/navhud.h"
#include "engine/animation/tween.h"
#include "engine/actors/character.h"

using namespace fd;

namespace {

// A trigger without a NavMarker is passed over silently, so the chain may contain triggers that
// show no marker.
void set_marker(GameObject& trigger, bool on) {
    if (auto* marker = trigger.get_component<NavMarker>()) marker->set_enabled(on);
}

// Returns a reference, so callers have no null to test; the index must name an existing child.
GameObject& child_of(GameObject& parent, int32_t index) { return parent.transform().child(index).game_object(); }

}  // namespace

// currTrigger is the index of the child to switch on next, not of the one now active. With
// currTrigger at 2, child 2 is activated, the marker moves from child 1 to child 2, and
// currTrigger becomes 3.
void gameMan::_activateNextTrigger() {
    const int32_t level = playedLevel();
    // A level past the end of the list is treated like an empty slot: it is logged and currTrigger
    // stays where it was.
    GameObject* container = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr;
    if (!container) {
        Log::info("<<---------->>null trigger found");
        return;
    }
    GameObject& next = child_of(*container, currTrigger);
    next.set_active(true);
    // The first trigger has no predecessor. For later ones just the marker goes off; the previous
    // trigger object itself is left as it is.
    if (currTrigger > 0) set_marker(child_of(*container, currTrigger - 1), false);
    set_marker(next, true);
    // Advanced last, because the steps above need the old value for both the new trigger and its
    // predecessor.
    currTrigger = currTrigger + 1;
}

// ---- mission bars -------------------------------------------------------------------------

void gameMan::__updateTaskBAR(std::string task) {
    // By convention child 0 of a bar carries the message text; hideTaskBarMessage relies on the
    // same position.
    GameObject& message = child_of(*taskBarLevel, 0);
    if (auto* text = message.get_component<Text>()) text->text = std::move(task);
    Tweens::play(taskBarLevel, "missonDisplay");
    start_routine(*this, hideTaskBarMessage(taskBarLevel, 4.2f));
}

// Same steps as __updateTaskBAR on the other bar, but the message stays 12 seconds instead of 4.2.
void gameMan::__updateTaskBAR__RCC(std::string task) {
    GameObject& message = child_of(*RCC_taskBarLevel, 0);
    if (auto* text = message.get_component<Text>()) text->text = std::move(task);
    Tweens::play(RCC_taskBarLevel, "missonDisplay");
    start_routine(*this, hideTaskBarMessage(RCC_taskBarLevel, 12.0f));
}

// Every message starts its own routine: an earlier one still hides the text at its time.
Routine gameMan::hideTaskBarMessage(GameObjectRef bar, float wait) {
    // The parameter hides the function of the same name, so the fd:: qualifier is required here.
    co_await fd::wait(wait);
    // The message child is hidden, not the bar, so the bar object stays available for the next
    // task.
    child_of(*bar, 0).set_active(false);
}

// ---- captions and hints -------------------------------------------------------------------

void gameMan::_setTimelineInfoText(std::string info) {
    if (auto* typing = infoTextTimeline->get_component<TextTyping>()) typing->set_end_text(std::move(info));
}

void gameMan::_Two_setTimelineInfoText(std::string info52) {
    auto* typing = infoTextTimeline2->get_component<TextTyping>();
    if (!typing) {
        Log::info("infoTextTimeline2 has no TextTyping animation; its caption is left unchanged");
        return;
    }
    // Logged before the next line moves the string away; after that its content can't be relied
    // on.
    Log::info("string= " + info52);
    typing->set_end_text(std::move(info52));
}

void gameMan::_updateInfoTextInLevel(std::string str) { infoInLevelText->text = std::move(str); }

// The flag flips on each call, so calls alternate: from false the first plays "forward" and the
// second "back".
void gameMan::toggleInfoPanel(GameObjectRef obj) {
    // One flag for every panel toggled this way.
    if (isInfoTextDisplay) {
        Tweens::play(obj, "back");
        isInfoTextDisplay = false;
    } else {
        Tweens::play(obj, "forward");
        isInfoTextDisplay = true;
    }
}

void gameMan::invertInfoTextDisplay(GameObjectRef obj) { toggleInfoPanel(obj); }

void gameMan::invertInfoTextDisplays(GameObjectRef obj) { toggleInfoPanel(obj); }

// ---- tutorial of level 0 ------------------------------------------------------------------

void gameMan::__playInfoBtnTatorial() {
    if (playedLevel() == 0) tatorialInfoHand->set_active(true);
}

// Shows the object on the one call that finds the counter at 1. Counting from 0, the first call
// just raises it to 1, the second shows the object, and the third does nothing.
void gameMan::__showSecondtatporialFirstLevel(GameObjectRef obj) {
    if (playedLevel() == 0 && isInfoClosedByUser == 1) obj->set_active(true);
    // Outside the condition, so calls on other levels count as well.
    isInfoClosedByUser = isInfoClosedByUser + 1;
}

// ---- forced poses -------------------------------------------------------------------------

void gameMan::placeCharacterAt(GameObjectRef pose) {
    GameObject& character = levelCharacter();
    character.transform().set_position(pose->transform().position());
    character.transform().set_rotation(pose->transform().rotation());
    // The camera follows a teleport at once: else the frame is drawn from where she was.
    if (auto* in = character.get_component<ThirdPersonInput>())
        if (ThirdPersonCamera* cam = in->camera.get()) cam->snap();
}

void gameMan::_SetForcePositionDooropening(int32_t index) { placeCharacterAt(&child_of(*doorOpeningForcedPos, index)); }

void gameMan::_SetForcePositionInLevel(int32_t index) { placeCharacterAt(&child_of(*inLevelForcePos, index)); }

// ---- object swap --------------------------------------------------------------------------

void gameMan::_activateDeactivateObjectsOnTrigger(int32_t currNum) {
    // Entries work in pairs: currNum is hidden and the one after it shown. For currNum 2, entry 2
    // goes off and entry 3 comes on, so currNum + 1 must exist too.
    GameObjectRef off = activeDeactiveObjects.at(currNum);
    GameObjectRef on = activeDeactiveObjects.at(currNum + 1);
    // Both routines get the same 1.5 seconds, so the two halves of the swap fall together.
    start_routine(*this, disableGameObject(off, 1.5f));
    start_routine(*this, enableGameObject(on, 1.5f));
}
