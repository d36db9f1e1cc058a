// The UI font with the icons merged in, baked in an ImGui context of its own, as the
// window has it: to measure texts and to draw the UI into a draw list without a window.
#pragma once

#include <imgui.h>

#include "app/frontend/ui_view.h"

namespace fd::test {

class MeasuringView {
public:
    MeasuringView() {
        ImGui::CreateContext();
        view.init(FD_FONT_FILE, FD_ICON_FONT_FILE);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &w, &h);
    }
    ~MeasuringView() { ImGui::DestroyContext(); }
    MeasuringView(const MeasuringView&) = delete;
    MeasuringView& operator=(const MeasuringView&) = delete;
    frontend::UiView view;
};

}  // namespace fd::test
