// The privacy policy as the game ships it among its assets, shown inside the game so that
// it reads offline; the link to the published document stays beside it.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class PolicyText : public fd::Component {
public:
    std::string file = "text/privacy_policy.txt";  // under the asset root
    fd::Ref<fd::Text> text;

    void awake() override;
    static void bind(fd::Bind<PolicyText>& b);
};
