// The loading screen: loads a scene asynchronously behind a progress bar.
#pragma once

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"

class LoadingScreen : public fd::Component {
public:
    static fd::Ref<LoadingScreen>& instance();

    fd::GameObjectRef load;
    fd::Ref<fd::Slider> slider;

    void awake() override;
    void load_screen(int32_t build_index);
    // The loading routine itself; the result screen starts it directly on `instance`.
    fd::Routine loading_screen(int32_t scene);

    static void bind(fd::Bind<LoadingScreen>& b);

private:
    std::shared_ptr<fd::AsyncLoad> load_;
};
