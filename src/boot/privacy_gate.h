// The privacy-policy gate of the start-up scene.
#pragma once

#include <string>

#include "engine/core/engine.h"

class PolicyManager : public fd::Component {
public:
    fd::GameObjectRef PolicyPanel;
    std::string url;  // empty: the privacy-policy link of the settings file
    fd::SceneEvent OnAcceptPolicy;

    void awake() override;
    void ShowPolicy();
    void AcceptOurPrivacyPolicy();
    void VisitWebsite();

    // Whether the ad networks may start: the policy was accepted on this installation,
    // or the platform has no gate (the iPhone player).
    static bool passed();

    static void bind(fd::Bind<PolicyManager>& b);
};
