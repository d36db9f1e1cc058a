// The mixer follows the audio model: voices start, restart, pause, follow the volume
// and stop with their source; without a sound device the game plays in silence.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "app/frontend/scene_view.h"
#include "app/frontend/sound.h"
#include "engine/audio/audio.h"
#include "engine/services/services.h"
#include "support/fixture.h"

namespace fd::frontend {
namespace {

class FrontendSound : public test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AudioListener::volume = 1;
    }
    void TearDown() override {
        sound.close();
        AudioListener::volume = 1;
        WorldTest::TearDown();
    }
    // What the window does each frame: read the scene, then match the mixer to it.
    void frame() {
        frames(1);
        gather_scene(scene);
        sound.update(scene.sources);
    }
    Sound sound;
    SceneSnapshot scene;
    std::string error_;
};

TEST_F(FrontendSound, WithoutADeviceTheGamePlaysInSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(sound.open());
    EXPECT_FALSE(sound.is_open());
    int lines = 0;
    for (auto& l : Log::captured()) lines += l.text.find("playing without sound") != std::string::npos;
    EXPECT_EQ(lines, 1);
    load("objects:\n  - { name: M, components: [{ type: AudioSource, clip: audio/amb_night.wav, playOnAwake: true }] }\n");
    frame();  // nothing to play into: no harm done
    EXPECT_TRUE(sound.channels().empty());
}

// No soundfont, or one the synthesizer cannot read (found only once a piece is asked for):
// said once, the effects play on, the music is silent.
TEST_F(FrontendSound, WithoutASoundfontTheEffectsPlayAndTheMusicIsSilent) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string broken = ::testing::TempDir() + "broken_" + std::to_string(getpid()) + ".sf2";
    std::ofstream(broken) << "RIFF, but not a soundfont";
    const struct {
        std::string font;
        const char* said;
    } cases[] = {{"/no/such/soundfont.sf2", "no General MIDI soundfont"}, {broken, "cannot be read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        Log::clear_capture();
        Sound quiet({c.font});
        ASSERT_TRUE(quiet.open());
        load(R"(
objects:
  - name: Music
    components: [{ type: AudioSource, clip: audio/music_menu.mid, loop: true, playOnAwake: true, group: music }]
  - name: Click
    components: [{ type: AudioSource, clip: audio/button_click.wav, playOnAwake: true }]
)");
        for (int i = 0; i < 3; ++i) {
            frames(1);
            gather_scene(scene);
            quiet.update(scene.sources);
        }
        ASSERT_EQ(quiet.channels().size(), 1u) << "the click, on a channel; the score is no channel's";
        // The font is read off the game's thread; the bound only keeps a broken reader
        // from hanging the test.
        for (int i = 0; quiet.plays_music() && i < 6000; ++i) {
            SDL_Delay(10);
            quiet.update(scene.sources);
        }
        EXPECT_FALSE(quiet.plays_music());
        EXPECT_EQ(quiet.music().serial, 0u);
        int lines = 0;
        for (auto& l : Log::captured())
            lines += l.text.find("the music plays in silence") != std::string::npos && l.text.find(c.said) != std::string::npos;
        EXPECT_EQ(lines, 1);
        for (int i = 0; i < 3; ++i) quiet.update(scene.sources);
        lines = 0;
        for (auto& l : Log::captured()) lines += l.text.find("the music plays in silence") != std::string::npos;
        EXPECT_EQ(lines, 1) << "said once";
        quiet.close();
    }
    std::remove(broken.c_str());
}

