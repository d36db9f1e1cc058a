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

    static void bind(fd::Bind<PolicyManager>& b);
};
