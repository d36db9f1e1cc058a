// Reading, checking, applying and changing the player's settings.
#include "progress/game_settings.h"

#include "progress/game_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

namespace {

// Ties a stored preference to its inclusive limits, so read() and write() clamp with the same
// numbers.
struct Range {
    std::string_view key;
    int32_t lo, hi, fallback;  // fallback: the value of a missing key
};
constexpr Range kMusic{keys::music_volume, 0, 100, 100};
constexpr Range kEffects{keys::effects_volume, 0, 100, 100};
constexpr Range kLook{keys::look_sensitivity, 5, 60, 30};
constexpr Range kInvert{keys::invert_look, 0, 1, 0};
constexpr Range kFullscreen{keys::fullscreen, 0, 1, 0};
constexpr Range kCaptions{keys::large_captions, 0, 1, 0};
constexpr Range kQuality{keys::render_quality, GameSettings::kAuto, GameSettings::kLow, GameSettings::kAuto};

// A missing key reads as its default; a stored value out of range is clamped, once said.
int32_t read(const Range& r) {
    const auto& values = PrefsStore::global().values();
    auto it = values.find(r.key);
    // The fallback is returned without being stored, so a setting the player never touched stays
    // absent from the store.
    if (it == values.end()) return r.fallback;
    int32_t v = std::clamp(it->second, r.lo, r.hi);
    if (v != it->second) {
        Log::info("settings: \"" + std::string(r.key) + "\" = " + std::to_string(it->second) + " is out of range " +
                  std::to_string(r.lo) + ".." + std::to_string(r.hi) + "; using " + std::to_string(v));
        // The clamped value replaces the stored one, so the next load finds it in range. A look
        // sensitivity saved as 75 becomes 60 here.
        PlayerPrefs::SetInt(r.key, v);
    }
    return v;
}

// Stores a setting the caller has already put in its field, and raises the serial so that screens
// redraw.
void write(const Range& r, int32_t v, GameSettings& s) {
    PlayerPrefs::SetInt(r.key, std::clamp(v, r.lo, r.hi));
    ++s.serial;
}

// Indexed by BoundAction, like kLabels and GameSettings::keys, so all three must keep the enum's
// order.
constexpr std::string_view kKeyPrefs[kBoundActions] = {keys::key_forward, keys::key_backward, keys::key_left,
                                                        keys::key_right,   keys::key_sprint,   keys::key_action,
                                                        keys::key_back};
const char* kLabels[kBoundActions] = {"Walk forward", "Walk back", "Walk left", "Walk right",
                                      "Sprint", "Action", "Back"};


}  // namespace

namespace {
// The flag is there for its initialiser, which registers the settings with Engine::reset during
// static initialisation.
const bool settings_cleared = clear_on_reset<GameSettings>("game settings");
}  // namespace

GameSettings& GameSettings::current() { return game_held<GameSettings>(); }

