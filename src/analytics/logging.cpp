// Logging.Log writes through the engine log, so the game's log switch applies.
#include "analytics/logging.h"

#include "engine/core/log.h"

void Logging::Log(std::string_view message) { fd::Log::info(message); }
