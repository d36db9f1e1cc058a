// The game's sound components as the model sees them: which piece a scene plays, a step's
// work heard while held, its chime and its own sound when done, the wrong thing's buzz,
// the countdown's ticks.
#include <gtest/gtest.h>

#include "app/frontend/scene_view.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/render/highlight.h"
#include "engine/render/material.h"
#include "engine/services/prefs.h"
#include "engine/ui/navhud.h"
#include "progress/keys.h"
#include "sound/feedback_sounds.h"
#include "sound/time_of_day_sound.h"
#include "support/game_fixture.h"
#include "tasks/hands.h"

namespace fd::test {
namespace {

// The clip paths of the voices a source has now, the clip's own first.
std::vector<std::string> heard(const AudioSource& s) {
    std::vector<std::string> out;
    for (const Voice& v : s.voices()) out.push_back(v.clip ? v.clip->path() : "");
    return out;
}

class SoundComponents : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        use_game_scenes();
    }
    AudioSource& source(const std::string& path) { return *find(path)->get_component<AudioSource>(); }
};

TEST_F(SoundComponents, EachPartOfTheDayHasItsPieceAndAPausedMusicStaysPaused) {
    const char* scene = R"(
objects:
  - name: Music
    tag: gameMusic
    components: [{ type: AudioSource, clip: audio/music_menu.mid, loop: true, playOnAwake: true, group: music }]
  - name: Cue
    components:
      - type: TimeOfDaySound
        tag: gameMusic
        morning: audio/music_morning.mid
        day: audio/music_day.mid
        evening: audio/music_evening.mid
        night: audio/music_night.mid
)";
    struct Case {
        int32_t level;
        const char* piece;
    };
    for (Case c : {Case{0, "audio/music_morning.mid"}, Case{7, "audio/music_day.mid"},
                   Case{8, "audio/music_evening.mid"}, Case{15, "audio/music_night.mid"},
                   Case{99, "audio/music_morning.mid"}}) {
        Engine::get().reset();
        use_game_scenes();
        PlayerPrefs::SetInt(keys::curr_level, c.level);
        load(scene);
        frames(1);
        EXPECT_EQ(heard(source("Music")), std::vector<std::string>{c.piece}) << "level " << c.level;
    }
    EXPECT_EQ(TimeOfDaySound::part_of(-3), 0);

    // The sound switch paused the menu theme before the scene's piece was chosen; a
    // piece asked for again while it plays goes on.
    Engine::get().reset();
    use_game_scenes();
    PlayerPrefs::SetInt(keys::curr_level, 4);
    load(R"(
objects:
  - name: Music
    tag: gameMusic
    components: [{ type: AudioSource, clip: audio/music_menu.mid, loop: true, playOnAwake: true, group: music }]
  - name: Cue
    components: [{ type: TimeOfDaySound, tag: gameMusic, day: audio/music_day.mid }]
  - name: Again
    active: false
    components: [{ type: TimeOfDaySound, tag: gameMusic, day: audio/music_night.mid, always: audio/music_day.mid }]
)");
    source("Music").pause();
    frames(1);
    EXPECT_TRUE(source("Music").is_paused());
    EXPECT_EQ(heard(source("Music")), std::vector<std::string>{"audio/music_day.mid"});
    source("Music").unpause();
    const uint64_t voice = source("Music").voices().at(0).serial;
    find("Again")->set_active(true);  // "always" wins over the parts: the same piece
    frames(1);
    EXPECT_EQ(source("Music").voices().at(0).serial, voice);
}

