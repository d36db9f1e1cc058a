// Registration of the behaviour-less marker component.
#include "util/DebugingData.h"

FD_REGISTER(DebugingData);
