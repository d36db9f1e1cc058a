// WAV and MIDI checks, the shipped clips, and what an audio source reports as it is driven.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "engine/services/services.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes v least significant byte first over four bytes that already exist, the byte order RIFF
// files use: 99999 (0x1869F) is stored as 9F 86 01 00. Nothing is inserted and no bounds are
// checked, so b must already reach at + 4.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Adds an eight-byte chunk header, four tag characters and a little-endian size, at the end of b.
// The caller adds the body itself, so a size that disagrees with the body is possible.
void append(Bytes& b, const char* tag, uint32_t size) {
    b.insert(b.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (8 * i)));
}

// A well-formed file: RIFF header at 0, fmt chunk at 12 (body at 20), then an optional
// odd-sized extra chunk (padded), then data.
Bytes wav(int channels, int rate, int bits, uint32_t frames, uint32_t extra = 0) {
    Bytes b;
    // The RIFF size is 0 as a placeholder, because the total length is known only after the last
    // chunk is in; the final put32 fills it.
    append(b, "RIFF", 0);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    append(b, "fmt ", 16);
    // An index rather than a pointer, since the resize may move the buffer. It is 20 here: 12
    // bytes of RIFF header and 8 of chunk header.
    size_t f = b.size();
    b.resize(f + 16);
    int block = channels * bits / 8;
    put16(b, f, 1);
    put16(b, f + 2, uint16_t(channels));
    put32(b, f + 4, uint32_t(rate));
    put32(b, f + 8, uint32_t(rate * block));
    put16(b, f + 12, uint16_t(block));
    put16(b, f + 14, uint16_t(bits));
    if (extra) {
        append(b, "LIST", extra);
        // RIFF chunks start at even offsets, so an odd body gets one pad byte that its size field
        // does not count: extra = 7 declares 7 and adds 8.
        b.resize(b.size() + extra + (extra & 1), 'x');
    }
    append(b, "data", frames * block);
    b.resize(b.size() + frames * block, 0x80);
    // The RIFF size leaves out the tag and the size field themselves, hence the 8.
    put32(b, 4, uint32_t(b.size() - 8));
    return b;
}

// Scans byte by byte from offset 12, past the RIFF header, so it would also match tag letters
// inside a chunk's body. 0 means not found, which cannot be a real hit; callers index with the
// result unchecked, so ask only for a tag that wav() wrote.
size_t find_tag(const Bytes& b, const char* tag) {
    for (size_t i = 12; i + 4 <= b.size(); ++i)
        if (std::memcmp(&b[i], tag, 4) == 0) return i;
    return 0;
}

TEST(WavTest, ReadsFormatAndLengthPastOddSizedChunks) {
    WavFormat f;
    std::string error;
    ASSERT_TRUE(parse_wav(wav(1, 8000, 8, 4000, 7), f, error)) << error;
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bits_per_sample, 8);
    EXPECT_EQ(f.frames, 4000u);
    EXPECT_FLOAT_EQ(f.length(), 0.5f);
    EXPECT_EQ(f.data_offset, 12u + 24u + 8u + 8u + 8u);  // header, fmt, LIST with its pad byte, data header

    ASSERT_TRUE(parse_wav(wav(2, 44100, 16, 22050), f, error)) << error;
    EXPECT_EQ(f.frames, 22050u);
    // Two channels of 16 bits make a 4-byte frame, so 22050 frames are 88200 bytes and half a
    // second at 44100 Hz.
    EXPECT_EQ(f.data_size, 22050u * 4);
    EXPECT_FLOAT_EQ(f.length(), 0.5f);
}

