// The level result screen: pass or fail, rating prompt, unlock steps and the ways on.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class levelCompletedMan : public fd::Component {
public:
    static fd::Ref<levelCompletedMan> instancelevelCompletedMan;

    fd::GameObjectRef noInternetConnection;
    fd::GameObjectRef rateUsPanel;
    fd::GameObjectRef hollowdeskPanel;
    fd::Ref<fd::Button> nextLevel;
    fd::Ref<fd::Button> replayLevel;
    fd::Ref<fd::Button> randomLevel;
    fd::GameObjectRef levelPass;
    fd::GameObjectRef levelFail;
    fd::GameObjectRef passingParticle;
    fd::AssetPtr<fd::AudioClip> winClip;
    fd::AssetPtr<fd::AudioClip> loseClip;

    void awake() override;
    void start() override;
    void update() override;

    void gotoNextLevel();
    void randomLevelSelected();
    void ___showRewardedAds();
    void _____setPreferenceSkipLevelRewarede();
    void __skipCurrLevel();
    void setmultiplierLevelUnlockedPrefernce();
    void setlevelsEachPartUnlockedPreference();
    void ____showAds();
    void __playAudio(fd::AssetPtr<fd::AudioClip> clip);
    void __rateUs();
    void ______loadHollowdesk();
    void quitApp();
    void gotoCurrentLevel() {}
    void gotoMainMenu() {}
    void ____closeAdmopBanner() {}

    static void bind(fd::Bind<levelCompletedMan>& b);

private:
    void showRateUsOrHollowdeskBanner();
};
