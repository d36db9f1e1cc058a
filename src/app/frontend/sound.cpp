// SDL2_mixer playback of audio sources: clips converted once to the device format,
// voices started, paused, turned up or down, placed and stopped as the model says;
// scores played by our synthesizer (music_synth.h) with a General MIDI soundfont.
#include "app/frontend/sound.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace fd::frontend {

namespace {
constexpr int kChannels = 48;
constexpr int kEffectsMaster = 80;  // of 128

}  // namespace

std::vector<std::string> default_soundfonts() {
    // The synthesizer keeps a whole soundfont in memory: the small one costs about 19 MB,
    // the large one about 160 MB, more than all the rest of the game.
    return {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
            "/usr/share/sounds/sf2/default-GM.sf2"};
}

struct Sound::Clip {
    std::weak_ptr<const AudioClip> source;
    std::vector<uint8_t> pcm;  // in the device format
    int frame_bytes = 0;
    bool ok = false;
};

struct Sound::Playing {
    ComponentId source;
    uint64_t serial = 0;
    int channel = -1;  // -1 once the mixer has let it go
    bool seen = false;
    Mix_Chunk chunk{};  // points into the converted clip
    std::shared_ptr<const AudioClip> keep;  // the clip's bytes stay while they sound
    uint8_t left = 255, right = 255;
    int volume = -1;
    // A looping voice is read by our own resampler, so that its pitch can move.
    const int16_t* pcm = nullptr;
    size_t frames = 0;
    int channels = 0;
    double at = 0;                // frame, read by the audio thread only
    std::atomic<float> pitch{1};  // written by the game's thread
};

Sound::Sound(std::vector<std::string> soundfonts) : soundfonts_(std::move(soundfonts)) {}
Sound::~Sound() { close(); }

bool Sound::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::engine(LogLevel::Info, std::string("no audio device (") + SDL_GetError() + "): playing without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_QuerySpec(&rate_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    // Headroom: the effects sum over the music, and the mixer only clamps.
    Mix_MasterVolume(kEffectsMaster);
    open_ = true;
    // The music needs a synthesizer and a soundfont; the effects need neither.
    std::string font;
    for (const std::string& f : soundfonts_)
        if (access(f.c_str(), R_OK) == 0) {
            font = f;
            break;
        }
    if (font.empty())
        Log::engine(LogLevel::Info,
                    "no General MIDI soundfont (install fluid-soundfont-gm): the music plays in silence");
    else if (!music_.open(font, rate_))
        Log::engine(LogLevel::Info, "the sound device is not 16-bit stereo: the music plays in silence");
    else
        midi_ok_ = true;
    return true;
}

void Sound::close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    music_.close();
    playing_.clear();
    clips_.clear();
    music_serial_ = 0;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = midi_ok_ = false;
}

void Sound::set_listener(Vec3 position, Vec3 right) {
    ear_ = position;
    Vec3 r{right.x, 0, right.z};
    ear_right_ = r.length() > 1e-4f ? r.normalized() : Vec3{1, 0, 0};
}