TEST(WavTest, BadHeadersAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* error;
    };
    const size_t fmt = 20;  // body of the fmt chunk
    // Each entry damages a good mono 16-bit file in one way and leaves the other fields as they
    // were, so the expected text shows which check refused it. The offsets rely on wav() putting
    // the fmt chunk at 12 and its body at 20.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "too short"},
        {"eleven bytes", [](Bytes& b) { b.resize(11); }, "too short"},
        {"not RIFF", [](Bytes& b) { b[3] = 'X'; }, "starts with \"RIFX\""},
        {"not WAVE", [](Bytes& b) { b[8] = 'A'; }, "not \"WAVE\""},
        {"file cut short", [](Bytes& b) { b.resize(b.size() - 10); }, "cut short"},
        {"data past the end", [](Bytes& b) { put32(b, find_tag(b, "data") + 4, 99999); }, "runs past the end"},
        {"short fmt chunk", [&](Bytes& b) { put32(b, 16, 14); }, "at least 16"},
        {"compressed", [&](Bytes& b) { put16(b, fmt, 3); }, "not uncompressed PCM"},
        {"no channels", [&](Bytes& b) { put16(b, fmt + 2, 0); }, "0 channels"},
        {"rate 0", [&](Bytes& b) { put32(b, fmt + 4, 0); }, "sample rate 0 Hz"},
        {"12-bit samples", [&](Bytes& b) { put16(b, fmt + 14, 12); }, "12 bits per sample"},
        {"wrong block align", [&](Bytes& b) { put16(b, fmt + 12, 3); }, "inconsistent fmt chunk"},
        {"wrong byte rate", [&](Bytes& b) { put32(b, fmt + 8, 1234); }, "inconsistent fmt chunk"},
        {"no fmt chunk", [](Bytes& b) { std::memcpy(&b[12], "junk", 4); }, "no fmt chunk"},
        {"no data chunk", [](Bytes& b) { std::memcpy(&b[find_tag(b, "data")], "junk", 4); }, "no data chunk"},
        {"half a frame",
         [](Bytes& b) {
             // Declares 8001 bytes where 8002 exist. The chunk still fits in the file, so the
             // bounds check passes and the odd count against 2-byte frames is what fails.
             size_t d = find_tag(b, "data");
             put32(b, d + 4, 4001 * 2 - 1);
         },
         "not a whole number of 2-byte frames"},
    };
    for (const Case& c : cases) {
        // Built afresh for every case, so one case's damage does not carry into the next.
        Bytes b = wav(1, 8000, 16, 4001);
        c.spoil(b);
        WavFormat f;
        // 42 differs from the file's 4001 frames, so a parser that wrote its result before
        // refusing would be caught.
        f.frames = 42;
        std::string error;
        EXPECT_FALSE(parse_wav(b, f, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(f.frames, 42u) << c.what << ": a refused file leaves the result alone";
    }
    std::string error;
    EXPECT_EQ(AudioClip::from_bytes(Bytes{}, "audio/broken.wav", error), nullptr);
    // rfind with position 0 tests for a prefix: the message must begin with the clip's name.
    EXPECT_EQ(error.rfind("audio/broken.wav: too short", 0), 0u) << error;
}

// Every shipped clip is full-rate PCM and every score a piece of a minute or two.
TEST(WavTest, ShippedAudioIsFullRateAndTheScoresLastAMinuteOrTwo) {
    int wavs = 0, scores = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FD_DEFAULT_ASSET_DIR) + "/audio")) {
        const std::string name = "audio/" + entry.path().filename().string();
        std::string error;
        auto clip = Assets::load<AudioClip>(name, error);
        // Whatever lies directly in the audio folder must load as a clip; one that does not ends
        // the test here.
        ASSERT_TRUE(clip) << error;
        if (clip->is_midi()) {
            ++scores;
            EXPECT_GE(clip->length(), 60.0f) << name;
            EXPECT_LE(clip->length(), 120.0f) << name;
            continue;
        }
        ++wavs;
        EXPECT_GE(clip->format.sample_rate, 44100) << name;
        EXPECT_GE(clip->format.bits_per_sample, 16) << name;
        EXPECT_LE(clip->length(), 12.0f) << name;
        EXPECT_EQ(clip->samples.size(), clip->format.data_size) << name;
    }
    // Without this count, a folder with no WAV files would pass, as the loop's checks would not
    // run.
    EXPECT_GT(wavs, 0);
    EXPECT_EQ(scores, 5) << "the menu theme and the four parts of the day";
}

// ---- MIDI -----------------------------------------------------------------------------------

Bytes be(uint32_t v, int n) {
    // Most significant byte first, as MIDI files need and the reverse of put16 and put32: be(480,
    // 2) gives 01 E0.
    Bytes b;
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}
// Wraps raw event bytes in a header chunk and one MTrk chunk per track. Track lengths are taken
// from the bytes given, so a faulty track still sits in a well-formed chunk, and its events are
// what the parser objects to.
Bytes midi_file(const std::vector<Bytes>& tracks, uint16_t division = 480, uint16_t format = 1) {
    Bytes b = {'M', 'T', 'h', 'd'};
    for (const Bytes& part : {be(6, 4), be(format, 2), be(uint32_t(tracks.size()), 2), be(division, 2)})
        b.insert(b.end(), part.begin(), part.end());
    for (const Bytes& t : tracks) {
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        Bytes size = be(uint32_t(t.size()), 4);
        b.insert(b.end(), size.begin(), size.end());
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}
// Tempo 100 a minute (600000 us), then a note held 8 quarters (delta 3840 = 0x9E 0x00), then the end.
const Bytes kTempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x00, 0xFF, 0x2F, 0x00};
// The second event has no status byte and reuses 0x90; a note-on with velocity 0 releases the
// note. The delta 0x9E 0x00 decodes as 0x1E * 128 = 3840 ticks.
const Bytes kNoteTrack = {0x00, 0x90, 60, 100, 0x9E, 0x00, 60, 0, 0x00, 0xFF, 0x2F, 0x00};  // running status

