// Registration of the behaviour-less marker component.
#include "util/debug_marker.h"

FD_REGISTER_AS(DebugMarker, "DebugingData");