// Rebuilds every setting from the store. Key bindings take two passes: the first checks each
// stored key against the controls before it, the second looks for clashes in the finished set.
void GameSettings::load() {
    const GameSettings defaults;
    music_volume = read(kMusic);
    effects_volume = read(kEffects);
    look_sensitivity = read(kLook);
    // The value is already clamped to 0..1, so a stored 7 counts as on and a stored -3 as off.
    invert_look = read(kInvert) == 1;
    fullscreen = read(kFullscreen) == 1;
    large_captions = read(kCaptions) == 1;
    quality = read(kQuality);
    // Starting from the defaults lets a missing or refused preference simply skip its slot, and
    // drops bindings left from before this load.
    keys = defaults.keys;
    const auto& values = PrefsStore::global().values();
    for (int a = 0; a < kBoundActions; ++a) {
        auto it = values.find(kKeyPrefs[a]);
        if (it == values.end()) continue;
        const int32_t key = it->second;
        // Only the slots before `a` are compared, since the later ones still hold defaults that
        // their own stored keys may replace. That lets a stored swap of W and S load correctly.
        const bool taken = std::find(keys.begin(), keys.begin() + a, key) != keys.begin() + a;
        // A fixed key is accepted only for its own action: Right Shift (229) may be stored for
        // Sprint, but not for Walk forward.
        if (key < kFirstKey || key > kLastKey || (fixed_key(key) && fixed_key(key) != BoundAction(a)) || taken) {
            Log::info("settings: \"" + std::string(kKeyPrefs[a]) + "\" = " + std::to_string(key) +
                      " is not a free keyboard key; using " + key_name(defaults.keys[size_t(a)]));
            PlayerPrefs::SetInt(kKeyPrefs[a], defaults.keys[size_t(a)]);
            continue;
        }
        keys[size_t(a)] = key;
    }
    // A stored key may still meet a later control's default: then no binding is trusted.
    for (int a = 1; a < kBoundActions; ++a)
        if (std::find(keys.begin(), keys.begin() + a, keys[size_t(a)]) != keys.begin() + a) {
            // Reached, for example, when keyForward is stored as 22 and keyBackward is missing: 22
            // passes the first loop, then meets the default 22 of Walk back.
            Log::info("settings: " + key_name(keys[size_t(a)]) + " is bound twice; every key binding goes back to its default");
            keys = defaults.keys;
            // Only preferences already in the store are rewritten; a missing one reads as its
            // default anyway.
            for (int b = 0; b < kBoundActions; ++b)
                if (values.count(kKeyPrefs[b])) PlayerPrefs::SetInt(kKeyPrefs[b], keys[size_t(b)]);
            break;
        }
    // A binding still waiting for a key is dropped, as the bindings it was chosen against have
    // been replaced.
    listening.reset();
    message.clear();
    ++serial;
    apply();
}

// Turns percent into a factor, so 75 becomes 0.75. It must run after either volume field changes,
// because the audio side holds its own copy.
void GameSettings::apply() const {
    AudioListener::music_volume = float(music_volume) / 100.0f;
    AudioListener::effects_volume = float(effects_volume) / 100.0f;
}

void GameSettings::set_music_volume(int32_t percent) {
    // Compares the clamped value, so a request for 120 at full volume writes nothing and causes no
    // redraw.
    if (std::clamp(percent, kMusic.lo, kMusic.hi) == music_volume) return;
    music_volume = std::clamp(percent, kMusic.lo, kMusic.hi);
    write(kMusic, music_volume, *this);
    apply();
}

void GameSettings::set_effects_volume(int32_t percent) {
    if (std::clamp(percent, kEffects.lo, kEffects.hi) == effects_volume) return;
    effects_volume = std::clamp(percent, kEffects.lo, kEffects.hi);
    write(kEffects, effects_volume, *this);
    apply();
}

void GameSettings::set_look_sensitivity(float slider_value) {
    // Rounds to the nearest tenth: 2.34 gives 23. NaN or infinity has no usable rounding, so it
    // takes the default of 30 instead.
    const int32_t tenths = std::isfinite(slider_value) ? int32_t(std::lround(slider_value * 10.0f)) : kLook.fallback;
    const int32_t v = std::clamp(tenths, kLook.lo, kLook.hi);
    // Slider movements too small to change the stored tenth end here, without a store write or a
    // redraw.
    if (v == look_sensitivity) return;
    look_sensitivity = v;
    write(kLook, v, *this);
}

// Unlike the volume setters, the switches do not compare with the old value, so setting the same
// state again still raises the serial.
void GameSettings::set_invert_look(bool on) {
    invert_look = on;
    write(kInvert, on, *this);
}

void GameSettings::set_fullscreen(bool on) {
    fullscreen = on;
    write(kFullscreen, on, *this);
}

void GameSettings::set_large_captions(bool on) {
    large_captions = on;
    write(kCaptions, on, *this);
}

void GameSettings::set_quality(int32_t q) {
    quality = std::clamp(q, kQuality.lo, kQuality.hi);
    write(kQuality, quality, *this);
}