// 3840 ticks at 480 per quarter are 8 quarters: 4.8 s at 0.6 s each, 4 s at the default 0.5 s. The
// tempo track itself ends at tick 0, so its tempo must apply to the other track and the longer
// track must set the length.
TEST(MidiTest, LengthFollowsTheTempoAndTheLongestTrack) {
    MidiInfo m;
    std::string error;
    ASSERT_TRUE(parse_midi(midi_file({kTempoTrack, kNoteTrack}), m, error)) << error;
    EXPECT_EQ(m.tracks, 2);
    EXPECT_NEAR(m.seconds, 8 * 0.6, 1e-6);
    // Without a tempo event, 120 a minute.
    ASSERT_TRUE(parse_midi(midi_file({kNoteTrack}, 480, 0), m, error)) << error;
    EXPECT_NEAR(m.seconds, 4.0, 1e-6);
}

TEST(MidiTest, BrokenFilesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        Bytes file;
        const char* error;
    };
    Bytes no_end = kNoteTrack;
    // Drops the closing delta and end-of-track event, four bytes, before midi_file() measures the
    // track, so the chunk length stays correct.
    no_end.resize(no_end.size() - 4);
    Bytes cut = midi_file({kTempoTrack, kNoteTrack});
    // Trimmed after the file is built, so the last track still declares 12 bytes while 7 remain.
    cut.resize(cut.size() - 5);
    Bytes wild = {0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00};  // data before any status
    Bytes high = {0x00, 0x90, 200, 100, 0x00, 0xFF, 0x2F, 0x00};
    // The division 0xE728 has its top bit set, which in a MIDI header means timing by frames
    // instead of ticks per quarter.
    const Case cases[] = {
        {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a MIDI file"},
        {"no tracks", midi_file({}), "declares no tracks"},
        {"frames timing", midi_file({kNoteTrack}, 0xE728), "ticks per quarter"},
        {"no end of track", midi_file({no_end}), "end-of-track"},
        {"cut short", cut, "runs past the end"},
        {"no running status", midi_file({wild}), "without a status byte"},
        {"data over 127", midi_file({high}), "over 127"},
        {"silent", midi_file({Bytes{0x00, 0xFF, 0x2F, 0x00}}), "plays for no time"},
    };
    for (const Case& c : cases) {
        MidiInfo m;
        m.tracks = 42;
        std::string error;
        EXPECT_FALSE(parse_midi(c.file, m, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(m.tracks, 42) << c.what << ": a refused file leaves the result alone";
    }
    std::string error;
    EXPECT_EQ(AudioClip::midi_from_bytes(Bytes{}, "audio/broken.mid", error), nullptr);
    EXPECT_EQ(error.rfind("audio/broken.mid: not a MIDI file", 0), 0u) << error;
}

// ---- the source -----------------------------------------------------------------------------

class AudioSourceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The listener's volume is static and outlives a test, so it is set back before each one.
        AudioListener::volume = 1;
        load(R"(
objects:
  - name: Speaker
    components:
      - { type: AudioSource, clip: audio/win.wav, playOnAwake: true, volume: 0.5 }
)");
        src = find("Speaker")->get_component<AudioSource>();
        // Clips of known lengths: a second for the source, a fifth of one for the click.
        std::string error;
        AssetPtr<AudioClip> second = AudioClip::from_bytes(wav(1, 44100, 16, 44100), "second.wav", error);
        click = AudioClip::from_bytes(wav(1, 44100, 16, 8820), "click.wav", error);
        ASSERT_TRUE(src && second && click) << error;
        // The scene's clip is already playing from the load. Swapping the clip and calling play()
        // replaces that voice, so tests begin with one voice at time 0 of a clip exactly 1 s long.
        src->clip = second;
        src->play();
    }
    // Borrowed from the Speaker object in the world; the fixture does not free it.
    AudioSource* src = nullptr;
    AssetPtr<AudioClip> click;
};

