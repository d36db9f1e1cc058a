// The loading screen: loads a scene asynchronously behind a progress bar.
#pragma once

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

class loading : public fd::Component {
public:
    static fd::Ref<loading> instance;

    fd::GameObjectRef load;
    fd::Ref<fd::Slider> slider;

    void awake() override;
    void load_screen(int32_t Scene);
    // The loading routine itself; the result screen starts it directly on `instance`.
    fd::Routine loadingScreen(int32_t scene);

    static void bind(fd::Bind<loading>& b);

private:
    std::shared_ptr<fd::AsyncLoad> asyn;
};
