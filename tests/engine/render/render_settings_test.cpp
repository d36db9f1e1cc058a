// The scene file's render section, run-time changes of the sky, and the shipped skies.
#include "engine/render/render_settings.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace fd::test {
namespace {

// Loads scene text with a render section and compares the static RenderSettings with what the
// section asked for, also after a section that was refused. The settings are shared by the whole
// process and not owned by a scene, so the fixture resets them on both sides of a test. Materials
// are fetched by path through Assets and compared as pointers, which relies on one path giving one
// shared object.
class RenderSettingsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RenderSettings::reset();
    }
    // Mirrors SetUp in reverse: the settings are reset while the base fixture is still up.
    void TearDown() override {
        RenderSettings::reset();
        WorldTest::TearDown();
    }
    // A failed load is reported with the loader's message but does not stop the test, because
    // ASSERT cannot be used in a function that returns a value. The result may then be null, so
    // check it before dereferencing.
    static AssetPtr<Material> material(const std::string& path) {
        std::string error;
        auto m = Assets::load<Material>(path, error);
        EXPECT_TRUE(m) << error;
        return m;
    }
};

TEST_F(RenderSettingsTest, SectionErrorsStopTheLoadAndChangeNothing) {
    struct Case {
        const char* section;
        const char* error;
    };
    const Case cases[] = {
        {"render: [sky]", "test.yaml:2:9: expected render settings { skybox: MATERIAL"},
        {"render: { skybox: materials/none.yaml }", "test.yaml:2:19: no material at \"materials/none.yaml\""},
        {"render: { skybox: [a, b] }", "test.yaml:2:19: expected the path of a material"},
        {"render: { ambient: [1, 1] }", "test.yaml:2:20: expected a colour [r, g, b] or [r, g, b, a]"},
        {"render: { ambient: [1, grey, 1] }", "test.yaml:2:20: expected a colour"},
        {"render: { mist: true }", "test.yaml:2:11: unknown key \"mist\" in render settings (expected skybox, ambient, fog)"},
        {"render: { fog: true }", "test.yaml:2:16: expected the fog's distances [start, end] in metres"},
        {"render: { fog: [50, 20] }", "test.yaml:2:16: expected the fog's distances [start, end] in metres"},
        {"render: { fog: [-1, 20] }", "test.yaml:2:16: expected the fog's distances"},
        {"render: { fog: [10, far] }", "test.yaml:2:16: expected the fog's distances"},
        {"render: { ambient: [1, 1, 1], ambient: [0, 0, 0] }", "test.yaml:2:31: duplicate key \"ambient\""},
    };
    // Known values go in first so that a partly applied section would show. The duplicate-key case
    // has a valid first ambient of [1, 1, 1], yet the 0.5 grey must still be there afterwards.
    const auto sky = material("materials/sky_gym.yaml");
    RenderSettings::set_skybox(sky);
    RenderSettings::set_ambient_light({0.5f, 0.5f, 0.5f, 1});
    for (const Case& c : cases) {
        auto errors = load_errors(std::string("objects: []\n") + c.section);
        ASSERT_EQ(errors.size(), 1u) << c.section;
        // rfind from position 0 can only match at the very start, so a case may leave out the end
        // of a long message.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u)
            << c.section << "\n  gave: " << errors[0];
        EXPECT_EQ(RenderSettings::skybox(), sky) << c.section;
        EXPECT_EQ(RenderSettings::ambient_light(), (Color{0.5f, 0.5f, 0.5f, 1})) << c.section;
        EXPECT_EQ(RenderSettings::fog().end, RenderSettings::Fog{}.end) << c.section;
    }
}

TEST_F(RenderSettingsTest, ASectionSetsBothAndASceneWithoutOneKeepsThem) {
    load("render: { skybox: materials/sky_scene.yaml, ambient: [0.9, 0.9, 0.9], fog: [10, 80] }\nobjects: []");
    EXPECT_EQ(RenderSettings::skybox(), material("materials/sky_scene.yaml"));
    EXPECT_EQ(RenderSettings::ambient_light(), (Color{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_FLOAT_EQ(RenderSettings::fog().start, 10);
    EXPECT_FLOAT_EQ(RenderSettings::fog().end, 80);

    // No render section at all, so the settings of the scene before stay.
    load("objects: []");
    EXPECT_EQ(RenderSettings::skybox(), material("materials/sky_scene.yaml"));

    load("render: { skybox: materials/sky_day.yaml }\nobjects: []");  // whole: ambient back to default
    EXPECT_EQ(RenderSettings::skybox(), material("materials/sky_day.yaml"));
    EXPECT_EQ(RenderSettings::ambient_light(), RenderSettings::kDefaultAmbient);
    EXPECT_FLOAT_EQ(RenderSettings::fog().end, RenderSettings::Fog{}.end);

    // A YAML null is a valid value that clears the skybox, unlike a path that names no material,
    // which is an error.
    load("render: { skybox: ~ }\nobjects: []");
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
}

TEST_F(RenderSettingsTest, TheSkiesCarryAnExposureThatChangesForEveryUser) {
    for (const char* path : {"materials/sky_day.yaml", "materials/sky_gym.yaml", "materials/sky_scene.yaml"}) {
        auto m = material(path);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->has_float("_Exposure")) << path;
    }
    load("render: { skybox: materials/sky_scene.yaml }\nobjects: []");
    // The material is shared with whoever loads this path, so the old exposure is kept and put
    // back at the end.
    const float before = material("materials/sky_scene.yaml")->get_float("_Exposure");
    RenderSettings::skybox()->set_float("_Exposure", 0.4f);
    EXPECT_FLOAT_EQ(material("materials/sky_scene.yaml")->get_float("_Exposure"), 0.4f);
    EXPECT_FLOAT_EQ(material("materials/sky_scene.yaml")->sky().exposure, 0.4f);  // what a frame reads
    RenderSettings::skybox()->set_float("_Exposure", before);
}

TEST_F(RenderSettingsTest, ASkyReadsItsNamedColoursOnceWhenItLoads) {
    auto gym = material("materials/sky_gym.yaml");
    ASSERT_TRUE(gym && gym->sky().tint && gym->sky().ground);
    EXPECT_EQ(*gym->sky().tint, (Color{0.45f, 0.4f, 0.5f, 1}));
    EXPECT_EQ(*gym->sky().ground, (Color{0.25f, 0.22f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(gym->sky().exposure, gym->get_float("_Exposure"));
    auto plain = material("materials/furniture_wood.yaml");  // no sky properties: the defaults
    ASSERT_TRUE(plain);
    // An unset colour stays an empty optional and can be told from black, while an unset exposure
    // reads as 1.
    EXPECT_FALSE(plain->sky().tint || plain->sky().ground);
    EXPECT_FLOAT_EQ(plain->sky().exposure, 1);
}

}  // namespace
}  // namespace fd::test