TEST_F(AudioSourceTest, StateFollowsPlayPauseUnpauseStopAndTheClipsEnd) {
    // Restart makes the same call as Play; the separate name marks the row where the source was
    // paused.
    enum Act { None, Play, Pause, Unpause, Stop, OneShot, Restart };
    struct Step {
        Act act;
        double then;  // seconds of frames after the act
        bool playing, paused;
        float time;   // into the clip (1 s long)
        size_t voices;
    };
    // playOnAwake started it at load.
    const Step steps[] = {
        {None, 0.25, true, false, 0.25f, 1},
        {OneShot, 0.1, true, false, 0.35f, 2},
        {Pause, 0.5, false, true, 0.35f, 2},    // held: neither voice moves
        {Pause, 0.0, false, true, 0.35f, 2},    // a second pause changes nothing
        {Unpause, 0.15, true, false, 0.5f, 1},  // the 0.2 s click ran out
        {Unpause, 0.0, true, false, 0.5f, 1},
        {None, 0.6, false, false, 0.0f, 0},     // the clip ended by itself
        {Unpause, 0.0, false, false, 0.0f, 0},  // nothing to carry on
        {Play, 0.5, true, false, 0.5f, 1},
        {Pause, 0.0, false, true, 0.5f, 1},
        {Restart, 0.2, true, false, 0.2f, 1},   // play() on a paused source starts again
        {Stop, 0.2, false, false, 0.0f, 0},
    };
    const float dt = 1.0f / 60;
    int row = 0;
    // The rows run on one source without a reset, so each starts where the last ended and their
    // order matters. The click plays 0.1 s, is held through the pauses, then needs another 0.1 s;
    // the 0.15 s after Unpause outlasts it, and voices fall from 2 to 1 while the main clip goes
    // from 0.35 to 0.5.
    for (const Step& s : steps) {
        switch (s.act) {
            case None: break;
            case Play:
            case Restart: src->play(); break;
            case Pause: src->pause(); break;
            case Unpause: src->unpause(); break;
            case Stop: src->stop(); break;
            case OneShot: src->play_one_shot(click); break;
        }
        seconds(s.then);
        SCOPED_TRACE("row " + std::to_string(row++));
        EXPECT_EQ(src->is_playing(), s.playing);
        EXPECT_EQ(src->is_paused(), s.paused);
        // Time moves in whole frames, so a frame and a half, 0.025 s, is allowed for rounding.
        EXPECT_NEAR(src->time(), s.time, dt * 1.5f);
        EXPECT_EQ(src->voices().size(), s.voices);
    }
}

TEST_F(AudioSourceTest, LoopsWrapAndSoundIgnoresTheTimeScale) {
    src->loop = true;
    Time::set_time_scale(0);  // a paused game still sounds; it mutes through the listener
    seconds(2.5);
    EXPECT_TRUE(src->is_playing());
    // 2.5 s through a 1 s clip wraps twice and leaves 0.5 s.
    EXPECT_NEAR(src->time(), 0.5f, 0.03f);
    AudioListener::volume = 0;
    EXPECT_TRUE(src->is_playing());
    // The effective volume is the source's 0.5 times the listener's. Muting brings it to 0 without
    // stopping the voice, so the clip keeps its place.
    EXPECT_EQ(src->effective_volume(), 0.0f);
    AudioListener::volume = 1;
    EXPECT_FLOAT_EQ(src->effective_volume(), 0.5f);
    src->volume = 3;  // scene values outside 0..1 are clamped where used
    EXPECT_FLOAT_EQ(src->effective_volume(), 1.0f);
}

TEST_F(AudioSourceTest, AHeldGameHoldsItsSoundWhereItWas) {
    seconds(0.25);
    world().set_held(true);  // what a full-screen ad does
    seconds(0.5);
    EXPECT_NEAR(src->time(), 0.25f, 0.03f);
    world().set_held(false);
    seconds(0.5);
    // The held half second does not count: 0.25 + 0.5 = 0.75. A time scale of 0, by contrast, lets
    // the sound run on.
    EXPECT_NEAR(src->time(), 0.75f, 0.03f);
    EXPECT_TRUE(src->is_playing());
}

TEST_F(AudioSourceTest, RestartsAreNewVoicesAndDisablingSilences) {
    // The serial is copied before play() replaces the voice; it is what tells a restarted voice
    // from the old one, as the voice count stays at 1.
    uint64_t first = src->voices().at(0).serial;
    src->play();
    ASSERT_EQ(src->voices().size(), 1u);
    EXPECT_NE(src->voices()[0].serial, first);
    EXPECT_FALSE(src->voices()[0].one_shot);

    src->play_one_shot(click, 0.3f);
    // A null one-shot adds no voice, so the count below is 2 and not 3.
    src->play_one_shot(nullptr);
    ASSERT_EQ(src->voices().size(), 2u);
    EXPECT_TRUE(src->voices()[1].one_shot);
    EXPECT_FLOAT_EQ(src->voices()[1].volume_scale, 0.3f);

    find("Speaker")->set_active(false);
    EXPECT_TRUE(src->voices().empty());
    find("Speaker")->set_active(true);  // playOnAwake: it plays again when enabled
    EXPECT_TRUE(src->is_playing());

    src->clip = nullptr;
    // With no clip, play() still ends the voice that was sounding and starts none.
    src->play();
    EXPECT_FALSE(src->is_playing());
    EXPECT_TRUE(src->voices().empty());
}

}  // namespace
}  // namespace fd::test
