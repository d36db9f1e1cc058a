// The icons the scenes may name are in the icon font, and every one of them goes into
// the UI's font atlas; the atlas keeps no copy of what is on the card.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>

#include "app/frontend/ui_view.h"
#include "engine/ui/theme.h"
#include "support/measuring_view.h"

namespace fd::frontend {
namespace {

TEST(UiTheme, EveryNamedIconIsAGlyphOfTheIconFontInTheAtlas) {
    test::MeasuringView measuring;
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

TEST(UiTheme, OnceBakedTheAtlasLetsGoOfItsPixelsAndFontFilesButKeepsItsGlyphs) {
    ImGui::CreateContext();
    {
        UiView view;
        view.init(FD_FONT_FILE, FD_ICON_FONT_FILE);
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        const int fonts = atlas.ConfigData.Size;
        ASSERT_GE(fonts, 2);
        // Not built yet: nothing to let go, or the fonts could never be baked.
        UiView::release_font_sources();
        EXPECT_EQ(atlas.ConfigData.Size, fonts);
        EXPECT_NE(atlas.ConfigData[0].FontData, nullptr);

        unsigned char* px = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsRGBA32(&px, &w, &h);  // as the backend does for its upload
        ASSERT_NE(px, nullptr);
        UiView::release_font_sources();
        EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
        EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
        EXPECT_TRUE(atlas.ConfigData.empty());
        EXPECT_TRUE(atlas.IsBuilt()) << "a new frame would refuse the atlas";
        const ImFont* font = atlas.Fonts.back();
        ASSERT_NE(font->FindGlyphNoFallback('A'), nullptr);
        EXPECT_GT(font->CalcTextSizeA(font->FontSize, 1e9f, 0, "Family Day").x, 10.0f);
        const auto glyphs = theme::all_glyphs();
        ASSERT_FALSE(glyphs.empty());
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(glyphs.front())), nullptr);
        UiView::release_font_sources();  // again: nothing left, nothing breaks
        EXPECT_TRUE(atlas.IsBuilt());
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace fd::frontend
