// The music's synthesizer: FluidSynth fed by two MIDI players through the mixer's music
// hook. Each player's channels are one bank (0-15, 16-31); a bank's loudness is its
// channels' expression, moved a little every 256 frames along an equal-power curve.
#include "app/frontend/music_synth.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace fd::frontend {

namespace {
constexpr int kChunk = 256;        // frames rendered between two moves of the fades
constexpr int kBankChannels = 16;  // a General MIDI piece's channels
constexpr int kExpression = 11, kResetControllers = 121;
// The synthesizer's output level: the pieces peak near -10 dB of full scale, leaving the
// effects their room over them.
constexpr double kSynthGain = 1.0;

// The expression value that plays a bank at `amplitude`: the synthesizer's default
// modulator turns expression into a gain of (value / 127)^2.
int expression_for(double amplitude) { return int(std::lround(127 * std::sqrt(std::clamp(amplitude, 0.0, 1.0)))); }
}  // namespace

struct MusicSynth::Bank {
    int first = 0;  // its first channel
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    uint64_t serial = 0;
    std::shared_ptr<const AudioClip> clip;  // the bytes the player reads
    // Where its fade stands, 0..1, moved by the mixer's thread towards `target`.
    double position = 0;
    std::atomic<int> target{0};
    double rise = 0;  // of `position` per frame while it rises
    std::atomic<float> shown{0};
    std::atomic<bool> quiet{true};  // fallen to nothing: the game's thread may let it go
    int sent = -1;                  // the expression its channels were last given
};

// The soundfont is read on a thread of its own (an SDL thread: SDL tidies its state on
// exit): a General MIDI font is a hundred megabytes or more.
struct MusicSynth::Font {
    std::string path;
    int rate = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string error;
    std::atomic<bool> done{false};
    SDL_Thread* thread = nullptr;

    static int run(void* self) {
        auto& f = *static_cast<Font*>(self);
        f.settings = new_fluid_settings();
        if (f.settings) {
            fluid_settings_setnum(f.settings, "synth.sample-rate", double(f.rate));
            fluid_settings_setint(f.settings, "synth.midi-channels", 2 * kBankChannels);
            fluid_settings_setnum(f.settings, "synth.gain", kSynthGain);
            // A player starting or looping would otherwise reset the whole synthesizer,
            // the other bank's notes with it.
            fluid_settings_setint(f.settings, "player.reset-synth", 0);
            f.synth = new_fluid_synth(f.settings);
        }
        if (!f.synth) {
            f.error = "the MIDI synthesizer did not start";
        } else {
            // The second bank's percussion channel, as the first's (channel 10 of a piece).
            fluid_synth_set_channel_type(f.synth, kBankChannels + 9, CHANNEL_TYPE_DRUM);
            if (fluid_synth_sfload(f.synth, f.path.c_str(), 1) == FLUID_FAILED)
                f.error = "the soundfont " + f.path + " cannot be read";
        }
        f.done = true;
        return 0;
    }
};

MusicSynth::MusicSynth() = default;
MusicSynth::~MusicSynth() { close(); }

bool MusicSynth::open(const std::string& soundfont, int rate) {
    close();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels != 2) return false;
    // What goes wrong is said once in our own words; the library's lines would repeat it.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    soundfont_ = soundfont;
    rate_ = rate;
    failed_ = false;
    lock_ = SDL_CreateMutex();
    if (!lock_) return false;
    for (int i = 0; i < 2; ++i) {
        banks_[size_t(i)] = std::make_unique<Bank>();
        banks_[size_t(i)]->first = i * kBankChannels;
    }
    left_.assign(kChunk, 0);
    right_.assign(kChunk, 0);
    frames_ = 0;
    applied_volume_ = volume_.load();
    open_ = true;
    Mix_HookMusic(&MusicSynth::mix, this);
    return true;
}

