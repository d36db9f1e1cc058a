// The main menu: four parts of four levels, first-run settings, the extra panel and links.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

class mainMenuMan : public fd::Component {
public:
    static fd::Ref<mainMenuMan> instance;

    fd::GameObjectRef noInternetConnection;
    fd::GameObjectRef smallPanel;
    fd::GameObjectRef OnButton;
    fd::GameObjectRef OffButton;
    fd::GameObjectRef canvasMain;
    int32_t multiplierLevelSelected = 0;
    int32_t currSubPartSelected = 0;
    std::vector<fd::GameObjectRef> levels;
    int32_t maxMultiplierLevelSelected = 4;
    int32_t maxlevelsEachPart = 4;
    bool isTesting = false;
    fd::GameObjectRef levelone;

    void awake() override;
    void start() override;
    void update() override;

    void setMultiplierLevelSelected(int32_t multiplier);
    void activateLevel(int32_t level);
    void panelOn();
    void panelOff();
    void ____showAds(std::string ads);
    void __playAudio(fd::AssetPtr<fd::AudioClip> clip);
    void __showMoreGames();
    void __rateUs();
    void __privacyPolicy();
    void loadHollowdesk();
    void quitApp();

    static void bind(fd::Bind<mainMenuMan>& b);

private:
    void setCurrSubPartSelected();
    void unlockInteractablesOfPartsLevel();
    void unlockInteracablesOfMultiplierBtns();
};
