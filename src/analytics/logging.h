// Logging.Log: one ordinary line to the engine log.
#pragma once

#include <string_view>

class Logging {
public:
    static void Log(std::string_view message);
};