// A player at a sink with a step held at work, and the errands' feedback object.
const char* kSink = R"(
objects:
  - { name: Player, components: [{ type: Hands }] }
  - { name: Spoon }
  - name: Feedback
    components:
      - { type: AudioSource }
      - { type: FeedbackSounds, stepDone: audio/step_done.wav, wrong: audio/wrong.wav, tick: audio/tick.wav, work: Feedback/Work }
    children:
      - { name: Work, components: [{ type: AudioSource }] }
  - { name: Cup, transform: { position: [9, 0.9, 0] } }
  - { name: Shelf, transform: { position: [-1, 0.9, 0] } }
  - name: Wash
    transform: { position: [1, 0, 0] }
    components:
      - { type: TaskStep, kind: use, action: "Wash up", hold: 1, workSound: audio/tap_water.wav, sound: audio/plate_clink.wav }
  - name: PutCup
    transform: { position: [-1, 0, 0] }
    active: false
    components:
      - { type: TaskStep, kind: put, action: "Put the cup away", thing: Cup, place: Shelf }
)";

TEST_F(SoundComponents, WorkSoundsWhileHeldAndTheStepEndsWithItsSoundAndTheChime) {
    load(kSink);
    NavHud::set_player(find("Player"));
    frames(1);
    Input::set_key(Key::Action, true);
    frames(1);
    seconds(0.4);
    EXPECT_TRUE(source("Feedback/Work").is_playing());
    EXPECT_TRUE(source("Feedback/Work").loop);
    EXPECT_EQ(heard(source("Feedback/Work")), std::vector<std::string>{"audio/tap_water.wav"});
    Input::set_key(Key::Action, false);  // let go early: the water stops, nothing is done
    frames(1);
    EXPECT_FALSE(source("Feedback/Work").is_playing());
    EXPECT_TRUE(heard(source("Feedback")).empty());

    Input::set_key(Key::Action, true);
    seconds(1.2);
    Input::set_key(Key::Action, false);
    frames(1);
    EXPECT_FALSE(source("Feedback/Work").is_playing()) << "done: the work stops";
    EXPECT_EQ(heard(source("Feedback")), (std::vector<std::string>{"audio/plate_clink.wav", "audio/step_done.wav"}));
}

TEST_F(SoundComponents, TheWrongThingBuzzesAndTheCountdownTicksThroughTheLastFifteenSeconds) {
    load(kSink);
    NavHud::set_player(find("Player"));
    // Carrying a thing that does not go there.
    find("PutCup")->set_active(true);
    find("Wash")->set_active(false);
    find("Player")->get_component<Hands>()->take(*find("Spoon"));
    frames(1);
    Input::set_key(Key::Action, true);
    frames(1);
    Input::set_key(Key::Action, false);
    frames(1);
    EXPECT_EQ(heard(source("Feedback")), std::vector<std::string>{"audio/wrong.wav"});

    source("Feedback").stop();
    int ticks = 0;
    for (float left = 17.0f; left > -0.5f; left -= 1.0f / 60) {
        FeedbackSounds::countdown(left);
        ticks += int(source("Feedback").voices().size());
        source("Feedback").stop();
    }
    EXPECT_EQ(ticks, 15);
}

