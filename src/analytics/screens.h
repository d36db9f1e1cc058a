// Screens: a screen's name and number as reported in screen views.
#pragma once

#include <cstdint>
#include <string>

class Screens {
public:
    std::string value;
    int32_t number = 0;
};