Sound::Clip* Sound::converted(const AudioClip& clip) {
    auto& slot = clips_[&clip];
    // The caller sets `source` on the result; until then the entry counts as expired and would be
    // converted again.
    if (slot && !slot->source.expired()) return slot->ok ? slot.get() : nullptr;
    slot = std::make_unique<Clip>();
    // The map is keyed by address: hold a weak handle to tell a new clip at an old address.
    Clip& c = *slot;
    const WavFormat& f = clip.format;
    SDL_AudioFormat src = f.bits_per_sample == 8 ? AUDIO_U8 : f.bits_per_sample == 16 ? AUDIO_S16LSB
                                                          : f.bits_per_sample == 32 ? AUDIO_S32LSB
                                                                                    : 0;
    SDL_AudioCVT cvt;
    if (!src || SDL_BuildAudioCVT(&cvt, src, Uint8(f.channels), f.sample_rate, format_, Uint8(channels_), rate_) < 0) {
        Log::engine(LogLevel::Error, "audio clip " + clip.path() + ": cannot convert " +
                                         std::to_string(f.bits_per_sample) + "-bit audio for the sound device");
        return nullptr;
    }
    c.pcm.assign(clip.samples.begin(), clip.samples.end());
    // SDL converts in place and needs len * len_mult bytes: 1000 bytes of 22050 Hz mono 16-bit
    // grow to 4000 at 44100 Hz stereo. The minimum of 1 gives an empty clip a real buffer pointer.
    c.pcm.resize(std::max<size_t>(c.pcm.size() * size_t(std::max(1, cvt.len_mult)), 1));
    cvt.len = static_cast<int>(clip.samples.size());
    cvt.buf = c.pcm.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    // len_cvt is filled in only by a conversion.
    c.pcm.resize(cvt.needed ? size_t(cvt.len_cvt) : clip.samples.size());
    c.frame_bytes = (SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    c.ok = !c.pcm.empty() && c.frame_bytes > 0;
    return c.ok ? &c : nullptr;
}

// Runs on the audio thread: the channel's samples read again at the voice's pitch.
void Sound::resample(int, void* stream, int len, void* self) {
    auto& p = *static_cast<Playing*>(self);
    const double rate = p.pitch.load(std::memory_order_relaxed);
    auto* out = static_cast<int16_t*>(stream);
    const int ch = p.channels;
    const int n = len / int(sizeof(int16_t)) / ch;
    double at = p.at;
    const double frames = double(p.frames);
    for (int i = 0; i < n; ++i) {
        size_t a = size_t(at);
        size_t b = a + 1 < p.frames ? a + 1 : 0;
        float t = float(at - double(a));
        for (int c = 0; c < ch; ++c)
            out[i * ch + c] = int16_t(float(p.pcm[a * ch + c]) * (1 - t) + float(p.pcm[b * ch + c]) * t);
        at += rate;
        if (at >= frames) at -= frames;
    }
    p.at = at;
}

void Sound::start(const AudioSource& src, const Voice& v, bool loop) {
    auto p = std::make_unique<Playing>();
    p->source = src.id();
    p->serial = v.serial;
    p->seen = true;
    Clip* c = v.clip ? converted(*v.clip) : nullptr;
    if (c) {
        c->source = v.clip;
        p->keep = v.clip;
        // A voice met part-way through (its source was silenced, or the device came
        // back) carries on from where it stands; a looping one starts its loop again.
        size_t skip = 0;
        float at = src.position(v);
        if (!loop && at > 0.05f) skip = size_t(double(at) * rate_) * size_t(c->frame_bytes);
        if (skip < c->pcm.size()) {
            p->chunk.allocated = 0;
            p->chunk.abuf = c->pcm.data() + skip;
            p->chunk.alen = static_cast<Uint32>(c->pcm.size() - skip);
            p->chunk.volume = MIX_MAX_VOLUME;
            // A free channel is set up before it plays, so no buffer of it sounds unplaced.
            int ch = Mix_GroupAvailable(-1);
            if (ch >= 0) {
                Mix_Volume(ch, 0);
                if (loop && format_ == AUDIO_S16SYS) {
                    p->pcm = reinterpret_cast<const int16_t*>(c->pcm.data());
                    p->channels = channels_;
                    p->frames = c->pcm.size() / size_t(c->frame_bytes);
                    p->pitch = std::clamp(src.pitch, 0.25f, 4.0f);
                    Mix_RegisterEffect(ch, &Sound::resample, nullptr, p.get());
                }
                p->channel = Mix_PlayChannel(ch, &p->chunk, loop ? -1 : 0);
            }
        }
    }
    if (p->channel >= 0)
        for (auto& other : playing_)
            if (other->channel == p->channel) other->channel = -1;  // the mixer reused a finished channel
    playing_.push_back(std::move(p));
}

// The source's loudness for where it stands, and its pan, set on the channel.
void Sound::place(Playing& p, const AudioSource& src, float& gain) {
    uint8_t l = 255, r = 255;
    if (src.spatial) {
        Vec3 d = src.transform().position() - ear_;
        float dist = d.length();
        float near = std::max(0.01f, src.min_distance);
        float far = std::max(near + 0.01f, src.max_distance);
        // Inverse distance past `near`, eased to nothing at `far`.
        float g = dist <= near ? 1.0f : near / dist;
        g *= std::clamp((far - dist) / (far - near), 0.0f, 1.0f);
        gain *= g;
        Vec3 flat{d.x, 0, d.z};
        // Full pan only once the source is well off to one side; at the ear, centred.
        float side = flat.length() > 1e-3f ? dot(flat.normalized(), ear_right_) : 0;
        side *= std::clamp(flat.length() / near, 0.0f, 1.0f);
        l = uint8_t(std::lround(255 * std::clamp(1 - side, 0.0f, 1.0f)));
        r = uint8_t(std::lround(255 * std::clamp(1 + side, 0.0f, 1.0f)));
    }
    if (l != p.left || r != p.right) {
        Mix_SetPanning(p.channel, l, r);
        p.left = l;
        p.right = r;
    }
}

void Sound::update(const std::vector<AudioSource*>& sources) {
    if (!open_) return;
    for (auto& p : playing_) p->seen = false;
    for (AudioSource* src : sources) {
        const std::vector<Voice>& voices = src->voices();
        for (size_t i = 0; i < voices.size(); ++i) {
            const Voice& v = voices[i];
            if (v.clip && v.clip->is_midi()) continue;  // the music stream's
            Playing* found = nullptr;
            for (auto& p : playing_)
                if (p->serial == v.serial && p->source == src->id()) found = p.get();
            if (!found) {
                bool loop = !v.one_shot && src->loop;
                if (src->is_paused()) continue;  // starts when the pause lifts
                start(*src, v, loop);
                found = playing_.back().get();
            }
            found->seen = true;
            if (found->channel < 0) continue;
            float gain = std::clamp(src->effective_volume() * v.volume_scale, 0.0f, 1.0f);
            place(*found, *src, gain);
            int vol = static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
            if (vol != found->volume) {
                Mix_Volume(found->channel, vol);
                found->volume = vol;
            }
            if (found->pcm) found->pitch.store(std::clamp(src->pitch, 0.25f, 4.0f), std::memory_order_relaxed);
            bool paused = src->is_paused() || held_ || world().time().held;  // beneath a full-screen ad too
            if (paused && !Mix_Paused(found->channel)) Mix_Pause(found->channel);
            else if (!paused && Mix_Paused(found->channel)) Mix_Resume(found->channel);
        }
    }
    std::erase_if(playing_, [](const std::unique_ptr<Playing>& p) {
        if (p->seen) return false;
        if (p->channel >= 0) Mix_HaltChannel(p->channel);  // also takes its effects off
        return true;
    });
    update_music(sources);
}

void Sound::update_music(const std::vector<AudioSource*>& sources) {
    // The loudest score of a source that plays; a paused one only when none plays.
    const AudioSource* want_src = nullptr;
    const Voice* want = nullptr;
    float best = -1;
    for (AudioSource* src : sources)
        for (const Voice& v : src->voices()) {
            if (!v.clip || !v.clip->is_midi()) continue;
            float score = src->is_paused() ? -0.5f : src->effective_volume() * v.volume_scale;
            if (score > best) {
                best = score;
                want = &v;
                want_src = src;
            }
        }
    if (!midi_ok_) return;
    if (!music_.usable()) {
        midi_ok_ = false;  // said once by the synthesizer
        return;
    }
    music_serial_ = want ? want->serial : 0;
    music_.play(music_serial_, want ? want->clip : nullptr, want && want_src->loop);
    if (want) music_.set_volume(std::clamp(want_src->effective_volume() * want->volume_scale, 0.0f, 1.0f));
    music_.set_held((want && want_src->is_paused()) || held_ || world().time().held);
}

std::vector<Sound::Channel> Sound::channels() const {
    std::vector<Channel> out;
    for (const auto& p : playing_) {
        Channel c;
        c.serial = p->serial;
        if (p->channel >= 0) {
            c.playing = Mix_Playing(p->channel) != 0;
            c.paused = Mix_Paused(p->channel) != 0;
            c.volume = Mix_Volume(p->channel, -1);
            c.left = p->left;
            c.right = p->right;
        }
        out.push_back(c);
    }
    return out;
}

Sound::Music Sound::music() const {
    Music m;
    if (!open_ || !midi_ok_) return m;
    m.serial = music_serial_;
    m.pieces = music_.pieces();
    m.playing = !m.pieces.empty() && !m.pieces.front().fading_out && m.pieces.front().serial == music_serial_;
    m.paused = music_.held();
    for (const MusicSynth::Piece& p : m.pieces) m.fading_out = m.fading_out || p.fading_out;
    m.volume = int(std::lround(music_.volume() * MIX_MAX_VOLUME));
    m.frames = music_.frames_mixed();
    return m;
}

void Sound::hold(bool on) {
    held_ = on;
    if (!open_) return;
    music_.set_held(on);
    if (on) Mix_Pause(-1);
    else Mix_Resume(-1);
}

}  // namespace fd::frontend
