// The player's settings: volumes, look, window mode, caption size, drawing quality and key bindings, each
// kept in the preference store under a key of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a key binding moves or does. The arrow keys always walk and Right Shift always
// sprints as well, whatever the bindings.
enum class BoundAction { Forward, Backward, Left, Right, Sprint, Action, Back, Count };
constexpr int kBoundActions = static_cast<int>(BoundAction::Count);

struct GameSettings {
    // Keys are USB HID usage codes, as keyboards report them (the window's scancodes).
    static constexpr int kFirstKey = 4, kLastKey = 231;
    static constexpr int kArrowRight = 79, kArrowLeft = 80, kArrowDown = 81, kArrowUp = 82, kRightShift = 229;

    int32_t music_volume = 100;    // percent
    int32_t effects_volume = 100;  // percent
    int32_t look_sensitivity = 30; // tenths of the look slider's value (0.5 to 6)
    bool invert_look = false;
    bool fullscreen = false;
    bool large_captions = false;
    // The share of the window's pixels the world is drawn at, in the window's order.
    enum Quality : int32_t { kAuto, kHigh, kMedium, kLow, kQualities };
    int32_t quality = kAuto;
    std::array<int32_t, kBoundActions> keys{26, 22, 4, 7, 225, 8, 41};  // W S A D, left Shift, E, Escape

    // Which binding waits for the next key the player presses; none most of the time.
    std::optional<BoundAction> listening;
    // What the settings screen tells the player about the last binding ("" for nothing).
    std::string message;
    // Grows with every change, so a screen redraws its labels only when something changed.
    uint32_t serial = 0;

    static GameSettings& current();

    // Reads every setting from the store, checking each: a value out of range is
    // clamped (a key binding out of range or taken twice goes back to its default),
    // with one log line per value. Then applies the volumes.
    void load();
    // The volumes into the audio model, with the sound switch's mute over both.
    void apply() const;

    void set_music_volume(int32_t percent);
    void set_effects_volume(int32_t percent);
    void set_look_sensitivity(float slider_value);
    float look_slider_value() const { return float(look_sensitivity) / 10.0f; }
    void set_invert_look(bool on);
    void set_fullscreen(bool on);
    void set_large_captions(bool on);
    void set_quality(int32_t q);  // clamped to kAuto..kLow
    void next_quality() { set_quality((quality + 1) % kQualities); }
    static const char* quality_name(int32_t q);  // "auto", "high", "medium", "low"
    // Binds `action` to `key`: refused, with the reason for the player, when the key is
    // not a keyboard key or another action (or the arrow keys' walking) already has it.
    // Returns "" when bound.
    std::string rebind(BoundAction action, int32_t key);
    // The binding of `action` waits for the next key the player presses.
    void listen_for(BoundAction action);
    // The key the player pressed while a binding listens: rebinds it, stops listening and
    // says how it went in `message`. False (the key is the game's) when nothing listened.
    bool offer_key(int32_t key);

    // The action a key stands for: a binding, else one of the fixed keys; none otherwise.
    std::optional<BoundAction> action_for_key(int32_t key) const;
    // The action a fixed key (arrows, Right Shift) always stands for.
    static std::optional<BoundAction> fixed_key(int32_t key);

    static const char* action_label(BoundAction a);  // "Walk forward"
    static std::string key_name(int32_t key);         // "W", "Left Shift", "key 100"
    static std::string_view key_pref(BoundAction a);  // "keyForward"
};
