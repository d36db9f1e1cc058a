// The privacy-policy gate of the start-up scene.
#pragma once

#include <string>

#include "engine/core/engine.h"

class PrivacyGate : public fd::Component {
public:
    fd::GameObjectRef policy_panel;
    std::string url;  // empty: the privacy-policy link of the settings file
    fd::SceneEvent on_accept_policy;

    void awake() override;
    void show_policy();
    void accept_our_privacy_policy();
    void visit_website();

    // Whether the ad networks may start: the policy was accepted on this installation,
    // or the platform has no gate (the iPhone player).
    static bool passed();

    static void bind(fd::Bind<PrivacyGate>& b);
};
