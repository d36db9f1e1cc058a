// Screenshots through SDL's off-screen driver (EGL on Mesa's software renderer): what a
// player would see on the main menu, in level 0, on the result screen, under the four
// sky bands, on the fixture's widgets, with a test ad open, of the family and the car, of a figure that walked and settled, and
// from the named views (the game's own and the test world's): their props in sight, sun
// shadows, lamps and stars at night.
#include <gtest/gtest.h>
#include "app/frontend/named_views.h"
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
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
    // Share of the region's pixels that `like` accepts.
    template <class Like>
    float share(int x0, int y0, int x1, int y1, Like like) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += like(at(x, y));
        return float(n) / float((x1 - x0) * (y1 - y0));
    }
    // Share of the picture taken by its commonest coarse colour: near 1 for a bare plane.
    float commonest_share() const {
        std::map<int, int> seen;
        int most = 0;
        for (size_t i = 0; i + 2 < px.size(); i += 3)
            most = std::max(most, ++seen[(px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4]);
        return float(most) / float(px.size() / 3);
    }
    // Coarse colours (16 levels per channel) in the picture: a blank frame has one.
    size_t colours() const {
        std::set<int> seen;
        for (size_t i = 0; i + 2 < px.size(); i += 3) seen.insert((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
        return seen.size();
    }
};

std::string shell_word(const std::string& s) { return "'" + s + "'"; }

// Runs the game in a window drawn off screen with `args` (and a screenshot, a data folder
// of its own) and reads back the frame. Leak checks are left to the headless runs:
// Mesa's software renderer keeps some allocations to the end of the process.
Shot run_shot(const std::string& name, const std::string& dir, const std::string& args) {
    std::string png = dir + "/shot.png";
    Shot shot;
    fd::test::Outcome run = fd::test::run_command(
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + shell_word(FD_BINARY) +
        " --windowed --mute --size 1280x720 " + args + " --screenshot " + shell_word(png) + " --data-dir " +
        shell_word(dir + "/data"));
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

std::string shot_dir(const std::string& name) {
    std::string dir = testing::TempDir() + "fd-shot-" + std::to_string(::getpid()) + "-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Through `script` or, when it is empty, from the start-up scene for `frames` frames.
Shot shoot(const std::string& name, const std::string& script, int frames = 0, const std::string& extra = "") {
    std::string dir = shot_dir(name);
    std::string script_file = dir + "/shot.fds";
    std::ofstream(script_file) << script;
    return run_shot(name, dir,
                    (script.empty() ? "--frames " + std::to_string(frames) : "--script " + shell_word(script_file)) +
                        extra);
}

// A named view of `views_file` (the game's own when empty).
Shot shoot_view(const std::string& view, const std::string& views_file = "") {
    return run_shot("view-" + view, shot_dir("view-" + view),
                    "--bench-view " + shell_word(view) + (views_file.empty() ? "" : " --views " + shell_word(views_file)));
}

// The line the run printed of the share of the picture `object` covers, from the share on.
std::string share_line(const Shot& s, const std::string& view, const std::string& object) {
    std::string key = "familyday: view " + view + " shows " + object + " on ";
    size_t at = s.output.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return s.output.substr(at, s.output.find('\n', at) - at);
}
// That share, 0 to 1; -1 when the run did not say.
float share_of(const Shot& s, const std::string& view, const std::string& object) {
    std::string line = share_line(s, view, object);
    return line.empty() ? -1 : std::stof(line) / 100;
}

// The largest share of the picture one coarse colour takes.
float largest_colour_share(const Shot& s) {
    std::map<int, size_t> count;
    for (size_t i = 0; i + 2 < s.px.size(); i += 3) ++count[(s.px[i] >> 4) << 8 | (s.px[i + 1] >> 4) << 4 | s.px[i + 2] >> 4];
    size_t most = 0;
    for (auto& [c, n] : count) most = std::max(most, n);
    return s.px.empty() ? 1 : float(most) / float(s.px.size() / 3);
}

int draw_calls_of(const Shot& s, const std::string& view) {
    std::string key = "familyday: view " + view + ": ";
    size_t at = s.output.find(key);
    return at == std::string::npos ? -1 : std::stoi(s.output.substr(at + key.size()));
}

std::string fixture(const std::string& rel) { return fd::test::fixture_file(rel); }
const std::string kTestViews = fixture("frontend/views/views.yaml");

// A gameplay level in play, its start cut-scene skipped with a tap, once its opening fade
// has cleared, seen from the street in front of the garden with the house ahead and the
// sky above it.
std::string level_script(int level) {
    return "prefs set currLevel " + std::to_string(level) +
           "\nload gameplay\nframes 1\ninput tap screen\nseconds 4\nteleport Environment/Garden/ViewSpots/Street\nseconds 1\n";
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
    // The first part's card (left of centre) with the picture of its room drawn into it:
    // not one flat colour.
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

// At low quality the world is drawn at half the window's width and height and stretched
// over it: the same sky and ground, and the HUD over them as sharp as ever.
TEST(FrontendScreenshot, AtLowQualityTheWorldIsStretchedUnderAFullSizeHud) {
    Shot high = shoot("level0-high", level_script(0));
    Shot low = shoot("level0-low", level_script(0), 0, " --quality low");
    ASSERT_FALSE(high.px.empty());
    ASSERT_FALSE(low.px.empty());
    for (auto [x0, y0, x1, y1] : {std::array{720, 130, 900, 190}, std::array{200, 600, 400, 700}})
        EXPECT_LT(distance(low.mean(x0, y0, x1, y1), high.mean(x0, y0, x1, y1)), 20) << "at " << x0 << "," << y0;
    const Rgb sky = low.mean(720, 130, 900, 190);
    EXPECT_NEAR(low.count_unlike(580, 22, 700, 60, sky, 60), high.count_unlike(580, 22, 700, 60, sky, 60), 40)
        << "the countdown's letters";
}

// Each label or icon of the top row stays inside its button: the button's own colour runs
// along both ends (between its rounded corners), clear of letters.
TEST(FrontendScreenshot, TheHudsButtonLabelsFitTheirButtons) {
    Shot s = shoot("labels", level_script(0));
    ASSERT_FALSE(s.px.empty());
    struct Button {
        const char* label;
        int x0, x1;  // window pixels; the row spans y 10 to 70
    } buttons[] = {{"Task", 1020, 1130}, {"Pause", 1150, 1270}};
    for (const Button& b : buttons) {
        Rgb fill = s.mean(b.x0 + 5, 36, b.x0 + 9, 44);
        EXPECT_GT(s.count_unlike(b.x0 + 20, 25, b.x1 - 20, 55, fill, 100), 30) << b.label << " has its label";
        EXPECT_LE(s.count_unlike(b.x0 + 4, 30, b.x0 + 10, 50, fill, 60), 2) << b.label << " reaches its left end";
        EXPECT_LE(s.count_unlike(b.x1 - 10, 30, b.x1 - 4, 50, fill, 60), 2) << b.label << " reaches its right end";
    }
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

// A level in play with its task panel closed, the player put at a view spot of the world.
std::string view_script(const std::string& spot) {
    return "prefs set currLevel 4\nload gameplay\nseconds 1\npress UI/Canvas/MainTaskPanel/Close\nseconds 1\n"
           "teleport " + spot + "\nseconds 1\n";
}

// What a person sees of the house: the room or the front is not one colour, and the
// colours of its named things fill their part of the picture.
TEST(FrontendScreenshot, HouseViewsShowTheirFurnishingsInTheirColours) {
    using Like = bool (*)(Rgb);
    struct Part {
        const char* what;
        int x0, y0, x1, y1;
        Like like;
        float least;  // share of the region
    };
    struct View {
        const char* name;
        const char* spot;
        float commonest;  // the most one coarse colour may fill
        std::vector<Part> parts;
    };
    const Like blue = [](Rgb c) { return c.b > c.r + 40 && c.b > c.g + 10; };
    const Like warm = [](Rgb c) { return c.r > c.b + 50 && c.r > 90; };
    const Like facade = [](Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; };
    const Like lawn = [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; };
    const Like paint = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 190; };
    const View views[] = {
        // Below the sky: the blue sofa and books, the wood floor and the rug.
        {"livingroom", "Environment/House/ViewSpots/LivingRoom", 0.3f,
         {{"the sofa and the books", 0, 300, 1280, 720, blue, 0.02f}, {"floor and rug", 0, 300, 1280, 720, warm, 0.25f}}},
        // The garden between the house and the fence; the street in front is the town's.
        {"front", "Environment/Garden/ViewSpots/Street", 0.5f,
         {{"the front wall", 100, 200, 1180, 360, facade, 0.3f},
          {"the lawn", 0, 300, 1280, 450, lawn, 0.15f},
          // The town's pavement, at kerb height in front of it, hides the fence's foot.
          {"the picket fence", 0, 360, 1080, 445, paint, 0.13f}}},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        Shot s = shoot(v.name, view_script(v.spot));
        if (s.px.empty()) continue;
        EXPECT_GT(s.colours(), 40u);
        EXPECT_LT(s.commonest_share(), v.commonest) << "one colour fills the view";
        for (const Part& p : v.parts) EXPECT_GT(s.share(p.x0, p.y0, p.x1, p.y1, p.like), p.least) << p.what;
    }
}

TEST(FrontendScreenshot, ResultScreenShowsItsButtonsWithIcons) {
    Shot s = shoot("result", "load result\nseconds 2\n");
    ASSERT_FALSE(s.px.empty());
    Rgb card = s.mean(600, 480, 680, 500);
    // The four ways on of a pass, centred in the card: "next" first, from x 405.
    Rgb next = s.mean(410, 600, 480, 608);  // the button's face below its icon
    EXPECT_GT(distance(next, card), 25);
    EXPECT_GT(next.g, next.r + 30) << "the way on is green";
    EXPECT_GT(s.count_unlike(425, 550, 470, 595, next, 100), 100) << "its icon";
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
    EXPECT_GT(filled.g, filled.r + 40);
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

// A figure merged where it stood, then walked off and settled again, is drawn where it
// stands now and nowhere else: the same picture as the figure that stood there all along.
// (A merge that knew its members by object alone drew them where they had stood.) The
// named-view run draws its last second: the scene arrives merged (fifty pickets and the
// figure), the figure walks early in that second and stands still for the rest.
TEST(FrontendScreenshot, AFigureThatMovedAndSettledIsDrawnWhereItStandsNow) {
    namespace fs = std::filesystem;
    const std::string dir = shot_dir("figure-assets");
    // The game's assets with the walk's cut-scene beside its own.
    const fs::path real(FD_DEFAULT_ASSET_DIR), assets = fs::path(dir) / "assets";
    fs::create_directories(assets / "cutscenes");
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "cutscenes") fs::create_symlink(e.path(), assets / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "cutscenes"))
        fs::create_symlink(e.path(), assets / "cutscenes" / e.path().filename());
    std::ofstream(assets / "cutscenes" / "test_figure_walks.yaml")
        << "duration: 12\ntracks:\n  - transform: Mother\n    keys: [{ at: 0, position: [-2, 0, 0] }, "
           "{ at: 9.1, position: [-2, 0, 0] }, { at: 9.3, position: [2, 0, 0] }]\n";
    auto scene = [&](const std::string& name, float x, bool walks) {
        std::ofstream out(fs::path(dir) / (name + ".yaml"));
        out << "render: { skybox: materials/sky_day.yaml, ambient: [1, 1, 1, 1] }\nobjects:\n"
               "- name: Ground\n  components: [{ type: MeshFilter, primitive: plane, size: [20, 1, 20] }, { type: MeshRenderer }]\n";
        for (int i = 0; i < 50; ++i)
            out << "- name: Picket" << i << "\n  transform: { position: [" << (-7.5f + 0.3f * float(i)) << ", 0.4, 4] }\n"
                << "  components: [{ type: MeshFilter, primitive: box, size: [0.1, 0.8, 0.1] }, "
                   "{ type: MeshRenderer, material: materials/fence_white.yaml }]\n";
        out << "- name: Mother\n  transform: { position: [" << x << ", 0, 0] }\n  children:\n"
               "  - name: Top\n    transform: { position: [0, 1.3, 0] }\n    components: [{ type: MeshFilter, primitive: box, "
               "size: [0.6, 0.8, 0.4] }, { type: MeshRenderer, material: materials/fabric_blue.yaml }]\n"
               "  - name: Skirt\n    transform: { position: [0, 0.6, 0] }\n    components: [{ type: MeshFilter, primitive: box, "
               "size: [0.8, 0.6, 0.6] }, { type: MeshRenderer, material: materials/brick_red.yaml }]\n";
        if (walks)
            out << "- name: Walk\n  components: [{ type: CutscenePlayer, playableAsset: cutscenes/test_figure_walks.yaml, "
                   "playOnAwake: true }]\n";
    };
    scene("walks", -2, true);
    scene("there", 2, false);
    scene("stays", -2, false);
    std::ofstream(fs::path(dir) / "views.yaml") << "views:\n"
        "  - { name: walks, scene: walks.yaml, position: [0, 4, -6], lookAt: [0, 0.8, 0], shows: [] }\n"
        "  - { name: there, scene: there.yaml, position: [0, 4, -6], lookAt: [0, 0.8, 0], shows: [] }\n"
        "  - { name: stays, scene: stays.yaml, position: [0, 4, -6], lookAt: [0, 0.8, 0], shows: [] }\n";
    auto shoot_scene = [&](const std::string& view) {
        return run_shot("figure-" + view, shot_dir("figure-" + view),
                        "--assets " + shell_word(assets.string()) + " --bench-view " + view + " --views " +
                            shell_word(dir + "/views.yaml"));
    };
    Shot walked = shoot_scene("walks"), there = shoot_scene("there"), stayed = shoot_scene("stays");
    fs::remove_all(dir);
    ASSERT_FALSE(walked.px.empty());
    ASSERT_EQ(walked.px.size(), there.px.size());
    ASSERT_EQ(walked.px.size(), stayed.px.size());
    auto differing = [](const Shot& a, const Shot& b) {
        size_t n = 0;
        for (size_t i = 0; i + 2 < a.px.size(); i += 3) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.px[i + c]) - int(b.px[i + c])));
            n += d > 24;
        }
        return n;
    };
    EXPECT_GT(differing(there, stayed), 5000u) << "the two places are far apart in the view";
    EXPECT_LT(differing(walked, there), 50u) << "the figure, or a part of it, is drawn where it stood before\n"
                                             << walked.output;
}

