// The player's settings: read back and checked at start, changed and stored, key
// bindings with their conflicts, and the two volumes in the audio model.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/ui/ui.h"
#include "level/caption_text.h"
#include "progress/game_settings.h"
#include "progress/keys.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// The tests change the player's settings either by storing preferences and calling load, or
// through the setters and rebind. They then compare the settings object, the stored preference and
// what the game makes of them, such as a source's volume or a caption's size. Loading repairs bad
// stored values and logs a line, while a refused rebinding answers with a message and changes no
// key.
class GameSettingsTest : public WorldTest {
protected:
    // A reference to the shared settings, not a copy, so assigning a fresh GameSettings to it
    // resets the object that the rest of the game reads.
    GameSettings& s = GameSettings::current();
};

TEST_F(GameSettingsTest, StoredValuesAreReadBackAndOutOfRangeOnesClampedWithOneLine) {
    const struct {
        // Look sensitivity is stored in tenths and kept within 5 to 60, so a stored 45 means 4.5.
        // Switches come back as 0 or 1, whatever number was stored.
        std::string_view key;
        int32_t stored;
        int32_t loaded;
        bool said;
    } cases[] = {
        {keys::music_volume, 40, 40, false},        {keys::music_volume, 150, 100, true},   {keys::music_volume, -3, 0, true},
        {keys::effects_volume, 0, 0, false},        {keys::effects_volume, 101, 100, true}, {keys::look_sensitivity, 45, 45, false},
        {keys::look_sensitivity, 0, 5, true},       {keys::look_sensitivity, 900, 60, true}, {keys::invert_look, 1, 1, false},
        {keys::invert_look, 7, 1, true},            {keys::fullscreen, -1, 0, true},       {keys::large_captions, 1, 1, false},
        {keys::render_quality, 2, 2, false},        {keys::render_quality, 9, 3, true},     {keys::render_quality, -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        PrefsStore::global().clear();
        Log::clear_capture();
        PlayerPrefs::SetInt(c.key, c.stored);
        // Starting from a fresh object keeps a value loaded by the previous case from passing for
        // this one's.
        s = GameSettings{};
        s.load();
        // Picks the field that belongs to the key. The last branch takes whatever is left as
        // large_captions, so a new key in the table needs its own branch here.
        const int32_t got = c.key == keys::music_volume       ? s.music_volume
                            : c.key == keys::effects_volume   ? s.effects_volume
                            : c.key == keys::look_sensitivity ? s.look_sensitivity
                            : c.key == keys::invert_look      ? int32_t(s.invert_look)
                            : c.key == keys::fullscreen       ? int32_t(s.fullscreen)
                            : c.key == keys::render_quality   ? s.quality
                                                              : int32_t(s.large_captions);
        EXPECT_EQ(got, c.loaded);
        // Counts every captured line, so a second message about the same value would fail the case
        // too.
        EXPECT_EQ(Log::captured().size(), c.said ? 1u : 0u);
        // Loading writes the repaired value back: a stored 150 for the music volume reads as 100
        // afterwards.
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.loaded) << "the clamped value is what is kept";
    }
    // Nothing stored: the defaults, quietly.
    PrefsStore::global().clear();
    Log::clear_capture();
    s.load();
    EXPECT_EQ(s.music_volume, 100);
    EXPECT_EQ(s.look_slider_value(), 3.0f);
    EXPECT_TRUE(Log::captured().empty());
}

TEST_F(GameSettingsTest, StoredKeyBindingsAreCheckedAndABadOneGoesBackToItsDefault) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string_view, int32_t>> stored;
        // One key code per action, in BoundAction order; walking forward is the first entry and
        // the action key the sixth. Code 26 is W, 20 is Q and 8 is E.
        std::array<int32_t, kBoundActions> keys;
        bool said;
    } cases[] = {
        {"nothing stored", {}, {26, 22, 4, 7, 225, 8, 41}, false},
        {"action on Q", {{keys::key_action, 20}}, {26, 22, 4, 7, 225, 20, 41}, false},
        {"not a keyboard key", {{keys::key_action, 9999}}, {26, 22, 4, 7, 225, 8, 41}, true},
        {"an arrow for the action", {{keys::key_action, GameSettings::kArrowUp}}, {26, 22, 4, 7, 225, 8, 41}, true},
        {"an arrow for its own walk", {{keys::key_forward, GameSettings::kArrowUp}}, {82, 22, 4, 7, 225, 8, 41}, false},
        {"one key twice", {{keys::key_forward, 20}, {keys::key_action, 20}}, {20, 22, 4, 7, 225, 8, 41}, true},
        {"on another's default", {{keys::key_forward, 8}}, {26, 22, 4, 7, 225, 8, 41}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore::global().clear();
        Log::clear_capture();
        for (auto [k, v] : c.stored) PlayerPrefs::SetInt(k, v);
        s = GameSettings{};
        s.load();
        // Comparing the whole array also shows that repairing one binding leaves the others alone.
        EXPECT_EQ(s.keys, c.keys);
        EXPECT_EQ(Log::captured().size(), c.said ? 1u : 0u);
    }
}

