// Task-trigger chain, mission bars, captions and hints, level-0 tutorial, forced poses
// and the delayed object swap.
#include <string>

#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/animation/tween.h"
#include "tasks/mission_bar.h"
#include "tasks/task_chain.h"

using namespace fd;

namespace {

GameObject& child_of(GameObject& parent, int32_t index) { return parent.transform().child(index).game_object(); }

}  // namespace

// The level's steps are its chain's: a level root without one gets one here.
TaskChain* gameMan::levelChain() {
    const int32_t level = playedLevel();
    GameObject* container = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr;
    if (!container) return nullptr;
    if (TaskChain* chain = container->get_component<TaskChain>()) return chain;
    return container->add_component<TaskChain>();
}

// `currTrigger` follows the chain's cursor: it is what a checkpoint restart saves.
void gameMan::beginChain(int32_t from) {
    TaskChain* chain = levelChain();
    if (!chain) {
        Log::error("level " + std::to_string(playedLevel()) + " has no trigger container in gameMan.triggers");
        return;
    }
    Ref<gameMan> self(this);
    chain->begin({taskBarLevel, RCC_taskBarLevel, infoInLevelText}, from, [self](int32_t next) {
        if (gameMan* g = self.get()) g->currTrigger = next;
    });
}

void gameMan::_activateNextTrigger() {
    TaskChain* chain = levelChain();
    if (!chain) {
        Log::info("<<---------->>null trigger found");
        return;
    }
    chain->advance();
}

// ---- mission bars -------------------------------------------------------------------------

void gameMan::__updateTaskBAR(std::string task) { show_mission(*this, taskBarLevel, std::move(task), kWalkingBarSeconds); }

void gameMan::__updateTaskBAR__RCC(std::string task) {
    show_mission(*this, RCC_taskBarLevel, std::move(task), kCarBarSeconds);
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
    Log::info("string= " + info52);
    typing->set_end_text(std::move(info52));
}

void gameMan::_updateInfoTextInLevel(std::string str) { infoInLevelText->text = std::move(str); }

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

void gameMan::__showSecondtatporialFirstLevel(GameObjectRef obj) {
    if (playedLevel() == 0 && isInfoClosedByUser == 1) obj->set_active(true);
    isInfoClosedByUser = isInfoClosedByUser + 1;
}

// ---- forced poses -------------------------------------------------------------------------

void gameMan::placeCharacterAt(GameObjectRef pose) {
    GameObject& character = levelCharacter();
    character.transform().set_position(pose->transform().position());
    character.transform().set_rotation(pose->transform().rotation());
}

void gameMan::_SetForcePositionDooropening(int32_t index) { placeCharacterAt(&child_of(*doorOpeningForcedPos, index)); }

void gameMan::_SetForcePositionInLevel(int32_t index) { placeCharacterAt(&child_of(*inLevelForcePos, index)); }

// ---- object swap --------------------------------------------------------------------------

void gameMan::_activateDeactivateObjectsOnTrigger(int32_t currNum) {
    GameObjectRef off = activeDeactiveObjects.at(currNum);
    GameObjectRef on = activeDeactiveObjects.at(currNum + 1);
    start_routine(*this, disableGameObject(off, 1.5f));
    start_routine(*this, enableGameObject(on, 1.5f));
}
