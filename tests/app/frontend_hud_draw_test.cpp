// How the HUD's triangles are cut into runs: solid and opaque, solid and see-through,
// textured; in their order, neighbours of one fill in one run.
#include <gtest/gtest.h>

#include <vector>

#include "app/frontend/hud_draw.h"

namespace fd::frontend {
namespace {

const ImVec2 kWhite{0.25f, 0.5f};
constexpr ImU32 kOpaque = IM_COL32(40, 80, 120, 255), kFaint = IM_COL32(40, 80, 120, 0),
                kHalf = IM_COL32(40, 80, 120, 128);

// One triangle of three corners, each with its own texture coordinates and colour.
struct Corner {
    ImVec2 uv;
    ImU32 col;
};

std::vector<HudRun> runs_of(const std::vector<std::vector<Corner>>& triangles, bool atlas = true,
                            uint32_t first = 0) {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices(first, 0);
    for (const auto& t : triangles)
        for (const Corner& c : t) {
            indices.push_back(ImDrawIdx(vertices.size()));
            vertices.push_back({{0, 0}, c.uv, c.col});
        }
    std::vector<HudRun> out;
    hud_runs(vertices.data(), indices.data(), first, uint32_t(indices.size()) - first, kWhite, atlas, out);
    return out;
}

const std::vector<Corner> kPanel{{kWhite, kOpaque}, {kWhite, kOpaque}, {kWhite, kOpaque}};
const std::vector<Corner> kFringe{{kWhite, kOpaque}, {kWhite, kFaint}, {kWhite, kFaint}};
const std::vector<Corner> kShadow{{kWhite, kHalf}, {kWhite, kHalf}, {kWhite, kHalf}};
const std::vector<Corner> kGlyph{{{0.6f, 0.1f}, kOpaque}, {{0.7f, 0.1f}, kOpaque}, {{0.7f, 0.2f}, kOpaque}};
// One corner off the white texel makes the whole triangle sample the atlas.
const std::vector<Corner> kMixed{{kWhite, kOpaque}, {kWhite, kOpaque}, {{0.7f, 0.2f}, kOpaque}};

TEST(FrontendHudDraw, TrianglesAreCutIntoRunsOfOneFillInTheirOrder) {
    const struct {
        const char* what;
        std::vector<std::vector<Corner>> triangles;
        std::vector<HudFill> fills;
        std::vector<uint32_t> counts;
    } cases[] = {
        {"a panel alone", {kPanel, kPanel}, {HudFill::Opaque}, {6}},
        {"a see-through shadow", {kShadow}, {HudFill::Blended}, {3}},
        {"a panel's soft edge", {kPanel, kFringe, kFringe}, {HudFill::Opaque, HudFill::Blended}, {3, 6}},
        {"text on a button", {kPanel, kGlyph, kGlyph, kPanel}, {HudFill::Opaque, HudFill::Textured, HudFill::Opaque},
         {3, 6, 3}},
        {"a corner on a glyph", {kMixed}, {HudFill::Textured}, {3}},
        {"nothing", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<HudRun> runs = runs_of(c.triangles);
        ASSERT_EQ(runs.size(), c.fills.size());
        uint32_t at = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].fill, c.fills[i]);
            EXPECT_EQ(runs[i].count, c.counts[i]);
            EXPECT_EQ(runs[i].first, at);  // back to back, nothing left out
            at += runs[i].count;
        }
    }
}

TEST(FrontendHudDraw, ACommandOfAnotherTextureIsTexturedThroughout) {
    // A picture samples its own texture, even at the coordinates of the atlas's white texel.
    const std::vector<HudRun> runs = runs_of({kPanel, kShadow}, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].fill, HudFill::Textured);
    EXPECT_EQ(runs[0].count, 6u);
}

TEST(FrontendHudDraw, RunsStartWhereTheCommandsIndicesStart) {
    const std::vector<HudRun> runs = runs_of({kGlyph, kPanel}, true, 9);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 9u);
    EXPECT_EQ(runs[1].first, 12u);
}

}  // namespace
}  // namespace fd::frontend