TEST_F(FrontendSound, TheLoudestScoreIsTheMusicAndANewOneFadesTheOldOut) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(sound.open());
    if (!sound.plays_music()) GTEST_FAIL() << "the General MIDI soundfont (fluid-soundfont-gm) is missing";
    load(R"(
objects:
  - name: Menu
    components: [{ type: AudioSource, clip: audio/music_menu.mid, loop: true, playOnAwake: true, group: music, volume: 0.5 }]
)");
    auto* menu = find("Menu")->get_component<AudioSource>();
    // The piece opens off the game's thread (reading the soundfont: seconds on a loaded
    // machine); frames go on meanwhile. The bound only keeps a broken loader from hanging.
    for (int i = 0; i < 6000 && !sound.music().playing; ++i) {
        frame();
        SDL_Delay(10);
    }
    Sound::Music m = sound.music();
    EXPECT_TRUE(m.playing);
    EXPECT_EQ(m.volume, 64);
    const uint64_t first = m.serial;
    menu->pause();
    frame();
    EXPECT_TRUE(sound.music().paused);
    menu->unpause();
    frame();
    EXPECT_FALSE(sound.music().paused);
    // The same piece asked for again goes on; another comes in while the first goes.
    menu->play();
    frame();
    m = sound.music();
    EXPECT_FALSE(m.fading_out);
    EXPECT_TRUE(m.playing);
    ASSERT_EQ(m.pieces.size(), 1u) << "one piece, not started again";
    const uint64_t kept = m.serial;
    EXPECT_NE(kept, first) << "the new voice is the one followed";
    EXPECT_EQ(m.pieces[0].serial, kept);
    // Held from the request to the look, so the mixer's thread cannot move the fades on
    // (a look late on a loaded machine would find them further).
    sound.hold(true);
    menu->clip = Assets::load<AudioClip>("audio/music_night.mid", error_);
    menu->play();
    frame();
    m = sound.music();
    sound.hold(false);
    ASSERT_EQ(m.pieces.size(), 2u) << "the old piece sounds on while the new one rises";
    EXPECT_NE(m.pieces[0].serial, kept);
    EXPECT_EQ(m.pieces[0].serial, m.serial);
    EXPECT_FALSE(m.pieces[0].fading_out);
    EXPECT_EQ(m.pieces[0].gain, 0.0f) << "it starts from silence";
    EXPECT_EQ(m.pieces[1].serial, kept);
    EXPECT_TRUE(m.pieces[1].fading_out);
    EXPECT_TRUE(m.fading_out);
    // Then the old one goes (soon: it was still rising), and the new one is all that
    // sounds, at its full loudness.
    auto through = [&] {
        const Sound::Music now = sound.music();
        return now.pieces.size() == 1 && now.pieces[0].gain >= 1;
    };
    for (int i = 0; i < 6000 && !through(); ++i) {
        frame();
        SDL_Delay(10);
    }
    m = sound.music();
    ASSERT_EQ(m.pieces.size(), 1u);
    EXPECT_EQ(m.pieces[0].serial, m.serial);
    EXPECT_FLOAT_EQ(m.pieces[0].gain, 1.0f);
    EXPECT_FALSE(m.fading_out);
}

TEST_F(FrontendSound, VoicesFollowPlayPauseVolumeRestartAndTheirSource) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(sound.open());
    load(R"(
objects:
  - name: Music
    components: [{ type: AudioSource, clip: audio/amb_night.wav, loop: true, playOnAwake: true, volume: 0.5 }]
)");
    auto* src = find("Music")->get_component<AudioSource>();
    frame();
    auto ch = sound.channels();
    ASSERT_EQ(ch.size(), 1u);
    EXPECT_TRUE(ch[0].playing);
    EXPECT_FALSE(ch[0].paused);
    EXPECT_EQ(ch[0].volume, 64);
    uint64_t first = ch[0].serial;

    AudioListener::volume = 0.5f;
    frame();
    EXPECT_EQ(sound.channels().at(0).volume, 32);

    src->pause();
    frame();
    EXPECT_TRUE(sound.channels().at(0).paused);
    src->unpause();
    frame();
    EXPECT_FALSE(sound.channels().at(0).paused);

    // A restart is a new voice: the old one stops, the new one starts.
    src->play();
    frame();
    ch = sound.channels();
    ASSERT_EQ(ch.size(), 1u);
    EXPECT_NE(ch[0].serial, first);
    EXPECT_TRUE(ch[0].playing);

    // A one-shot mixes over the clip on a channel of its own.
    src->play_one_shot(src->clip);
    frame();
    EXPECT_EQ(sound.channels().size(), 2u);

    // Held while the window is minimised.
    sound.hold(true);
    frame();
    for (auto& c : sound.channels()) EXPECT_TRUE(c.paused);
    sound.hold(false);
    frame();
    for (auto& c : sound.channels()) EXPECT_FALSE(c.paused);

    // A source switched off falls silent.
    find("Music")->set_active(false);
    frame();
    EXPECT_TRUE(sound.channels().empty());
}

}  // namespace
}  // namespace fd::frontend
