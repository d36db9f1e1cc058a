// The mix as heard: the window's sound path renders into a file through SDL's disk audio
// driver, in real time, and the tests read the file back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "app/frontend/ear.h"
#include "app/frontend/scene_view.h"
#include "app/frontend/sound.h"
#include "engine/audio/audio.h"
#include "engine/services/services.h"
#include "engine/ui/navhud.h"
#include "level/level_fixture.h"

namespace fd::frontend {
namespace {

constexpr int kRate = 44100;

// What the device played: 16-bit stereo, time 0 when it opened.
struct Heard {
    std::vector<int16_t> pcm;

    size_t frame_at(double t) const { return std::min(pcm.size() / 2, size_t(std::max(0.0, t) * kRate)); }
    // Root mean square between two times, of one channel (0 left, 1 right) or both (-1).
    double rms(double from, double to, int channel = -1) const {
        double sum = 0;
        size_t n = 0;
        for (size_t f = frame_at(from); f < frame_at(to); ++f)
            for (int c = 0; c < 2; ++c)
                if (channel < 0 || channel == c) {
                    sum += double(pcm[f * 2 + c]) * pcm[f * 2 + c];
                    ++n;
                }
        return n ? std::sqrt(sum / double(n)) : 0;
    }
    // Strength of one frequency between two times (Goertzel, both channels summed).
    double tone(double from, double to, double freq) const {
        const double w = 2 * M_PI * freq / kRate, k = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        size_t a = frame_at(from), b = frame_at(to);
        for (size_t f = a; f < b; ++f) {
            double s = (double(pcm[f * 2]) + pcm[f * 2 + 1]) / 2 + k * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        return b > a ? std::sqrt(std::max(0.0, power)) / double(b - a) : 0;
    }
    // The same over a narrow band about `freq` (a few hertz each way): a held note's
    // vibrato moves it in and out of one frequency.
    double band(double from, double to, double freq) const {
        double sum = 0;
        for (int i = -4; i <= 4; ++i) sum += std::pow(tone(from, to, freq * (1 + 0.004 * i)), 2);
        return std::sqrt(sum);
    }
    // Samples at full scale: the mix clipped there.
    size_t clipped() const {
        size_t n = 0;
        for (int16_t v : pcm) n += v >= 32767 || v <= -32767;
        return n;
    }
};

class MixRender : public test::LevelTest {
protected:
    void TearDown() override {
        AudioListener::volume = AudioListener::music_volume = AudioListener::effects_volume = 1;
        LevelTest::TearDown();
    }

    // Opens the device into a file, runs frames in real time for `secs` or until `each`
    // (called with the seconds since the device opened, and the sound) says to stop,
    // closes it and reads the file back.
    Heard record(double secs, const std::function<bool(double, Sound&)>& each = {}) {
        const std::string file = ::testing::TempDir() + "mix_" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        Sound sound;
        EXPECT_TRUE(sound.open());
        EXPECT_TRUE(sound.plays_music()) << "the General MIDI soundfont (fluid-soundfont-gm) is missing";
        SceneSnapshot scene;
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        double last = 0, t = 0;
        for (;;) {
            t = std::chrono::duration<double>(clock::now() - start).count();
            if (t >= secs || (each && !each(t, sound))) break;
            world().step(float(std::clamp(t - last, 1.0 / 240, 0.1)));
            last = t;
            gather_scene(scene);
            place_ear(sound, scene);
            sound.update(scene.sources);
            std::this_thread::sleep_until(start + std::chrono::duration<double>(t + 1.0 / 60));
        }
        sound.close();
        Heard h;
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        h.pcm.resize(bytes.size() / 2);
        std::memcpy(h.pcm.data(), bytes.data(), h.pcm.size() * 2);
        // FD_MIX_DIR keeps the renders, to be listened to (sox -t raw -r 44100 -e signed -b 16 -c 2).
        if (const char* keep = std::getenv("FD_MIX_DIR")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::rename(file.c_str(), (std::string(keep) + "/" + info->name() + "_" + std::to_string(renders_++) + ".raw").c_str());
        }
        std::remove(file.c_str());
        EXPECT_GT(h.pcm.size(), size_t(t * 0.8 * kRate * 2)) << "the device wrote too little";
        return h;
    }

    int renders_ = 0;