// The family and the car against the same view without them: what they add to the
// picture wears each member's own clothes and the car's paint.
TEST(FrontendScreenshot, TheFamilyAndTheCarShowInTheirOwnColours) {
    const std::string scene = fixture("scenes/family_and_car.yaml");
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name : {"Father", "Mother", "Daughter", "Car"}) {
        std::string line = std::string("    name: ") + name + "\n";
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << name;
        text.insert(at + line.size(), "    active: false\n");
    }
    const std::string empty = testing::TempDir() + "fd-family-empty-" + std::to_string(::getpid()) + ".yaml";
    std::ofstream(empty) << text;
    Shot with = shoot("family", "load " + scene + "\nframes 3\n");
    Shot without = shoot("no-family", "load " + empty + "\nframes 3\n");
    std::filesystem::remove(empty);
    ASSERT_FALSE(with.px.empty());
    ASSERT_EQ(with.px.size(), without.px.size());

    struct Paint {
        const char* name;
        Rgb colour;  // the material's colour, 0..255
        int seen = 0;
    } paints[] = {{"the father's shirt", {84, 143, 219}},  {"the mother's top", {41, 153, 140}},
                  {"the mother's skirt", {128, 51, 107}},  {"the daughter's T-shirt", {250, 199, 46}},
                  {"the daughter's skirt", {242, 107, 153}}, {"skin", {237, 191, 153}},
                  {"the car's paint", {199, 26, 20}}};
    // Light and shadow scale a flat colour; its hue, as shares of r, g and b, stays.
    auto hue = [](Rgb c) {
        float sum = std::max(1.0f, c.r + c.g + c.b);
        return Rgb{c.r / sum, c.g / sum, c.b / sum};
    };
    int changed = 0;
    for (int y = 0; y < with.h; ++y)
        for (int x = 0; x < with.w; ++x) {
            Rgb a = with.at(x, y), b = without.at(x, y);
            if (distance(a, b) < 30 || a.luma() < 40) continue;
            ++changed;
            Paint* best = nullptr;
            float best_d = 0.06f;
            for (Paint& p : paints)
                if (float d = distance(hue(a), hue(p.colour)); d < best_d) best = &p, best_d = d;
            if (best) ++best->seen;
        }
    EXPECT_GT(changed, 40000) << "the family and the car fill a good part of the view";
    for (const Paint& p : paints) EXPECT_GT(p.seen, 400) << p.name;
}