void MusicSynth::close() {
    if (!open_) return;
    Mix_HookMusic(nullptr, nullptr);  // returns with the mixer's thread out of the hook
    if (font_) {
        SDL_WaitThread(font_->thread, nullptr);
        if (!synth_) {
            if (font_->synth) delete_fluid_synth(font_->synth);
            if (font_->settings) delete_fluid_settings(font_->settings);
        }
        font_.reset();
    }
    for (auto& b : banks_) {
        if (b && b->player) delete_fluid_player(b->player);
        b.reset();
    }
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    SDL_DestroyMutex(lock_);
    lock_ = nullptr;
    wanted_ = -1;
    wanted_serial_ = 0;
    wanted_clip_.reset();
    open_ = false;
}

void MusicSynth::fail(const std::string& why) {
    if (!failed_) Log::engine(LogLevel::Info, why + ": the music plays in silence");
    failed_ = true;
}

void MusicSynth::publish_font() {
    if (!font_ || !font_->done) return;
    SDL_WaitThread(font_->thread, nullptr);
    std::unique_ptr<Font> f = std::move(font_);
    if (!f->error.empty()) {
        if (f->synth) delete_fluid_synth(f->synth);
        if (f->settings) delete_fluid_settings(f->settings);
        fail(f->error);
        return;
    }
    SDL_LockMutex(lock_);
    synth_ = f->synth;
    settings_ = f->settings;
    for (auto& b : banks_) b->synth = synth_;
    SDL_UnlockMutex(lock_);
}

// The synthesizer is held by the caller.
void MusicSynth::silence(Bank& b) {
    if (b.player) delete_fluid_player(b.player);
    b.player = nullptr;
    for (int c = 0; c < kBankChannels; ++c) fluid_synth_all_sounds_off(synth_, b.first + c);
    b.clip.reset();
    b.serial = 0;
    b.target = 0;
    b.position = 0;
    b.shown = 0;
    b.quiet = true;
}

// The synthesizer is held by the caller. The bank starts silent and rises.
void MusicSynth::start(Bank& b, uint64_t serial, std::shared_ptr<const AudioClip> clip, bool loop, bool over) {
    silence(b);
    b.rise = 1.0 / ((over ? kCrossFadeSeconds : kRiseSeconds) * rate_);
    for (int c = 0; c < kBankChannels; ++c) fluid_synth_cc(synth_, b.first + c, kExpression, 0);
    b.sent = 0;
    b.player = new_fluid_player(synth_);
    if (!b.player || fluid_player_add_mem(b.player, clip->samples.data(), clip->samples.size()) != FLUID_OK) {
        if (b.player) delete_fluid_player(b.player);
        b.player = nullptr;
        fail("music " + clip->path() + " cannot be played");
        return;
    }
    fluid_player_set_playback_callback(b.player, &MusicSynth::on_event, &b);
    fluid_player_set_loop(b.player, loop ? -1 : 1);
    b.serial = serial;
    b.clip = std::move(clip);
    b.quiet = false;
    b.target = 1;
    fluid_player_play(b.player);
}

void MusicSynth::play(uint64_t serial, std::shared_ptr<const AudioClip> clip, bool loop) {
    if (!open_ || failed_) return;
    if (!synth_) {
        if (!font_ && clip) {
            font_ = std::make_unique<Font>();
            font_->path = soundfont_;
            font_->rate = rate_;
            font_->thread = SDL_CreateThread(&Font::run, "soundfont", font_.get());
            if (!font_->thread) Font::run(font_.get());  // no thread: read here, then
        }
        publish_font();
        if (!synth_) return;
    }
    // Banks that have faded to nothing are let go.
    for (auto& b : banks_)
        if (b->player && b->quiet && b->target == 0) {
            SDL_LockMutex(lock_);
            silence(*b);
            SDL_UnlockMutex(lock_);
        }
    if (wanted_ >= 0 && !banks_[size_t(wanted_)]->player) wanted_ = -1;  // it failed to start
    if (serial == wanted_serial_ && (wanted_ >= 0 || !clip)) return;
    Bank* now = wanted_ >= 0 ? banks_[size_t(wanted_)].get() : nullptr;
    if (now && clip && now->clip == clip) {  // the same piece asked for again plays on
        now->serial = wanted_serial_ = serial;
        return;
    }
    SDL_LockMutex(lock_);
    if (now) now->target = 0;
    wanted_ = -1;
    if (clip) {
        // The other bank; a piece still fading out there is cut where its fade stands.
        const int free = now ? 1 - int(now - banks_[0].get()) : (banks_[0]->player ? 1 : 0);
        start(*banks_[size_t(free)], serial, clip, loop, now != nullptr);
        if (banks_[size_t(free)]->player) wanted_ = free;
    }
    SDL_UnlockMutex(lock_);
    wanted_serial_ = serial;
}