    void load_scene_file(const std::string& name, int index) {
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/" + name, index, errors));
        frames(1);
    }
};

// Quiet, but there: about -50 dB of full scale.
constexpr double kAudible = 100;

TEST_F(MixRender, TheMenuAndALevelAreHeardAndNothingClips) {
    load_scene_file("startup.yaml", 0);
    load_scene_file("mainMenu.yaml", 1);
    Heard menu = record(4.0);
    EXPECT_GT(menu.rms(1.5, 3.8), kAudible) << "the menu theme";
    EXPECT_EQ(menu.clipped(), 0u);

    start_level(0);  // morning: its piece, the birds, the start cut-scene's sounds
    Heard level = record(5.0);
    EXPECT_GT(level.rms(2.5, 4.8), kAudible);
    EXPECT_EQ(level.clipped(), 0u);
}

TEST_F(MixRender, AStepsCompletionAddsItsChime) {
    load(R"(
objects:
  - name: Player
  - name: Night
    components: [{ type: AudioSource, clip: audio/amb_night.wav, loop: true, playOnAwake: true }]
  - name: Feedback
    components:
      - { type: AudioSource }
      - { type: FeedbackSounds, stepDone: audio/step_done.wav }
  - name: Door
    transform: { position: [0, 0, 10] }
    components: [{ type: TaskStep, kind: reach, range: 1 }]
)");
    NavHud::set_player(find("Player"));
    bool moved = false;
    Heard h = record(2.2, [&](double t, Sound&) {
        if (t > 1.0 && !moved) {
            find("Player")->transform().set_position({0, 0, 9.5f});
            moved = true;
        }
        return true;
    });
    // The chime's first bell, E6, over the crickets.
    const double before = h.tone(0.3, 0.95, 1318.5), after = h.tone(1.05, 1.7, 1318.5);
    EXPECT_GT(after, 5 * before) << before << " then " << after;
    EXPECT_EQ(h.clipped(), 0u);
}

TEST_F(MixRender, TheMusicAndEffectsVolumesScaleWhatIsHeard) {
    load(R"(
objects:
  - name: Music
    components: [{ type: AudioSource, clip: audio/music_night.mid, loop: true, playOnAwake: true, group: music }]
  - name: Engine
    components: [{ type: AudioSource, clip: audio/car_engine.wav, loop: true, playOnAwake: true }]
)");
    struct Case {
        float music, effects;
    };
    std::vector<double> music, effects;
    for (Case c : {Case{1, 0}, Case{0.5f, 0}, Case{0, 1}, Case{0, 0.5f}}) {
        AudioListener::music_volume = c.music;
        AudioListener::effects_volume = c.effects;
        find("Music")->get_component<AudioSource>()->play();
        find("Engine")->get_component<AudioSource>()->play();
        Heard h = record(3.4);
        (c.effects == 0 ? music : effects).push_back(h.rms(1.6, 3.3));
        EXPECT_EQ(h.clipped(), 0u);
    }
    ASSERT_GT(music[0], kAudible);
    ASSERT_GT(effects[0], kAudible);
    EXPECT_NEAR(music[1] / music[0], 0.5, 0.12);
    EXPECT_NEAR(effects[1] / effects[0], 0.5, 0.06);
}

// A score of one square-wave lead note held, looped: a piece whose sound is one steady, known pitch.
std::shared_ptr<AudioClip> held_note(int note) {
    const uint32_t ticks = 480 * 2 * 8;  // eight seconds at 120 a minute
    std::vector<uint8_t> track = {0x00, 0xC0, 80, 0x00, 0xB0, 7, 50, 0x00, 0x90, uint8_t(note), 80};
    for (int shift = 21; shift > 0; shift -= 7) track.push_back(uint8_t(0x80 | ((ticks >> shift) & 0x7F)));
    track.push_back(uint8_t(ticks & 0x7F));
    for (uint8_t b : {0x80, note, 0, 0x00, 0xFF, 0x2F, 0x00}) track.push_back(uint8_t(b));
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 480 >> 8, 480 & 0xFF, 'M', 'T', 'r', 'k',
                                 0, 0, uint8_t(track.size() >> 8), uint8_t(track.size() & 0xFF)};
    file.insert(file.end(), track.begin(), track.end());
    std::string error;
    auto clip = AudioClip::midi_from_bytes(file, "note_" + std::to_string(note) + ".mid", error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Scenes cross-fade their music: the new piece comes up while the old one goes down,
// both heard at once half-way, and the old one gone once the fade is through.
TEST_F(MixRender, ANewPieceRisesWhileTheOldOneFallsThenTheOldIsGone) {
    load("objects:\n  - { name: Music, components: [{ type: AudioSource, loop: true, group: music }] }\n");
    constexpr double kOld = 440.0, kNew = 622.25;  // A4, D#5: neither a partial of the other
    auto* src = find("Music")->get_component<AudioSource>();
    src->clip = held_note(69);
    src->play();
    uint64_t full = 0, switched = 0, gone = 0;
    Heard h = record(40, [&](double, Sound& sound) {
        const Sound::Music m = sound.music();
        if (!switched) {
            if (!full && m.playing && m.pieces.front().gain >= 1) full = m.frames;
            if (full && m.frames > full + kRate) {  // a second of the old piece alone
                src->clip = held_note(75);
                src->play();
                switched = m.frames;
            }
            return true;
        }
        if (!gone && m.pieces.size() == 1 && m.pieces.front().serial == m.serial) gone = m.frames;
        return !gone || m.frames < gone + kRate;
    });
    ASSERT_NE(switched, 0u) << "the first piece never came up";
    ASSERT_NE(gone, 0u) << "the old piece never went";
    const double s = double(switched) / kRate, g = double(gone) / kRate;
    const double old_alone = h.band(s - 0.9, s - 0.1, kOld), new_before = h.band(s - 0.9, s - 0.1, kNew);
    const double old_half = h.band(s + 0.7, s + 1.3, kOld), new_half = h.band(s + 0.7, s + 1.3, kNew);
    const double old_after = h.band(g + 0.1, g + 0.9, kOld), new_alone = h.band(g + 0.1, g + 0.9, kNew);
    SCOPED_TRACE("old " + std::to_string(old_alone) + " " + std::to_string(old_half) + " " + std::to_string(old_after) +
                 "; new " + std::to_string(new_before) + " " + std::to_string(new_half) + " " + std::to_string(new_alone));
    EXPECT_LT(new_before, 0.05 * old_alone) << "the new piece is not heard before it is asked for";
    EXPECT_GT(old_half, 0.35 * old_alone) << "half-way, the old piece still sounds";
    EXPECT_GT(new_half, 0.35 * new_alone) << "half-way, the new piece already sounds";
    EXPECT_LT(old_after, 0.05 * old_alone) << "after the fade the old piece is gone";
    EXPECT_NEAR(g - s, MusicSynth::kCrossFadeSeconds, 0.3);
    EXPECT_EQ(h.clipped(), 0u);
}

TEST_F(MixRender, ANearSoundIsLouderThanFarAndHeardOnItsSide) {
    // The walker faces +Z: +X is to its right.
    load(R"(
objects:
  - name: Walker
    components: [{ type: ThirdPersonInput }, { type: CharacterMovement }]
  - name: Tap
    transform: { position: [2, 1.5, 0] }
    components: [{ type: AudioSource, clip: audio/car_engine.wav, loop: true, playOnAwake: true, spatial: true }]
)");
    Heard h = record(3.2, [&](double t, Sound&) {
        if (t > 1.6) find("Tap")->transform().set_position({16, 1.5f, 0});
        return true;
    });
    const double near = h.rms(0.4, 1.5), far = h.rms(1.9, 3.1);
    EXPECT_GT(near, kAudible);
    EXPECT_GT(near, 4 * far) << near << " near, " << far << " far";
    EXPECT_GT(h.rms(0.4, 1.5, 1), 3 * h.rms(0.4, 1.5, 0)) << "right over left";
}

TEST_F(MixRender, ALoopsPitchMovesItsPartials) {
    // The idle's partials stand on 40 Hz; at double pitch on 80 Hz, and 120 Hz goes.
    load(R"(
objects:
  - name: Engine
    components: [{ type: AudioSource, clip: audio/car_engine.wav, loop: true, playOnAwake: true }]
)");
    auto* engine = find("Engine")->get_component<AudioSource>();
    Heard h = record(2.4, [&](double t, Sound&) {
        engine->pitch = t < 1.2 ? 1.0f : 2.0f;
        return true;
    });
    const double low120 = h.tone(0.3, 1.1, 120), high120 = h.tone(1.5, 2.3, 120);
    const double low160 = h.tone(0.3, 1.1, 160), high160 = h.tone(1.5, 2.3, 160);
    EXPECT_GT(low120, 5 * high120);
    EXPECT_GT(high160, kAudible / 10);
    EXPECT_GT(low160, kAudible / 10);
}

}  // namespace
}  // namespace fd::frontend
