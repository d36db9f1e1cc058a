// Audio model: WAV clips and audio sources that keep what plays, for a sound front-end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"

namespace fd {

// What the header of a PCM WAV file says.
struct WavFormat {
    int channels = 0;
    int sample_rate = 0;
    int bits_per_sample = 0;
    uint32_t frames = 0;
    size_t data_offset = 0;  // first sample byte in the file
    size_t data_size = 0;
    float length() const { return sample_rate > 0 ? float(double(frames) / sample_rate) : 0.0f; }
};

// Reads and checks a RIFF/WAVE PCM header. On failure returns false and says why in
// `error` (without a file name: the caller adds it).
bool parse_wav(std::span<const uint8_t> bytes, WavFormat& out, std::string& error);

// What a Standard MIDI File holds, as far as playing it needs.
struct MidiInfo {
    int format = 0, tracks = 0, division = 0;
    double seconds = 0;  // to the end of its longest track
};

// Reads and checks a Standard MIDI File: header, every track's events to its end (running
// status, meta and system-exclusive events), tempo changes. Like parse_wav on failure.
bool parse_midi(std::span<const uint8_t> bytes, MidiInfo& out, std::string& error);

// assets/audio/*.wav: uncompressed PCM, kept whole in memory; assets/audio/*.mid: a score
// for the sound front-end's synthesizer, kept as the file's bytes.
class AudioClip : public Asset {
public:
    enum class Kind { Pcm, Midi };
    Kind kind = Kind::Pcm;
    WavFormat format;              // Pcm
    MidiInfo midi;                 // Midi
    std::vector<uint8_t> samples;  // Pcm: interleaved little-endian PCM as in the file; Midi: the file
    float length() const { return kind == Kind::Midi ? float(midi.seconds) : format.length(); }
    bool is_midi() const { return kind == Kind::Midi; }

    static std::shared_ptr<AudioClip> load(const std::string& file, std::string& error);
    // The same from bytes already in memory; `name` only labels errors.
    static std::shared_ptr<AudioClip> from_bytes(std::span<const uint8_t> bytes, const std::string& name,
                                                 std::string& error);
    static std::shared_ptr<AudioClip> midi_from_bytes(std::span<const uint8_t> bytes, const std::string& name,
                                                      std::string& error);
};

// One sound of a source: its own clip, or a one-shot mixed over it. Positions run in
// real time (sound does not slow down with the game's time scale).
struct Voice {
    AssetPtr<AudioClip> clip;
    float volume_scale = 1;
    bool one_shot = false;
    uint64_t serial = 0;  // new for every start, so a front-end can tell a restart
    double anchor = 0;    // real time at which the voice stood at `offset`
    float offset = 0;     // seconds into the clip at `anchor`
};

// Plays clips. Nothing is heard yet: the model records what plays, since when and
// where, so a front-end can mix it. Finished voices drop out when next asked about.
class AudioSource : public Component {
public:
    AssetPtr<AudioClip> clip;  // takes effect at the next play()
    // Which of the player's volumes applies: music, or the effects (everything else).
    enum class Group { Effects = 0, Music = 1 };
    float volume = 1;          // 0..1; values outside are clamped where used
    Group group = Group::Effects;
    bool loop = false;
    bool play_on_awake = false;  // plays whenever the source is enabled
    // Rate of a looping clip's playback (engines, tunes that rise with speed); 0.25..4.
    float pitch = 1;
    // Placed in the world: quieter with distance from the listener (full up to
    // min_distance, silent from max_distance) and panned to its side.
    bool spatial = false;
    float min_distance = 1.5f, max_distance = 30;

    // The clip from its start, replacing the clip's voice; also lifts a pause.
    void play();
    // `c` once over whatever plays; does not touch the clip's voice.
    void play_one_shot(AssetPtr<AudioClip> c, float volume_scale = 1);
    // Holds every voice where it is, one-shots too.
    void pause();
    // Carries on from where pause() held; nothing when not paused.
    void unpause();
    // Silences every voice.
    void stop();

    bool is_playing() const;  // the clip's voice sounds: started, not paused, not finished
    bool is_paused() const { return paused_; }
    float time() const;        // seconds into the clip's voice (held while paused); 0 without one
    float effective_volume() const;  // volume × the listener's and the group's volume, each clamped to 0..1

    // Voices still sounding (the clip's first, then one-shots in start order), and
    // where each stands now.
    const std::vector<Voice>& voices() const;
    float position(const Voice& v) const;

    void on_enable() override;
    void on_disable() override;
    static void bind(Bind<AudioSource>& b);

private:
    bool finished(const Voice& v) const;
    void prune() const;
    Voice start_voice(AssetPtr<AudioClip> c, float scale, bool one_shot) const;
    void one_shot_op(AssetPtr<AudioClip> c) { play_one_shot(std::move(c)); }

    mutable std::vector<Voice> voices_;
    mutable bool has_main_ = false;  // voices_[0] is the clip's voice
    bool paused_ = false;
};

}  // namespace fd
