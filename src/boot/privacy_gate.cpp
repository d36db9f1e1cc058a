// Shows the privacy-policy panel once per installation and records the acceptance.
#include "boot/privacy_gate.h"

#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

// On the iPhone player the whole gate object goes inactive before show_policy can run, so no panel
// appears and this path raises no on_accept_policy.
void PrivacyGate::awake() {
    if (Application::platform() == RuntimePlatform::IPhonePlayer) {
        game_object().set_active(false);
        return;
    }
    show_policy();
}

void PrivacyGate::show_policy() {
    // An acceptance stored earlier raises on_accept_policy again at this start, so listeners get
    // the event without reading the flag. This branch loads no scene, while
    // accept_our_privacy_policy does.
    if (PlayerPrefs::GetInt(keys::privacy_policy) == 1) {
        on_accept_policy.raise();
        policy_panel->set_active(false);
    } else {
        policy_panel->set_active(true);
    }
}

void PrivacyGate::accept_our_privacy_policy() {
    on_accept_policy.raise();
    PlayerPrefs::SetInt(keys::privacy_policy, 1);
    policy_panel->set_active(false);
    world().scenes().load(1);
}

// Static, so it works without a gate object. Its platform test must match the one in awake:
// without it, a platform that shows no panel would wait for a flag.
bool PrivacyGate::passed() {
    return Application::platform() == RuntimePlatform::IPhonePlayer || PlayerPrefs::GetInt(keys::privacy_policy) == 1;
}

void PrivacyGate::visit_website() {
    Application::open_url(url.empty() ? Settings::global().link("privacyPolicy") : url);
}

void PrivacyGate::bind(Bind<PrivacyGate>& b) {
    b.field("PolicyPanel", &PrivacyGate::policy_panel)
        .field("url", &PrivacyGate::url)
        .field("OnAcceptPolicy", &PrivacyGate::on_accept_policy)
        .op("ShowPolicy", &PrivacyGate::show_policy)
        .op("AcceptOurPrivacyPolicy", &PrivacyGate::accept_our_privacy_policy)
        .op("VisitWebsite", &PrivacyGate::visit_website);
}
FD_REGISTER_AS(PrivacyGate, "PolicyManager");
