// Shows the privacy-policy panel once per installation and records the acceptance.
#include "boot/privacy_gate.h"

#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

void PolicyManager::awake() {
    if (Application::platform() == RuntimePlatform::IPhonePlayer) {
        game_object().set_active(false);
        return;
    }
    ShowPolicy();
}

void PolicyManager::ShowPolicy() {
    if (PlayerPrefs::GetInt(keys::PrivacyPolicy) == 1) {
        OnAcceptPolicy.raise();
        PolicyPanel->set_active(false);
    } else {
        PolicyPanel->set_active(true);
    }
}

void PolicyManager::AcceptOurPrivacyPolicy() {
    OnAcceptPolicy.raise();
    PlayerPrefs::SetInt(keys::PrivacyPolicy, 1);
    PolicyPanel->set_active(false);
    world().scenes().load(1);
}

bool PolicyManager::passed() {
    return Application::platform() == RuntimePlatform::IPhonePlayer || PlayerPrefs::GetInt(keys::PrivacyPolicy) == 1;
}

void PolicyManager::VisitWebsite() {
    Application::open_url(url.empty() ? Settings::global().link("privacyPolicy") : url);
}

void PolicyManager::bind(Bind<PolicyManager>& b) {
    b.field("PolicyPanel", &PolicyManager::PolicyPanel)
        .field("url", &PolicyManager::url)
        .field("OnAcceptPolicy", &PolicyManager::OnAcceptPolicy)
        .op("ShowPolicy", &PolicyManager::ShowPolicy)
        .op("AcceptOurPrivacyPolicy", &PolicyManager::AcceptOurPrivacyPolicy)
        .op("VisitWebsite", &PolicyManager::VisitWebsite);
}
FD_REGISTER(PolicyManager);
