// Components that need others beside them: refused at load with file:line:col, and a
// lookup that still finds nothing at run time is a logged fault, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "support/game_fixture.h"

namespace fd::test {

// Needs an AudioSource on its own object and one on the object `speaker` points at.
class Announcer : public Component {
public:
    // May be left out in a scene: the first refused scene below sets no speaker and gets just the
    // error about its own object.
    GameObjectRef speaker;
    std::vector<GameObjectRef> echoes;
    // require<> ends in a logged fault when the component is absent, where get_component<> gives a
    // pointer to test. The last test in this file relies on that.
    void start() override { speaker->require<AudioSource>().play(); }
    // needs<> speaks of the object this component sits on. target_needs<> applies to the field
    // named just before it in the chain, so it is repeated for `echoes`; for a list the error
    // names the entry that lacks the component.
    static void bind(Bind<Announcer>& b) {
        b.needs<AudioSource>()
            .field("speaker", &Announcer::speaker)
            .target_needs<AudioSource>()
            .field("echoes", &Announcer::echoes)
            .target_needs<AudioSource>();
    }
};
// Makes the type known under its name, so that the scenes below can say `type: Announcer`.
FD_REGISTER(Announcer);

namespace {

// A file that cannot be opened gives an empty string, which then fails the search in edited()
// instead of passing unnoticed.
std::string shipped(const std::string& rel) {
    std::ifstream in(std::string(FD_DEFAULT_ASSET_DIR) + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `text` with `from` replaced by `to`; the test fails if it is not there.
std::string edited(std::string text, const std::string& from, const std::string& to = "") {
    size_t at = text.find(from);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value. The
    // test below is therefore needed: replace() at npos would throw.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class NeedsTest : public WorldTest {};

TEST_F(NeedsTest, AMissingNeedIsRefusedWhereItIsDeclared) {
    // The column shows who is at fault. A need on the own object is reported at the component
    // (4:9, its opening brace), a need on a target at the reference to it: 4:37 is the B after
    // `speaker:`, and 4:40 the B inside [A, B], since A does have an AudioSource.
    struct Case {
        std::string scene, error;
    } cases[] = {
        {"objects:\n  - name: A\n    components:\n      - { type: Announcer }\n",
         "test.yaml:4:9: Announcer needs an AudioSource component on object \"A\" as well"},
        {"objects:\n  - name: A\n    components:\n      - { type: Announcer, speaker: B }\n      - { type: AudioSource }\n"
         "  - name: B\n",
         "test.yaml:4:37: Announcer.speaker points at \"B\", which has no AudioSource component (Announcer needs one there)"},
        {"objects:\n  - name: A\n    components:\n      - { type: Announcer, echoes: [A, B] }\n      - { type: AudioSource }\n"
         "  - name: B\n",
         "test.yaml:4:40: Announcer.echoes points at \"B\", which has no AudioSource component (Announcer needs one there)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = load_errors(c.scene);
        // Exactly one error, so a missing need is neither repeated nor followed by others. ASSERT
        // also guards the errors[0] below.
        ASSERT_EQ(errors.size(), 1u) << c.scene;
        EXPECT_EQ(errors[0], c.error);
        EXPECT_TRUE(world().roots(world().scenes().active_scene()).empty()) << "a refused scene creates nothing";
    }
}

// The game's own scenes with a component taken away that their code relies on.
TEST_F(NeedsTest, TheGameScenesRefuseWhatTheirCodeCannotDoWithout) {
    // edited() replaces the first match, and result.yaml has more than one AudioSource line.
    // `from` therefore includes the line before it, to pick the one on the wanted object. The
    // mainMenu.yaml case removes nothing: it points the field at an object without an Animator.
    struct Case {
        const char* file;
        std::string from, to, error_part;
    } cases[] = {
        {"scenes/result.yaml", "      - { type: ParticleSystem, duration: 2, rate: 45 }\n", "",
         ":16:26: levelCompletedMan.passingParticle points at \"Celebration\", which has no ParticleSystem"},
        {"scenes/result.yaml", "      - { type: ParticleSystem, duration: 2, rate: 45 }\n      - { type: AudioSource }\n",
         "      - { type: ParticleSystem, duration: 2, rate: 45 }\n",
         ":16:26: levelCompletedMan.passingParticle points at \"Celebration\", which has no AudioSource"},
        {"scenes/result.yaml", "        loseClip: audio/lose.wav\n      - { type: AudioSource }\n",
         "        loseClip: audio/lose.wav\n",
         ":7:9: levelCompletedMan needs an AudioSource component on object \"Result\" as well"},
        {"scenes/mainMenu.yaml", "levelone: Canvas/Part0Panel/Levels/Level0\n", "levelone: Canvas/Part0Panel/Title\n",
         ":20:19: mainMenuMan.levelone points at \"Canvas/Part0Panel/Title\", which has no Animator"},
    };
    use_game_scenes();
    for (const Case& c : cases) {
        std::vector<std::string> errors = load_errors(edited(shipped(c.file), c.from, c.to));
        bool found = false;
        // Looks through all the errors, since taking a component away may cause others besides the
        // one expected.
        for (auto& e : errors) found |= e.find(c.error_part) != std::string::npos;
        EXPECT_TRUE(found) << c.file << ": " << (errors.empty() ? "loaded" : errors[0]);
    }
}

TEST_F(NeedsTest, ALookupThatFindsNothingAtRunTimeIsALoggedFault) {
    // B has an AudioSource, so the scene passes the check at load. C has none, and nothing refers
    // to it yet.
    load("objects:\n  - name: A\n    components:\n      - { type: Announcer, speaker: B }\n      - { type: AudioSource }\n"
         "  - name: B\n    components: [{ type: AudioSource }]\n  - name: C\n");
    // Pointed elsewhere after the load, as a script or another component could.
    find("A")->get_component<Announcer>()->speaker = find("C");
    // The fault names Announcer.start, so start() runs in these frames, after the reference was
    // changed, and not during the load.
    frames(2);
    std::vector<std::string> errors;
    for (auto& l : Log::captured())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    // Comparing the whole list also proves that the fault is logged once over the two frames and
    // that no other error came with it.
    EXPECT_EQ(errors, std::vector<std::string>{"fault in A (Announcer.start): C has no AudioSource component"});
    EXPECT_NE(find("B"), nullptr) << "the frame went on";
}

}  // namespace
}  // namespace fd::test
