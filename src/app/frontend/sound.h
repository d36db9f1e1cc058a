// Plays the audio model's voices through SDL2_mixer: one mixer channel per voice.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"

struct Mix_Chunk;

namespace fd {
class AudioClip;
class AudioSource;
struct Voice;
}  // namespace fd

namespace fd::frontend {

class Sound {
public:
    Sound();
    ~Sound();
    // Opens the audio device. Without one the game plays in silence: false, and one
    // log line says so.
    bool open();
    void close();
    bool is_open() const { return open_; }

    // Matches the mixer to what the sources play now: starts new voices (a restart is
    // a new voice), stops those gone, follows pause and volume. Sources not listed are
    // silenced.
    void update(const std::vector<AudioSource*>& sources);
    // Holds every channel (the window is minimised) or lets them go on.
    void hold(bool on);

    // What the mixer does now, voice by voice (tests).
    struct Channel {
        uint64_t serial = 0;
        bool playing = false, paused = false;
        int volume = 0;  // 0..128
    };
    std::vector<Channel> channels() const;

private:
    struct Clip;
    struct Playing;
    Clip* converted(const AudioClip& clip);
    void start(const AudioSource& src, const Voice& v, bool loop);

    bool open_ = false, held_ = false;
    int rate_ = 0, channels_ = 0;
    uint16_t format_ = 0;
    std::unordered_map<const AudioClip*, std::unique_ptr<Clip>> clips_;
    std::vector<std::unique_ptr<Playing>> playing_;
};

}  // namespace fd::frontend
