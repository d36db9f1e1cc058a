// The music: one General MIDI synthesizer fed through the mixer's music hook, two players
// on it (channels 0-15 and 16-31), so an incoming piece rises while the outgoing one falls.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <fluidsynth.h>

namespace fd {
class AudioClip;
}

namespace fd::frontend {

class MusicSynth {
public:
    // Both pieces' gains move over this, the old one's down as the new one's comes up.
    static constexpr double kCrossFadeSeconds = 2.0;
    // A piece coming in over silence (the first, or after a quiet scene) rises quicker.
    static constexpr double kRiseSeconds = 1.0;

    MusicSynth();
    ~MusicSynth();
    MusicSynth(const MusicSynth&) = delete;
    MusicSynth& operator=(const MusicSynth&) = delete;

    // Hooks into the opened mixer (16-bit stereo): `soundfont` is read off the game's
    // thread when the first piece is asked for. False when the device format will not do.
    bool open(const std::string& soundfont, int rate);
    void close();

    // The piece the music is now (nullptr: none): a new serial fades the one sounding out
    // while this one comes in; the same serial goes on. Call every frame.
    void play(uint64_t serial, std::shared_ptr<const AudioClip> clip, bool loop);
    // Loudness 0..1 of the music, and whether it is held (paused, minimised, under an ad).
    void set_volume(float v) { volume_.store(v, std::memory_order_relaxed); }
    void set_held(bool h) { held_.store(h, std::memory_order_relaxed); }

    // False once the synthesizer or the soundfont failed (said once in the log).
    bool usable() const { return !failed_; }
    bool ready() const { return synth_ != nullptr; }

    struct Piece {
        uint64_t serial = 0;
        float gain = 0;  // 0..1, where its fade stands
        bool fading_out = false;
    };
    // The pieces sounding now, the wanted one first, and the frames mixed since open.
    std::vector<Piece> pieces() const;
    uint64_t frames_mixed() const { return frames_.load(std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    bool held() const { return held_.load(std::memory_order_relaxed); }

private:
    struct Bank;
    struct Font;
    static void mix(void* self, Uint8* stream, int len);
    static int on_event(void* bank, fluid_midi_event_t* event);
    void render(int16_t* out, int frames);
    void publish_font();
    // `over`: another piece is falling meanwhile.
    void start(Bank& b, uint64_t serial, std::shared_ptr<const AudioClip> clip, bool loop, bool over);
    void silence(Bank& b);
    void fail(const std::string& why);

    bool open_ = false, failed_ = false;
    int rate_ = 0;
    std::string soundfont_;
    std::unique_ptr<Font> font_;  // being read
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;  // once the soundfont is in
    SDL_mutex* lock_ = nullptr;   // the synthesizer, between the game's thread and the mixer's
    std::array<std::unique_ptr<Bank>, 2> banks_;
    int wanted_ = -1;  // the bank of the wanted piece
    uint64_t wanted_serial_ = 0;
    std::shared_ptr<const AudioClip> wanted_clip_;
    bool wanted_loop_ = false;
    std::atomic<float> volume_{0};
    std::atomic<bool> held_{false};
    std::atomic<uint64_t> frames_{0};
    float applied_volume_ = 0;  // mixer's thread
    std::vector<float> left_, right_;
};

}  // namespace fd::frontend
