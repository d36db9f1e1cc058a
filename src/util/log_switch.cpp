// The log switch at scene start.
#include "util/log_switch.h"

#include "engine/core/log.h"

void LogSwitch::start() { fd::Log::set_enabled(show_logs); }

void LogSwitch::bind(fd::Bind<LogSwitch>& b) { b.field("ShowLogs", &LogSwitch::show_logs); }

FD_REGISTER_AS(LogSwitch, "DisableLogs");