std::vector<MusicSynth::Piece> MusicSynth::pieces() const {
    std::vector<Piece> out;
    if (!open_) return out;
    for (int i = 0; i < 2; ++i) {
        const Bank& b = *banks_[size_t(i)];
        if (!b.player) continue;
        Piece p{b.serial, b.shown.load(std::memory_order_relaxed), i != wanted_};
        if (i == wanted_) out.insert(out.begin(), p);
        else out.push_back(p);
    }
    return out;
}

// Runs on the mixer's thread, inside its lock, under our own.
int MusicSynth::on_event(void* bank, fluid_midi_event_t* event) {
    auto& b = *static_cast<Bank*>(bank);
    const int channel = b.first + (fluid_midi_event_get_channel(event) & 15);
    fluid_midi_event_set_channel(event, channel);
    const int done = fluid_synth_handle_midi_event(b.synth, event);
    // A piece's reset of its controllers must not undo its fade.
    if (fluid_midi_event_get_type(event) == 0xB0 && fluid_midi_event_get_control(event) == kResetControllers)
        fluid_synth_cc(b.synth, channel, kExpression, std::max(b.sent, 0));
    return done;
}

void MusicSynth::render(int16_t* out, int frames) {
    const double fall = 1.0 / (kCrossFadeSeconds * rate_);
    const float volume = std::clamp(volume_.load(std::memory_order_relaxed), 0.0f, 1.0f);
    for (int at = 0; at < frames; at += kChunk) {
        const int n = std::min(kChunk, frames - at);
        for (auto& bp : banks_) {
            Bank& b = *bp;
            if (!b.player) continue;
            const double target = b.target.load(std::memory_order_relaxed);
            b.position = target > b.position ? std::min(target, b.position + b.rise * n)
                                             : std::max(target, b.position - fall * n);
            // Equal power: while one falls as the other rises, the sum keeps its loudness.
            const double amplitude = std::sin(b.position * M_PI / 2);
            const int value = expression_for(amplitude);
            if (value != b.sent) {
                for (int c = 0; c < kBankChannels; ++c) fluid_synth_cc(synth_, b.first + c, kExpression, value);
                b.sent = value;
            }
            b.shown.store(float(amplitude), std::memory_order_relaxed);
            if (b.position <= 0 && target <= 0) b.quiet.store(true, std::memory_order_relaxed);
        }
        fluid_synth_write_float(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
        // The volume glides over the chunk, so a slider's move does not click.
        const float from = applied_volume_, by = (volume - from) / float(n);
        for (int i = 0; i < n; ++i) {
            const float v = from + by * float(i + 1);
            int16_t* o = out + 2 * (at + i);
            o[0] = int16_t(std::clamp(o[0] + std::lround(left_[size_t(i)] * v * 32767.0f), -32768L, 32767L));
            o[1] = int16_t(std::clamp(o[1] + std::lround(right_[size_t(i)] * v * 32767.0f), -32768L, 32767L));
        }
        applied_volume_ = volume;
    }
}

void MusicSynth::mix(void* self, Uint8* stream, int len) {
    auto& m = *static_cast<MusicSynth*>(self);
    const int frames = len / int(2 * sizeof(int16_t));
    if (!m.held_.load(std::memory_order_relaxed)) {
        SDL_LockMutex(m.lock_);
        if (m.synth_) m.render(reinterpret_cast<int16_t*>(stream), frames);
        SDL_UnlockMutex(m.lock_);
    }
    m.frames_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace fd::frontend