// The thing a prompt names glows as the prompt comes up: over it and its parts, for a
// moment, and not again while the prompt stays.
TEST_F(SoundComponents, ThePromptsThingGlowsBrieflyAsThePromptComesUp) {
    load(R"(
objects:
  - { name: Player, components: [{ type: Hands }] }
  - name: HUD
    components:
      - { type: TaskPrompt, label: HUD/Prompt, ring: HUD/Ring, message: HUD/Message, hiddenUnder: Panel }
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Ring, components: [{ type: Image, ring: true }] }
      - { name: Message, components: [{ type: Text }] }
  - { name: Panel, active: false }
  - name: Milk
    transform: { position: [5, 0.9, 0] }
    children:
      - name: Bottle
        components:
          - { type: MeshFilter, primitive: box, size: [0.1, 0.2, 0.1] }
          - { type: MeshRenderer, material: materials/door_blue.yaml }
  - name: TakeMilk
    components: [{ type: TaskStep, kind: take, action: "Take the milk", thing: Milk }]
)");
    NavHud::set_player(find("Player"));
    frontend::SceneSnapshot scene;
    // The colour it is drawn in: its material's, lit by the glow.
    Color drawn{};
    auto bottle_flash = [&] {
        frontend::gather_scene(scene);
        for (const auto& m : scene.meshes)
            if (m.object == find("Milk/Bottle")->id()) {
                drawn = m.flash > 0 ? Highlight::lit(m.material->color, m.flash) : m.material->color;
                return m.flash;
            }
        return -1.0f;
    };
    std::string error;
    const Color own = Assets::load<Material>("materials/door_blue.yaml", error)->color;
    auto brightness = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    frames(2);
    EXPECT_EQ(bottle_flash(), 0.0f) << "far from it: no prompt, no glow";
    EXPECT_EQ(drawn, own);
    find("Player")->transform().set_position({4, 0, 0});
    seconds(0.35);
    EXPECT_GT(bottle_flash(), 0.3f);
    // Seen by day: a clear step up in brightness, warm, the alpha kept.
    EXPECT_GT(brightness(drawn) - brightness(own), 0.15f);
    EXPECT_GT(drawn.r - own.r, drawn.b - own.b) << "warmer";
    EXPECT_EQ(drawn.a, own.a);
    seconds(0.5);
    EXPECT_EQ(bottle_flash(), 0.0f) << "a moment only, though the prompt stays";
    EXPECT_EQ(drawn, own) << "back to its own colour";

    // Come up under the level's task panel, the prompt glows its thing once the panel goes.
    find("Player")->transform().set_position({-5, 0, 0});
    frames(2);
    find("Panel")->set_active(true);
    find("Player")->transform().set_position({4, 0, 0});
    seconds(1);
    EXPECT_EQ(bottle_flash(), 0.0f) << "under the panel: nobody would see it";
    find("Panel")->set_active(false);
    seconds(0.35);
    EXPECT_GT(bottle_flash(), 0.3f) << "the panel gone: now it glows";
}

// A step whose place is its bare trigger (open the fridge) or an empty spot: the small
// thing drawn nearest to it glows; not the floor under it, not one beyond reach, not the
// figure standing there.
TEST_F(SoundComponents, ABareStepGlowsTheSmallThingDrawnNearestToIt) {
    load(R"(
objects:
  - name: Player
    components: [{ type: Hands }]
    children:
      - { name: Body, components: [{ type: MeshFilter, primitive: box, size: [0.4, 1.6, 0.3] }, { type: MeshRenderer }] }
  - name: HUD
    components:
      - { type: TaskPrompt, label: HUD/Prompt, ring: HUD/Ring, message: HUD/Message }
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Ring, components: [{ type: Image, ring: true }] }
      - { name: Message, components: [{ type: Text }] }
  - name: Floor
    components: [{ type: MeshFilter, primitive: box, size: [6, 0.1, 6] }, { type: MeshRenderer }]
  - name: Fridge
    transform: { position: [0, 0.9, 0.7] }
    children:
      - { name: Body, components: [{ type: MeshFilter, primitive: box, size: [0.7, 1.8, 0.6] }, { type: MeshRenderer }] }
  - name: Shelf
    transform: { position: [2.5, 1, 0] }
    components: [{ type: MeshFilter, primitive: box, size: [0.5, 0.5, 0.5] }, { type: MeshRenderer }]
  - name: OpenFridge
    components: [{ type: TaskStep, kind: use, action: "Open the fridge" }]
)");
    NavHud::set_player(find("Player"));
    frontend::SceneSnapshot scene;
    auto flash_of = [&](const char* path) {
        for (const auto& m : scene.meshes)
            if (m.object == find(path)->id()) return m.flash;
        return -1.0f;
    };
    find("Player")->transform().set_position({5, 0, 5});
    frames(2);
    find("Player")->transform().set_position({0, 0, 0});
    seconds(0.35);
    frontend::gather_scene(scene);
    EXPECT_GT(flash_of("Fridge/Body"), 0.3f) << "the fridge, by its trigger";
    for (const char* other : {"Floor", "Shelf", "Player/Body"}) EXPECT_EQ(flash_of(other), 0.0f) << other;
}

}  // namespace
}  // namespace fd::test
