// WAV reading and the audio source model.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input_file.h"
#include "engine/services/services.h"

namespace fd {

// Reads sound files into clips and keeps track of what each audio source is playing. Loading
// checks the whole WAV structure before a clip is made, and files ending in .mid go to the MIDI
// parser instead. A source holds a list of voices whose positions are worked out from the audio
// clock when asked for, so nothing advances them frame by frame. Finished voices are dropped by
// prune, which the queries and most operations call first. The main clip, when there is one, sits
// at the front of the list, and has_main_ must agree with that.
FD_REGISTER_ASSET(AudioClip, "audio clip");

namespace {

// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
// overflow an int. Bytes 0x10 0x27 0 0 give 10000.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Bytes outside printable ASCII become question marks, so a damaged tag still gives a readable
// message.
std::string tag_text(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
    return "\"" + s + "\"";
}

bool tag_is(const uint8_t* p, const char* t) { return std::equal(p, p + 4, t); }

}  // namespace

// Walks the chunks in whatever order they come and skips the kinds it does not need. The result is
// copied to `out` only after every check has passed; on failure `out` is untouched and `error`
// says why.
bool parse_wav(std::span<const uint8_t> bytes, WavFormat& out, std::string& error) {
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12) {
        error = "too short for a WAV file (" + std::to_string(n) + " bytes; the RIFF header alone is 12)";
        return false;
    }
    if (!tag_is(b, "RIFF")) {
        error = "not a WAV file: it starts with " + tag_text(b) + ", not \"RIFF\"";
        return false;
    }
    if (!tag_is(b + 8, "WAVE")) {
        error = "a RIFF file of type " + tag_text(b + 8) + ", not \"WAVE\"";
        return false;
    }
    // The RIFF size leaves out the first 8 bytes: a declared 1036 means a file of 1044. The sum is
    // 64 bits wide so that a huge declared size cannot wrap round and pass the check. Bytes after
    // this end are ignored.
    uint64_t riff_end = uint64_t(le32(b + 4)) + 8;
    if (riff_end > n) {
        error = "cut short: the header says " + std::to_string(riff_end) + " bytes, the file has " +
                std::to_string(n);
        return false;
    }
    bool have_fmt = false, have_data = false;
    WavFormat f;
    int block = 0;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so they are ignored.
    while (at + 8 <= riff_end) {
        const uint8_t* c = b + at;
        uint64_t size = le32(c + 4);
        if (at + 8 + size > riff_end) {
            error = "chunk " + tag_text(c) + " at byte " + std::to_string(at) + " runs past the end (" +
                    std::to_string(size) + " bytes declared)";
            return false;
        }
        const uint8_t* body = c + 8;
        if (tag_is(c, "fmt ")) {
            if (size < 16) {
                error = "the fmt chunk is " + std::to_string(size) + " bytes; at least 16 are needed";
                return false;
            }
            uint16_t format = le16(body);
            f.channels = le16(body + 2);
            f.sample_rate = int(le32(body + 4));
            uint32_t byte_rate = le32(body + 8);
            block = le16(body + 12);
            f.bits_per_sample = le16(body + 14);
            if (format != 1) {
                error = "format tag " + std::to_string(format) + " is not uncompressed PCM (1)";
                return false;
            }
            if (f.channels < 1 || f.channels > 8) {
                error = std::to_string(f.channels) + " channels; 1 to 8 are supported";
                return false;
            }
            // Tests the unsigned value from the file, because a very large rate could turn
            // negative in the int field.
            if (le32(body + 4) < 1000 || le32(body + 4) > 192000) {
                error = "sample rate " + std::to_string(le32(body + 4)) + " Hz is outside 1000..192000";
                return false;
            }
            if (f.bits_per_sample != 8 && f.bits_per_sample != 16 && f.bits_per_sample != 24 &&
                f.bits_per_sample != 32) {
                error = std::to_string(f.bits_per_sample) + " bits per sample; 8, 16, 24 or 32 are supported";
                return false;
            }
            // Two channels of 16 bits make 4-byte frames, and at 44100 Hz that is 176400 bytes per
            // second. Passing this also means block is at least 1, which the divisions by it
            // further down rely on.
            if (block != f.channels * f.bits_per_sample / 8 || byte_rate != uint32_t(f.sample_rate) * block) {
                error = "inconsistent fmt chunk: block align " + std::to_string(block) + " and byte rate " +
                        std::to_string(byte_rate) + " do not match " + std::to_string(f.channels) +
                        " channels of " + std::to_string(f.bits_per_sample) + " bits at " +
                        std::to_string(f.sample_rate) + " Hz";
                return false;
            }
            have_fmt = true;
        } else if (tag_is(c, "data") && !have_data) {
            f.data_offset = at + 8;
            f.data_size = size_t(size);
            have_data = true;
        }
        // A 5-byte chunk takes 14 bytes: 8 of header, 5 of body and 1 of padding.
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    if (!have_fmt) {
        error = "no fmt chunk: the sample format is unknown";
        return false;
    }
    if (!have_data) {
        error = "no data chunk: the file holds no samples";
        return false;
    }
    if (f.data_size == 0) {
        error = "the data chunk is empty";
        return false;
    }
    // A partial frame would leave the channels out of step at the end and make the frame count
    // inexact.
    if (f.data_size % block != 0) {
        error = "the data chunk is " + std::to_string(f.data_size) + " bytes, not a whole number of " +
                std::to_string(block) + "-byte frames";
        return false;
    }
    f.frames = uint32_t(f.data_size / block);
    out = f;
    return true;
}

std::shared_ptr<AudioClip> AudioClip::from_bytes(std::span<const uint8_t> bytes, const std::string& name,
                                                 std::string& error) {
    WavFormat f;
    std::string why;
    if (!parse_wav(bytes, f, why)) {
        error = name + ": " + why;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->format = f;
    // Copies only the data chunk, so the clip does not depend on the caller's buffer and its
    // samples start at the first frame.
    clip->samples.assign(bytes.begin() + f.data_offset, bytes.begin() + f.data_offset + f.data_size);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::midi_from_bytes(std::span<const uint8_t> bytes, const std::string& name,
                                                      std::string& error) {
    MidiInfo m;
    std::string why;
    if (!parse_midi(bytes, m, why)) {
        error = name + ": " + why;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->kind = Kind::Midi;
    clip->midi = m;
    // Unlike a WAV clip, a MIDI clip keeps the whole file, header included.
    clip->samples.assign(bytes.begin(), bytes.end());
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& file, std::string& error) {
    std::string bytes;
    if (!read_input_file(file, kMaxAudioFileBytes, bytes, error)) return nullptr;
    std::span<const uint8_t> view{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    // The ending is compared with case, so a file ending in .MID is read as WAV and rejected for
    // its first bytes.
    if (file.ends_with(".mid")) return midi_from_bytes(view, file, error);
    return from_bytes(view, file, error);
}

// ---- AudioSource ------------------------------------------------------------------------

namespace {
double now() { return world().time().audio_time; }
// The counter is shared by all sources, so no two voices get the same serial, and 0 is never given
// out.
uint64_t next_serial() {
    static uint64_t serial = 0;
    return ++serial;
}
}  // namespace

Voice AudioSource::start_voice(AssetPtr<AudioClip> c, float scale, bool one_shot) const {
    Voice v;
    v.clip = std::move(c);
    v.volume_scale = scale;
    v.one_shot = one_shot;
    v.serial = next_serial();
    v.anchor = now();
    v.offset = 0;
    return v;
}

// A running voice stands at its offset plus the time since its anchor; a paused one stands at the
// offset alone. A looping main clip wraps: 7.5 s into a 3 s clip is 1.5 s.
float AudioSource::position(const Voice& v) const {
    double p = paused_ ? v.offset : v.offset + (now() - v.anchor);
    float len = v.clip ? v.clip->length() : 0;
    if (!v.one_shot && loop && len > 0) p = std::fmod(p, double(len));
    return float(p);
}

bool AudioSource::finished(const Voice& v) const {
    float len = v.clip ? v.clip->length() : 0;
    // A voice without a clip or with an empty one is over at once, even when looping, so it cannot
    // stay in the list for ever.
    if (len <= 0) return true;
    if (!v.one_shot && loop) return false;
    double p = paused_ ? v.offset : v.offset + (now() - v.anchor);
    return p >= len;
}

void AudioSource::prune() const {
    // Goes from the back so that erasing one voice does not shift those still to be checked.
    for (size_t i = voices_.size(); i-- > 0;)
        if (finished(voices_[i])) {
            if (!voices_[i].one_shot) has_main_ = false;
            voices_.erase(voices_.begin() + long(i));
        }
}

const std::vector<Voice>& AudioSource::voices() const {
    prune();
    return voices_;
}

void AudioSource::play() {
    // Comes first because a voice added to a paused source would wait at its start. One-shots that
    // were paused resume with it.
    unpause();
    if (has_main_) {
        voices_.erase(voices_.begin());
        has_main_ = false;
    }
    prune();
    // By now the previous main clip is gone, so playing without a clip still silences it.
    if (!clip) return;
    voices_.insert(voices_.begin(), start_voice(clip, 1, false));
    has_main_ = true;
}

void AudioSource::play_one_shot(AssetPtr<AudioClip> c, float volume_scale) {
    if (!c) return;
    prune();
    // Started while paused, it waits at its start for unpause().
    voices_.push_back(start_voice(std::move(c), volume_scale, true));
}

void AudioSource::pause() {
    prune();
    // A silent source does not become paused, so a one-shot started afterwards is heard straight
    // away.
    if (paused_ || voices_.empty()) return;
    double t = now();
    // Stores the time played so far. A voice anchored at 10 and paused at 12.5 keeps offset 2.5;
    // resumed at 20, it stands at 3.5 when the clock reads 21.
    for (Voice& v : voices_) v.offset = float(v.offset + (t - v.anchor));
    paused_ = true;
}

void AudioSource::unpause() {
    if (!paused_) return;
    double t = now();
    // Moving the anchors to now leaves the paused time out of every position, including voices
    // added during the pause.
    for (Voice& v : voices_) v.anchor = t;
    paused_ = false;
}

void AudioSource::stop() {
    voices_.clear();
    has_main_ = false;
    paused_ = false;
}

// Tells about the main clip alone; a source with only one-shots sounding answers false.
bool AudioSource::is_playing() const {
    prune();
    return has_main_ && !paused_;
}

float AudioSource::time() const {
    prune();
    return has_main_ ? position(voices_.front()) : 0.0f;
}

// Each factor is clamped before multiplying, so a volume of 2 cannot make up for a low group
// volume. A voice's own volume_scale is not part of this.
float AudioSource::effective_volume() const {
    const float group_volume = group == Group::Music ? AudioListener::music_volume : AudioListener::effects_volume;
    return std::clamp(volume, 0.0f, 1.0f) * std::clamp(AudioListener::volume, 0.0f, 1.0f) *
           std::clamp(group_volume, 0.0f, 1.0f);
}

// Happens at every enabling, not just the first; as disabling clears all voices, the clip then
// starts from its beginning.
void AudioSource::on_enable() {
    if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::bind(Bind<AudioSource>& b) {
    // The group names are bound to plain numbers, which must stay in step with the values of
    // Group.
    b.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("group", &AudioSource::group, {{"effects", 0}, {"music", 1}})
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::play_on_awake)
        .field("pitch", &AudioSource::pitch)
        .field("spatial", &AudioSource::spatial)
        .field("minDistance", &AudioSource::min_distance)
        .field("maxDistance", &AudioSource::max_distance)
        .op("play", &AudioSource::play)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unpause)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", &AudioSource::one_shot_op);
}
FD_REGISTER(AudioSource);

}  // namespace fd
