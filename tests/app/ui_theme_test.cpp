// The icons the scenes may name are in the icon font, and every one of them goes into
// the UI's font atlas.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "app/frontend/ui_view.h"
#include "engine/ui/theme.h"

namespace fd::frontend {
namespace {

TEST(UiTheme, EveryNamedIconIsAGlyphOfTheIconFontInTheAtlas) {
    ImGui::CreateContext();
    {
        UiView view;
        view.init(FD_FONT_FILE, FD_ICON_FONT_FILE);
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&px, &w, &h);
        const ImFont* font = ImGui::GetIO().Fonts->Fonts.back();
        const auto glyphs = theme::all_glyphs();
        for (const EnumName& n : theme::glyph_names()) {
            if (n.value == 0) continue;
            SCOPED_TRACE(n.name);
            EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), static_cast<theme::Glyph>(n.value)), glyphs.end())
                << "left out of the atlas";
            const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(n.value));
            ASSERT_NE(g, nullptr) << "no such glyph in the icon font";
            EXPECT_GT(g->X1 - g->X0, 1.0f) << "an empty glyph";
        }
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace fd::frontend