// Every view the game names shows a varied picture with each of its props in sight:
// when a room is moved and its view is not, this says which.
TEST(FrontendScreenshot, TheGamesNamedViewsShowWhatTheyName) {
    std::vector<fd::frontend::NamedView> views;
    std::vector<std::string> errors;
    ASSERT_TRUE(fd::frontend::load_views(std::string(FD_DEFAULT_ASSET_DIR) + "/views.yaml", views, errors)) << errors[0];
    for (const auto& v : views) {
        Shot s = shoot_view(v.name);
        if (s.px.empty()) continue;
        EXPECT_LT(largest_colour_share(s), 0.6f) << v.name << " is mostly one colour";
        for (const std::string& prop : v.shows) EXPECT_GE(share_of(s, v.name, prop), 0.001f) << v.name << ": " << prop;
    }
}

TEST(FrontendScreenshot, AViewSeesThePropsInFrontOfItAndNotThoseBehindAWall) {
    struct Case {
        const char* view;
        const char* prop;
        float least, most;
        bool by_bounds;  // drawn merged by another object
    } cases[] = {
        {"living_room", "LivingRoom/Sofa", 0.02f, 0.2f, false},
        {"living_room", "LivingRoom/Table", 0.01f, 0.2f, false},
        {"living_room", "LivingRoom/TV", 0.003f, 0.1f, false},
        {"living_room", "Kitchen/Fridge", 0.003f, 0.1f, false},  // through the doorway
        {"living_room", "LivingRoom/Stool", 0.002f, 0.05f, true},
        {"behind_the_wall", "Kitchen/Pantry", 0, 0, false},
    };
    for (const Case& c : cases) {
        Shot s = shoot_view(c.view, kTestViews);
        float share = share_of(s, c.view, c.prop);
        EXPECT_GE(share, c.least) << c.view << ": " << c.prop;
        EXPECT_LE(share, c.most) << c.view << ": " << c.prop;
        bool said = share_line(s, c.view, c.prop).find("by its merged meshes' bounds") != std::string::npos;
        EXPECT_EQ(said, c.by_bounds) << c.view << ": " << c.prop << "\n" << s.output;
    }
}

