// Plays the audio model's voices through SDL2_mixer: one mixer channel per clip voice,
// the music hook (our General MIDI synthesizer, music_synth.h) for scores.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL_mixer.h>

#include "app/frontend/music_synth.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace fd {
class AudioClip;
class AudioSource;
struct Voice;
}  // namespace fd

namespace fd::frontend {

// Where Debian puts the General MIDI soundfonts, best first.
std::vector<std::string> default_soundfonts();

class Sound {
public:
    // `soundfonts`: the files tried, in order, for the music's instruments.
    explicit Sound(std::vector<std::string> soundfonts = default_soundfonts());
    ~Sound();
    // Opens the audio device. Without one the game plays in silence: false, and one
    // log line says so. Without a soundfont or a MIDI synthesizer the effects still
    // play and one line says the music is silent.
    bool open();
    void close();
    bool is_open() const { return open_; }
    bool plays_music() const { return midi_ok_; }

    // The ear: a placed source is heard by its distance from `position` and panned by
    // which side of `right` it stands on.
    void set_listener(Vec3 position, Vec3 right);

    // Matches the mixer to what the sources play now: starts new voices (a restart is
    // a new voice), stops those gone, follows pause, volume, place and pitch. Sources
    // not listed are silenced. The loudest score any source plays is the music; a new
    // one rises while the old one falls (MusicSynth::kCrossFadeSeconds).
    void update(const std::vector<AudioSource*>& sources);
    // Holds every channel and the music (the window is minimised) or lets them go on.
    void hold(bool on);

    // What the mixer does now, voice by voice, and the music (tests).
    struct Channel {
        uint64_t serial = 0;
        bool playing = false, paused = false;
        int volume = 0;  // 0..128, the place's loudness included
        uint8_t left = 255, right = 255;  // the pan
    };
    std::vector<Channel> channels() const;
    struct Music {
        uint64_t serial = 0;  // the piece followed; 0: none
        bool playing = false, paused = false;
        bool fading_out = false;  // an older piece still sounds on its way out
        int volume = 0;           // 0..128
        std::vector<MusicSynth::Piece> pieces;  // what sounds, the followed piece first
        uint64_t frames = 0;      // mixed since the device opened
    };
    Music music() const;

private:
    struct Clip;
    struct Playing;
    Clip* converted(const AudioClip& clip);
    void start(const AudioSource& src, const Voice& v, bool loop);
    void place(Playing& p, const AudioSource& src, float& gain);
    void update_music(const std::vector<AudioSource*>& sources);
    static void resample(int channel, void* stream, int len, void* self);

    std::vector<std::string> soundfonts_;
    bool open_ = false, held_ = false, midi_ok_ = false;
    int rate_ = 0, channels_ = 0;
    uint16_t format_ = 0;
    Vec3 ear_{}, ear_right_{1, 0, 0};
    std::unordered_map<const AudioClip*, std::unique_ptr<Clip>> clips_;
    std::vector<std::unique_ptr<Playing>> playing_;

    MusicSynth music_;
    uint64_t music_serial_ = 0;  // the piece followed
};

}  // namespace fd::frontend
