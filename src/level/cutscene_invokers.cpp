// A cut-scene that switches this object on and off runs scene events at its start and end.
#include "level/cutscene_invokers.h"

using namespace fd;

void CutsceneInvokers::on_enable() { on_timeline_start.raise(); }

// Also when the object is deactivated or destroyed.
void CutsceneInvokers::on_disable() { on_timeline_ends.raise(); }

void CutsceneInvokers::bind(Bind<CutsceneInvokers>& b) {
    b.field("onTimelineStart", &CutsceneInvokers::on_timeline_start)
        .field("onTimelineEnds", &CutsceneInvokers::on_timeline_ends);
}
FD_REGISTER_AS(CutsceneInvokers, "timelineEnvokers");