TEST_F(GameSettingsTest, RebindingRefusesTakenAndFixedKeysWithAMessage) {
    // The cases run in order on the same settings and build on each other: the first moves the
    // action to Q, and the checks after the loop rely on that.
    const struct {
        BoundAction action;
        int32_t key;
        std::string refusal;  // "" = bound
    } cases[] = {
        {BoundAction::Action, 20, ""},
        {BoundAction::Action, 26, "W is already used by Walk forward; choose another key."},
        {BoundAction::Sprint, GameSettings::kArrowLeft, "Left always means Walk left; choose another key."},
        {BoundAction::Sprint, GameSettings::kRightShift, ""},
        {BoundAction::Back, 2, "That key cannot be bound."},
        {BoundAction::Forward, 26, ""},  // its own key again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameSettings::action_label(c.action) + std::string(" to ") + GameSettings::key_name(c.key));
        // A copy, so a refused rebinding can be shown to have left every action's key as it was.
        const auto before = s.keys;
        EXPECT_EQ(s.rebind(c.action, c.key), c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(s.keys[size_t(c.action)], c.key);
            // A successful rebinding is stored at once, with no separate save step.
            EXPECT_EQ(PlayerPrefs::GetInt(GameSettings::key_pref(c.action)), c.key);
        } else {
            EXPECT_EQ(s.keys, before);
        }
    }
    // Bound keys stand for their actions, the fixed keys always for theirs.
    EXPECT_EQ(s.action_for_key(20), BoundAction::Action);
    EXPECT_EQ(s.action_for_key(8), std::nullopt);  // E was given up
    // The down arrow was never bound here, yet it still walks backward beside the bound key.
    EXPECT_EQ(s.action_for_key(GameSettings::kArrowDown), BoundAction::Backward);

    // Listening: the next key binds and says so; without a listener a key is the game's.
    EXPECT_FALSE(s.offer_key(15));
    s.listen_for(BoundAction::Back);
    // True means the key was taken by the listener, even though the binding is refused because Q
    // already belongs to the action.
    EXPECT_TRUE(s.offer_key(20));
    EXPECT_EQ(s.message, "Q is already used by Action; choose another key.");
    EXPECT_FALSE(s.listening);
    // A refusal ends the listening as well, so another try has to start it again.
    s.listen_for(BoundAction::Back);
    EXPECT_TRUE(s.offer_key(19));
    EXPECT_EQ(s.message, "Back: P");
    EXPECT_EQ(PlayerPrefs::GetInt(keys::key_back), 19);
}

TEST_F(GameSettingsTest, MusicAndEffectsVolumesApartUnderTheMute) {
    load(R"(
objects:
  - name: Music
    components: [{ type: AudioSource, group: music, volume: 0.5 }]
  - name: Click
    components: [{ type: AudioSource }]
)");
    AudioSource* music = find("Music")->get_component<AudioSource>();
    AudioSource* click = find("Click")->get_component<AudioSource>();
    s.set_music_volume(40);
    s.set_effects_volume(80);
    // The source's own volume times its group's share: 0.5 × 40 / 100 = 0.2. The click names no
    // group and follows the effects volume, giving 1 × 80 / 100 = 0.8.
    EXPECT_FLOAT_EQ(music->effective_volume(), 0.2f);
    EXPECT_FLOAT_EQ(click->effective_volume(), 0.8f);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::music_volume), 40);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::effects_volume), 80);
    AudioListener::volume = 0;  // the sound switch still mutes both
    EXPECT_EQ(music->effective_volume(), 0.0f);
    EXPECT_EQ(click->effective_volume(), 0.0f);
    // 4.26 is 42.6 tenths and rounds to 43. The 100 below would be 1000 tenths and stops at the
    // upper limit of 60.
    s.set_look_sensitivity(4.26f);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::look_sensitivity), 43);
    s.set_look_sensitivity(100.0f);
    EXPECT_EQ(s.look_sensitivity, 60);
}

// Captions follow the caption size as soon as it changes, and back.
TEST_F(GameSettingsTest, CaptionsGrowWithTheLargeCaptionSize) {
    load(R"(
objects:
  - name: Caption
    components: [{ type: Text, text: "Good morning!", fontSize: 30 }, { type: CaptionText }]
)");
    Text* t = find("Caption")->get_component<Text>();
    frames(1);
    EXPECT_EQ(t->font_size, 30.0f);
    s.set_large_captions(true);
    // The caption is resized while frames run, so one must pass between changing the setting and
    // reading the size.
    frames(1);
    EXPECT_FLOAT_EQ(t->font_size, 30.0f * CaptionText::kLargeScale);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::large_captions), 1);
    s.set_large_captions(false);
    frames(1);
    // Back to exactly 30, so switching the size on and off does not let the scale build up.
    EXPECT_EQ(t->font_size, 30.0f);
}

}  // namespace
}  // namespace fd::test