const char* GameSettings::quality_name(int32_t q) {
    static const char* const names[kQualities] = {"auto", "high", "medium", "low"};
    // Clamping keeps the index inside the table, so 9 reads as "low" and -1 as "auto".
    return names[std::clamp(q, 0, kQualities - 1)];
}

// All checks come before the first change, so a refusal leaves the bindings, the store and the
// serial as they were.
std::string GameSettings::rebind(BoundAction action, int32_t key) {
    const int a = static_cast<int>(action);
    if (a < 0 || a >= kBoundActions) return "no such control";
    if (key < kFirstKey || key > kLastKey) return "That key cannot be bound.";
    // An arrow key or Right Shift can still be bound to the action it already stands for.
    if (auto fixed = fixed_key(key); fixed && *fixed != action)
        return key_name(key) + " always means " + kLabels[static_cast<int>(*fixed)] + "; choose another key.";
    // The action's own slot is skipped, so choosing the key it already has succeeds.
    for (int b = 0; b < kBoundActions; ++b)
        if (b != a && keys[size_t(b)] == key)
            return key_name(key) + " is already used by " + kLabels[b] + "; choose another key.";
    keys[size_t(a)] = key;
    PlayerPrefs::SetInt(kKeyPrefs[a], key);
    ++serial;
    return "";
}

std::optional<BoundAction> GameSettings::fixed_key(int32_t key) {
    switch (key) {
        case kArrowUp: return BoundAction::Forward;
        case kArrowDown: return BoundAction::Backward;
        case kArrowLeft: return BoundAction::Left;
        case kArrowRight: return BoundAction::Right;
        case kRightShift: return BoundAction::Sprint;
        default: return std::nullopt;
    }
}

// Both load() and rebind() keep a fixed key from being bound to a different action, so the
// bindings and the fixed keys cannot disagree here.
std::optional<BoundAction> GameSettings::action_for_key(int32_t key) const {
    for (int a = 0; a < kBoundActions; ++a)
        if (keys[size_t(a)] == key) return static_cast<BoundAction>(a);
    return fixed_key(key);
}

// Calling this again before a key arrives moves the wait to the new action.
void GameSettings::listen_for(BoundAction action) {
    listening = action;
    message = std::string("Press a key for ") + action_label(action) + ".";
    ++serial;
}

bool GameSettings::offer_key(int32_t key) {
    if (!listening) return false;
    const BoundAction a = *listening;
    // Listening ends before the key is tried, so a refused key ends it too and listen_for() must
    // be called again for another attempt.
    listening.reset();
    std::string refused = rebind(a, key);
    message = refused.empty() ? std::string(action_label(a)) + ": " + key_name(key) : refused;
    // A refused rebind() does not raise the serial, yet the message has changed and must be
    // redrawn.
    ++serial;
    return true;
}

const char* GameSettings::action_label(BoundAction a) {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kBoundActions ? kLabels[i] : "?";
}

std::string_view GameSettings::key_pref(BoundAction a) {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kBoundActions ? kKeyPrefs[i] : std::string_view();
}

std::string GameSettings::key_name(int32_t key) {
    // Letters run in alphabetical order from 4, so 26 is 'A' + 22, which is W.
    if (key >= 4 && key <= 29) return std::string(1, char('A' + (key - 4)));
    // The digits start at 1 and end with 0, which is why 39 needs a case of its own.
    if (key >= 30 && key <= 38) return std::string(1, char('1' + (key - 30)));
    switch (key) {
        case 39: return "0";
        case 40: return "Enter";
        case 41: return "Escape";
        case 42: return "Backspace";
        case 43: return "Tab";
        case 44: return "Space";
        case kArrowRight: return "Right";
        case kArrowLeft: return "Left";
        case kArrowDown: return "Down";
        case kArrowUp: return "Up";
        case 224: return "Left Ctrl";
        case 225: return "Left Shift";
        case 226: return "Left Alt";
        case 228: return "Right Ctrl";
        case 229: return "Right Shift";
        case 230: return "Right Alt";
        default: return "key " + std::to_string(key);
    }
}