// Still furniture of one material is one draw: the room's thirteen meshes in three
// materials, with the sky, take a handful of draw calls.
TEST(FrontendScreenshot, AStillRoomIsAFewDrawCalls) {
    Shot s = shoot_view("living_room", kTestViews);
    int calls = draw_calls_of(s, "living_room");
    EXPECT_GT(calls, 0) << s.output;
    EXPECT_LE(calls, 5) << s.output;
}

TEST(FrontendScreenshot, TheSunCastsASoftShadowBesideTheCrate) {
    Shot s = shoot_view("yard", kTestViews);
    ASSERT_FALSE(s.px.empty());
    Rgb open = s.mean(300, 500, 400, 600), shadow = s.mean(568, 325, 586, 365);
    EXPECT_LT(shadow.luma(), open.luma() - 50) << "the ground behind the crate, away from the sun";
    // The edge fades over a few pixels rather than stepping from lit to dark.
    int between = 0;
    for (int x = 540; x < 600; ++x) {
        float l = s.at(x, 345).luma();
        between += l > shadow.luma() + 15 && l < open.luma() - 15;
    }
    EXPECT_GE(between, 2);

    // The same crate set not to cast one leaves that ground as lit as the open ground.
    Shot marked = shoot_view("marked_yard", kTestViews);
    ASSERT_FALSE(marked.px.empty());
    EXPECT_GT(marked.mean(568, 325, 586, 365).luma(), marked.mean(300, 500, 400, 600).luma() - 15);
}

TEST(FrontendScreenshot, AtNightTheLampsLightTheStreetAndTheSkyHasStars) {
    Shot s = shoot_view("street_night", kTestViews);
    ASSERT_FALSE(s.px.empty());
    // Two lit lamps on the left; the one on the right is switched off.
    Rgb left = s.mean(300, 390, 600, 460), right = s.mean(700, 390, 1000, 460);
    EXPECT_GT(left.luma(), right.luma() + 25);
    // The lit lamp's own bulb glows; the switched-off one is a dark shape.
    Rgb lit_bulb = s.mean(462, 242, 472, 252), off_bulb = s.mean(808, 242, 818, 252);
    EXPECT_GT(lit_bulb.luma(), off_bulb.luma() + 60);
    Rgb sky = s.mean(0, 0, 1280, 300);
    EXPECT_LT(sky.luma(), 25) << "a night sky is dark";
    EXPECT_GT(s.count_unlike(0, 0, 1280, 300, sky, 120), 20) << "stars";
}

}  // namespace
