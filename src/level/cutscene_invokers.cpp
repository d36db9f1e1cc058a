// A cut-scene that switches this object on and off runs scene events at its start and end.
#include "level/cutscene_invokers.h"

using namespace fd;

void timelineEnvokers::on_enable() { onTimelineStart.raise(); }

// Also when the object is deactivated or destroyed.
void timelineEnvokers::on_disable() { onTimelineEnds.raise(); }

void timelineEnvokers::bind(Bind<timelineEnvokers>& b) {
    b.field("onTimelineStart", &timelineEnvokers::onTimelineStart)
        .field("onTimelineEnds", &timelineEnvokers::onTimelineEnds);
}
FD_REGISTER(timelineEnvokers);
