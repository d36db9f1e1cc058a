// The log switch at scene start.
#include "util/log_switch.h"

#include "engine/core/log.h"

void DisableLogs::start() { fd::Log::set_enabled(ShowLogs); }

void DisableLogs::bind(fd::Bind<DisableLogs>& b) { b.field("ShowLogs", &DisableLogs::ShowLogs); }

FD_REGISTER(DisableLogs);
