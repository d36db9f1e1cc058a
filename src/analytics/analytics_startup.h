// FirebaseHandler: shortly after its scene starts, checks the analytics SDK's
// dependencies and switches collection on when they are all available.
#pragma once

#include "engine/sdk/analytics_sdk.h"
#include "engine/core/engine.h"

class FirebaseHandler : public fd::Component {
public:
    fd::DependencyStatus dependencyStatus = fd::DependencyStatus::Other;
    bool firebaseInitialized = false;  // nothing in the game reads it

    void start() override;
    void initializeFBDelay();
    void initializeFB();

    static void bind(fd::Bind<FirebaseHandler>& b);

private:
    void InitializeFirebase();
};
