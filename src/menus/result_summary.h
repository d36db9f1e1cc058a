// The result screen's account of the level just ended: its name, the time used against
// the countdown, the stars filling one by one with the celebration, "New best!"; after a
// failure, how many of its steps were done.
#pragma once

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class ResultSummary : public fd::Component {
public:
    fd::Ref<fd::Text> level_name;
    fd::Ref<fd::Text> time_text;
    std::vector<fd::GameObjectRef> stars;  // in order, each with an Icon
    fd::GameObjectRef new_best;
    fd::Ref<fd::Text> undone_text;
    fd::Ref<fd::Image> undone_ring;  // filled by the share of the steps done
    fd::GameObjectRef celebration;  // its particle burst plays again as each star fills
    float star_interval = 0.45f;     // seconds between two stars

    void start() override;
    static void bind(fd::Bind<ResultSummary>& b);

private:
    fd::Routine fill_stars(int32_t earned, bool best);
};
