// Screenshots through SDL's off-screen driver (EGL on Mesa's software renderer): what a
// player would see on the main menu, in level 0, on the result screen, under the four
// sky bands, on the fixture's widgets and with a test ad open.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

float distance(Rgb a, Rgb b) { return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)); }

struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGB rows, top first
    std::string output;             // what the run printed

    Rgb at(int x, int y) const {
        const unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    Rgb mean(int x0, int y0, int x1, int y1) const {
        Rgb m;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                Rgb c = at(x, y);
                m.r += c.r, m.g += c.g, m.b += c.b;
            }
        return {m.r / float(n), m.g / float(n), m.b / float(n)};
    }
    // Pixels of the region farther than `min_distance` from `from` (text strokes on a fill).
    int count_unlike(int x0, int y0, int x1, int y1, Rgb from, float min_distance) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += distance(at(x, y), from) > min_distance;
        return n;
    }
    // Coarse colours (16 levels per channel) in the picture: a blank frame has one.
    size_t colours() const {
        std::set<int> seen;
        for (size_t i = 0; i + 2 < px.size(); i += 3) seen.insert((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
        return seen.size();
    }
};

std::string shell_word(const std::string& s) { return "'" + s + "'"; }

// Runs the game in a window drawn off screen through `script` (or, when it is empty,
// from the start-up scene for `frames` frames) and reads back the frame. Leak checks are
// left to the headless runs: Mesa's software renderer keeps some allocations to the end
// of the process.
Shot shoot(const std::string& name, const std::string& script, int frames = 0) {
    std::string dir = testing::TempDir() + "fd-shot-" + std::to_string(::getpid()) + "-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string script_file = dir + "/shot.fds", png = dir + "/shot.png";
    std::ofstream(script_file) << script;
    Shot shot;
    fd::test::Outcome run = fd::test::run_command(
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + shell_word(FD_BINARY) +
        " --windowed --mute --size 1280x720" +
        (script.empty() ? " --frames " + std::to_string(frames) : " --script " + shell_word(script_file)) +
        " --screenshot " + shell_word(png) + " --data-dir " + shell_word(dir + "/data"));
    shot.output = run.output;
    EXPECT_EQ(run.status, 0) << "the " << name << " screenshot run failed:\n" << shot.output;
    int ch = 0;
    unsigned char* data = stbi_load(png.c_str(), &shot.w, &shot.h, &ch, 3);
    if (data && shot.w == 1280 && shot.h == 720) shot.px.assign(data, data + size_t(shot.w) * size_t(shot.h) * 3);
    else ADD_FAILURE() << "no 1280x720 picture from the " << name << " run (" << shot.w << "x" << shot.h << "):\n"
                       << shot.output;
    if (data) stbi_image_free(data);
    std::filesystem::remove_all(dir);
    return shot;
}

std::string fixture(const std::string& rel) { return fd::test::fixture_file(rel); }

// A gameplay level in play, once its opening fade has cleared.
std::string level_script(int level) {
    return "prefs set currLevel " + std::to_string(level) + "\nload gameplay\nseconds 4\n";
}

// The privacy gate comes alone on a first start, undimmed; the consent form only after
// the player accepted it, over the main menu.
TEST(FrontendScreenshot, AFirstStartShowsThePrivacyGateAloneAndTheConsentFormAfterIt) {
    Shot gate = shoot("startup", "", 240);
    ASSERT_FALSE(gate.px.empty());
    EXPECT_GT(gate.colours(), 8u);
    Rgb panel = gate.mean(330, 390, 950, 460);
    EXPECT_GT(panel.luma(), 230) << "the gate's white panel, with no form or ad over it";
    Shot form = shoot("consent", "prefs clear\nload startup\nframes 20\npress Canvas/PolicyPanel/Accept\nframes 20\n");
    ASSERT_FALSE(form.px.empty());
    // The game behind the form is dimmed; the form's title bar stands out in blue.
    Rgb title = form.mean(330, 214, 600, 234);
    EXPECT_GT(title.b, title.r + 40) << "the consent form";
    Rgb body = form.mean(330, 420, 950, 500);
    EXPECT_LT(body.luma(), 60);
}

TEST(FrontendScreenshot, MainMenuShowsItsPartButtonsAndTitle) {
    Shot s = shoot("menu", "load mainMenu\nframes 30\n");
    ASSERT_FALSE(s.px.empty());
    EXPECT_GT(s.colours(), 8u);
    Rgb background = s.mean(600, 620, 680, 700);
    // The first part's button (230 x 300, left of centre) with its label in white.
    Rgb part = s.mean(140, 215, 360, 300);
    EXPECT_GT(distance(part, background), 60);
    EXPECT_GT(s.count_unlike(150, 330, 350, 390, part, 120), 200);
    // The title's dark letters on the background.
    EXPECT_GT(s.count_unlike(450, 40, 830, 100, background, 150), 500);
}

TEST(FrontendScreenshot, LevelZeroInPlayShowsSkyGroundAndTheHud) {
    Shot s = shoot("level0", level_script(0));
    ASSERT_FALSE(s.px.empty());
    EXPECT_GT(s.colours(), 8u);
    Rgb sky = s.mean(720, 130, 900, 190);
    EXPECT_GT(sky.b, sky.r + 30) << "a day sky is blue";
    Rgb ground = s.mean(200, 600, 400, 700);
    EXPECT_GT(distance(ground, sky), 40);
    // The countdown at the top in white over the sky.
    EXPECT_GT(s.count_unlike(580, 22, 700, 60, sky, 60), 150);
}

TEST(FrontendScreenshot, SkyBandsDarkenFromPartToPart) {
    float last = 1e9f;
    for (int level : {0, 4, 8, 12}) {
        Shot s = shoot("sky" + std::to_string(level), level_script(level));
        if (s.px.empty()) return;
        float luma = s.mean(720, 130, 900, 190).luma();
        EXPECT_LT(luma, last) << "the sky of level " << level;
        last = luma;
    }
    EXPECT_LT(last, 20) << "the last band's sky is dark";
}

TEST(FrontendScreenshot, ResultScreenShowsItsButtonsWithLabels) {
    Shot s = shoot("result", "load result\nseconds 2\n");
    ASSERT_FALSE(s.px.empty());
    Rgb background = s.mean(600, 620, 680, 700);
    // The four ways on of a pass, centred: "Next level" first, from x 210.
    Rgb next = s.mean(215, 440, 240, 460);  // the corner of "Next level", clear of its label
    EXPECT_GT(distance(next, background), 25);
    EXPECT_GT(s.count_unlike(220, 465, 400, 495, next, 100), 100);
}

TEST(FrontendScreenshot, WidgetsMeshAndGreyedButtonAreDrawnAsTheModelSays) {
    Shot s = shoot("widgets", "load " + fixture("frontend/widgets.yaml") + "\nframes 2\n");
    ASSERT_FALSE(s.px.empty());
    Rgb sky = s.mean(40, 100, 240, 200);
    Rgb box = s.mean(620, 340, 660, 380);
    EXPECT_GT(distance(box, sky), 40) << "the box stands in front of the sky";
    EXPECT_LT(std::fabs(box.r - box.b), 30) << "a box without material is grey";
    // Twin buttons: the one that is not interactable is greyed.
    Rgb on = s.mean(250, 580, 330, 620), off = s.mean(950, 580, 1030, 620);
    EXPECT_GT(distance(on, off), 40);
    EXPECT_LT(off.luma(), on.luma());
    // The slider's fill reaches three quarters of its track.
    Rgb filled = s.mean(700, 508, 720, 512), empty = s.mean(800, 508, 820, 512);
    EXPECT_GT(filled.b, filled.r + 60);
    EXPECT_GT(distance(filled, empty), 60);
    EXPECT_GT(s.count_unlike(440, 80, 840, 140, s.mean(440, 80, 460, 90), 60), 300) << "the caption";
}

TEST(FrontendScreenshot, ARewardedTestAdCoversTheGameAndIsMarked) {
    Shot s = shoot("ad", "load " + fixture("frontend/widgets.yaml") +
                             "\nframes 1\ninvoke Ads AdSandboxTester.loadDirect rewarded\nseconds 1.5\n"
                             "invoke Ads AdSandboxTester.showDirect rewarded\nframes 2\n");
    ASSERT_FALSE(s.px.empty());
    EXPECT_NE(s.output.find("ad tester: direct rewarded opened"), std::string::npos) << s.output;
    Rgb overlay = s.mean(20, 650, 200, 700);
    EXPECT_LT(overlay.luma(), 50) << "the game is covered";
    Rgb badge = s.mean(480, 225, 520, 245);
    EXPECT_GT(badge.b, badge.r + 100) << "the TEST AD badge";
    EXPECT_GT(s.count_unlike(480, 160, 800, 240, badge, 120), 500) << "its letters";
    // The close control in the top-right corner.
    EXPECT_GT(distance(s.mean(1040, 30, 1250, 75), overlay), 30);
}

// The gameplay scene's kitchen furniture looks the same merged into one mesh by its
// combiner as drawn piece by piece.
TEST(FrontendScreenshot, MergedFurnitureLooksLikeThePiecesItWasMadeOf) {
    Shot merged = shoot("merged", "load " + fixture("frontend/furniture_merged.yaml") + "\nframes 3\n");
    Shot plain = shoot("plain", "load " + fixture("frontend/furniture_plain.yaml") + "\nframes 3\n");
    ASSERT_FALSE(merged.px.empty());
    ASSERT_EQ(merged.px.size(), plain.px.size());
    size_t differing = 0, wood = 0;
    for (size_t i = 0; i + 2 < merged.px.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(merged.px[i + c]) - int(plain.px[i + c])));
        differing += d > 8;
        wood += merged.px[i] > merged.px[i + 2] + 40;  // the brown of the wood, not the grey floor
    }
    EXPECT_GT(wood, 20000u) << "the furniture is in view";
    EXPECT_LT(differing, 50u) << "merging changed what the player sees";
}

}  // namespace
