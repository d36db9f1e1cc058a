// SDL2_mixer playback of audio sources: clips converted once to the device format,
// voices started, paused, turned up or down and stopped as the model says.
#include "app/frontend/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace fd::frontend {

namespace {
// Keeps the mixer's channels in step with the voices that audio sources report. update matches
// each voice to a Playing record by serial and source, starts those it has not met, sets volume
// and pause, and halts records whose voice is gone. start gets device-format bytes from converted,
// which stores them by clip address, and the mixer reads straight from that store. Chunks and
// bytes must therefore outlive their channel: halt first, then free.
constexpr int kChannels = 32;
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
    // The mixer holds this chunk's address while it plays, so a Playing must stay at one place in
    // memory.
    Mix_Chunk chunk{};  // points into the converted clip
    // This also keeps the Clip's weak handle from expiring, so converted does not replace bytes
    // that a channel is reading.
    std::shared_ptr<const AudioClip> keep;  // the clip's bytes stay while they sound
};

Sound::Sound() = default;
Sound::~Sound() { close(); }

bool Sound::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::engine(LogLevel::Info, std::string("no audio device (") + SDL_GetError() + "): playing without sound");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device may open with other values than those asked for; clips are converted to what it
    // reports.
    Mix_QuerySpec(&rate_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

void Sound::close() {
    if (!open_) return;
    // Every channel stops before the chunks and bytes it reads are freed.
    Mix_HaltChannel(-1);
    playing_.clear();
    clips_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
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

// The record is added even when nothing can sound, so update finds it next time instead of trying
// again every frame.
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
        // Rounds down to whole frames before turning them into bytes, so the cut keeps left and
        // right in place. With 4-byte frames at 44100 Hz, 1.5 s is 66150 frames or 264600 bytes.
        if (!loop && at > 0.05f) skip = size_t(double(at) * rate_) * size_t(c->frame_bytes);
        if (skip < c->pcm.size()) {
            // Tells the mixer that the bytes are not its own to free.
            p->chunk.allocated = 0;
            p->chunk.abuf = c->pcm.data() + skip;
            p->chunk.alen = static_cast<Uint32>(c->pcm.size() - skip);
            p->chunk.volume = MIX_MAX_VOLUME;
            // Gives -1 when all channels are busy; the voice then stays silent.
            p->channel = Mix_PlayChannel(-1, &p->chunk, loop ? -1 : 0);
        }
    }
    // Otherwise the older record would go on to change the new voice's volume or halt it. The new
    // record is not in the list yet, so it keeps its channel.
    if (p->channel >= 0)
        for (auto& other : playing_)
            if (other->channel == p->channel) other->channel = -1;  // the mixer reused a finished channel
    playing_.push_back(std::move(p));
}

void Sound::update(const std::vector<AudioSource*>& sources) {
    if (!open_) return;
    // Voices still reported are marked again below; records left unmarked are halted at the end.
    for (auto& p : playing_) p->seen = false;
    for (AudioSource* src : sources) {
        const std::vector<Voice>& voices = src->voices();
        for (size_t i = 0; i < voices.size(); ++i) {
            const Voice& v = voices[i];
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
            // A volume of 0.5 at a scale of 0.5 gives 0.25 * 128 = 32.
            int vol = static_cast<int>(std::lround(
                std::clamp(src->effective_volume() * v.volume_scale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
            Mix_Volume(found->channel, vol);
            // A voice started during a hold is paused here, in the same update.
            bool paused = src->is_paused() || held_;
            if (paused && !Mix_Paused(found->channel)) Mix_Pause(found->channel);
            else if (!paused && Mix_Paused(found->channel)) Mix_Resume(found->channel);
        }
    }
    std::erase_if(playing_, [](const std::unique_ptr<Playing>& p) {
        if (p->seen) return false;
        if (p->channel >= 0) Mix_HaltChannel(p->channel);
        return true;
    });
}

std::vector<Sound::Channel> Sound::channels() const {
    std::vector<Channel> out;
    for (const auto& p : playing_) {
        Channel c;
        c.serial = p->serial;
        // To the mixer -1 means all channels, so a record without one keeps the defaults.
        if (p->channel >= 0) {
            c.playing = Mix_Playing(p->channel) != 0;
            c.paused = Mix_Paused(p->channel) != 0;
            c.volume = Mix_Volume(p->channel, -1);
        }
        out.push_back(c);
    }
    return out;
}

void Sound::hold(bool on) {
    // Kept even while closed, so update applies it once the device is open. Resuming all channels
    // also wakes those whose own source is paused; the next update pauses them again.
    held_ = on;
    if (!open_) return;
    if (on) Mix_Pause(-1);
    else Mix_Resume(-1);
}

}  // namespace fd::frontend
