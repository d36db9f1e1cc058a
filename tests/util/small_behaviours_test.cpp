// Facing the camera, the connectivity check and its listeners, the no-internet panel, and the log switch.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "support/fixture.h"
#include "util/no_internet_panel.h"
#include "util/internet_checker.h"
#include "world/look_at_camera.h"

namespace fd::test {
namespace {

// Each test builds a small scene from text, steps it by whole frames, then checks object state,
// captured log lines or what subscribed functions heard. The fixture guards state that outlives a
// test: the shared listener list and the record of heard results are emptied, and the ping address
// is swapped for a fixed one and put back. A test usually loads, runs one frame so components
// start, subscribes, triggers a check or an invoke, and steps again when the result needs time.
class SmallBehavioursTest : public WorldTest {
protected:
    // The base fixture goes first. The listener list and the record are static, so without the
    // clearing a test would start with whatever the previous one subscribed or heard.
    void SetUp() override {
        WorldTest::SetUp();
        InternetChecker::my_internet().clear();
        heard().clear();
        // Must be read before the next line overwrites it, because TearDown restores this value.
        saved_address_ = Settings::global().ping_address();
        Settings::global().set_ping_address("127.0.0.9");
    }
    void TearDown() override {
        InternetChecker::my_internet().clear();
        Settings::global().set_ping_address(saved_address_);
        WorldTest::TearDown();
    }
    // A function-local static, since the listeners are subscribed as plain static functions and
    // have no fixture instance to write to.
    static std::vector<bool>& heard() {
        static std::vector<bool> h;
        return h;
    }
    static void listen(bool available) { heard().push_back(available); }
    static void listen_too(bool available) { heard().push_back(!available); }  // hears the opposite, to tell them apart
    // Casting to a reference throws std::bad_cast if the application runs on another kind of
    // network, so a wrong set-up stops the test at once.
    ScriptedNetwork& net() { return dynamic_cast<ScriptedNetwork&>(Application::network()); }
    // Needs a loaded scene with an object called Net. The lookup is repeated on each call, so no
    // pointer is kept across a world reset.
    InternetChecker* checker() { return find("Net")->get_component<InternetChecker>(); }

    std::string saved_address_;
};

// ---- cameras and billboards ---------------------------------------------------------------

TEST_F(SmallBehavioursTest, TheMainCameraIsTheFirstLiveCameraTaggedMainCamera) {
    struct Case {
        const char* objects;
        const char* main;  // expected object, "" for none
    };
    // In turn: an untagged camera does not count, a tagged one does, a disabled component is
    // passed over, and so are an inactive object and a tagged object that has no camera, which
    // leaves C.
    const Case cases[] = {
        {"[{ name: A, components: [{ type: Camera }] }]", ""},
        {"[{ name: A, tag: MainCamera, components: [{ type: Camera }] }]", "A"},
        {"[{ name: A, tag: MainCamera, components: [{ type: Camera, enabled: false }] },"
         " { name: B, tag: MainCamera, components: [{ type: Camera }] }]",
         "B"},
        {"[{ name: A, tag: MainCamera, active: false, components: [{ type: Camera }] },"
         " { name: B, tag: MainCamera }, { name: C, tag: MainCamera, components: [{ type: Camera }] }]",
         "C"},
    };
    for (const Case& c : cases) {
        // Without the reset, a tagged camera from the previous case could still be found.
        world().reset();
        load(std::string("objects: ") + c.objects);
        Camera* cam = Camera::main();
        EXPECT_EQ(cam ? cam->game_object().name() : "", c.main) << c.objects;
    }
}

TEST_F(SmallBehavioursTest, ALabelFacesItsCameraOnceOrEveryFrame) {
    struct Case {
        const char* label;
        // The first is checked after one frame, the second after the camera has moved and another
        // frame has run.
        bool faces_at_start, follows;
    };
    const Case cases[] = {
        {"{ type: LookAtCamera }", true, true},                                   // the main camera
        {"{ type: LookAtCamera, lookOnlyOnAwake: true }", true, false},           // once
        {"{ type: LookAtCamera, lookAtCamera: Side }", true, true},               // its own camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world().reset();
        // Seen from the label, Main lies along (-2, 4, -12) and Side along (6, -1, 0). The cosine
        // between them is about -0.2, so facing the wrong camera cannot pass.
        load(std::string(R"(
objects:
  - { name: Main, tag: MainCamera, transform: { position: [0, 5, -10] }, components: [{ type: Camera }] }
  - { name: Side, transform: { position: [8, 0, 2] }, components: [{ type: Camera }] }
  - name: Label
    transform: { position: [2, 1, 2] }
    components: [)") + c.label + "]\n");
        // Only the third case mentions Side, so the expected camera is taken from the label's own
        // text.
        bool own = std::string(c.label).find("Side") != std::string::npos;
        GameObject* cam = find(own ? "Side" : "Main");
        GameObject* label = find("Label");
        // Reads the positions anew on each call, so the same check serves before and after the
        // move. A dot product above 0.9999 allows an error of roughly 0.8 degrees.
        auto facing = [&] {
            Vec3 to = (cam->transform().position() - label->transform().position()).normalized();
            return dot(label->transform().forward(), to) > 0.9999f;
        };
        frames(1);
        EXPECT_EQ(facing(), c.faces_at_start);
        // The new direction from the label is (-8, 2, 7), more than 90 degrees from either
        // starting direction, so a label that did not turn again fails the check.
        cam->transform().local_position = {-6, 3, 9};
        frames(1);
        EXPECT_EQ(facing(), c.follows);
        EXPECT_TRUE(log_lines().empty());
    }
}

TEST_F(SmallBehavioursTest, ALabelWithNoCameraAnywhereKeepsItsRotationAndSaysSoOnce) {
    // A rotation other than identity, so that a reset to the default would show up as a change.
    load(R"(
objects:
  - { name: Label, transform: { rotation: [0, 40, 0] }, components: [{ type: LookAtCamera }] }
)");
    Quat before = find("Label")->transform().local_rotation;
    // Several frames, to prove that the message is not repeated on each of them.
    frames(3);
    Quat after = find("Label")->transform().local_rotation;
    // Compared exactly, without tolerance: nothing may write to the rotation at all.
    EXPECT_EQ(std::vector<float>({after.x, after.y, after.z, after.w}),
              std::vector<float>({before.x, before.y, before.z, before.w}));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "LookAtCamera on Label: no camera assigned and no camera tagged \"MainCamera\" in the "
                               "scene; it will not turn"}));
}

// ---- the connectivity check ---------------------------------------------------------------

const char* kChecker = R"(
objects:
  - { name: Net, components: [{ type: InternetChecker }] }
)";

TEST_F(SmallBehavioursTest, NoNetworkIsHeardAsFalseWithinTheCallAndSendsNoPing) {
    load(kChecker);
    frames(1);
    InternetChecker::my_internet() += InternetListener::of(&listen);
    net().state = NetworkReachability::NotReachable;
    checker()->start_internet_check();
    // No frame runs between the call and this check, so the result has to arrive before the call
    // returns.
    EXPECT_EQ(heard(), (std::vector<bool>{false}));
    EXPECT_TRUE(net().pinged.empty());
    EXPECT_FALSE(checker()->checking());
}

TEST_F(SmallBehavioursTest, AnAnsweredPingIsHeardAsTrueOnTheNextFrameOnEitherKindOfNetwork) {
    for (NetworkReachability r : {NetworkReachability::ViaCarrierDataNetwork, NetworkReachability::ViaLocalAreaNetwork}) {
        world().reset();
        heard().clear();
        load(kChecker);
        frames(1);
        // The list survives the world reset. With the subscription of the first pass still in it,
        // the second pass would hear true twice.
        InternetChecker::my_internet().clear();
        InternetChecker::my_internet() += InternetListener::of(&listen);
        net().state = r;
        net().pinged.clear();
        checker()->internet_check();
        EXPECT_TRUE(heard().empty());
        EXPECT_EQ(net().pinged, (std::vector<std::string>{"127.0.0.9"}));
        frames(1);
        EXPECT_EQ(heard(), (std::vector<bool>{true}));
        frames(10);
        EXPECT_EQ(heard().size(), 1u);  // one check, one result
    }
}

TEST_F(SmallBehavioursTest, AnUnansweredPingFailsAfterFiveSecondsOfScaledTimeAndNeverWhileTimeStands) {
    const float dt = 0.25f;  // exact in binary, so 20 frames are exactly 5 s
    load(kChecker);
    frames(1, dt);
    InternetChecker::my_internet() += InternetListener::of(&listen);
    net().answer_pings = false;

    // With the scale at zero, the 400 frames below add up to 100 unscaled seconds, yet none of
    // them counts towards the five-second limit.
    world().set_time_scale(0);
    checker()->start_internet_check();
    frames(400, dt);
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(checker()->checking());

    world().set_time_scale(1);
    checker()->start_internet_check();  // a second check in a row: one ping in flight, one result
    // One ping from the check started while time stood still and one from this restart.
    EXPECT_EQ(net().pinged.size(), 2u);
    // 19 frames make 4.75 s, just short of the limit; the next one reaches 5 s.
    frames(19, dt);
    EXPECT_TRUE(heard().empty());
    frames(1, dt);
    EXPECT_EQ(heard(), (std::vector<bool>{false}));
    EXPECT_FALSE(checker()->checking());
    // Ten more seconds, twice the limit, in which a leftover of the replaced check would make
    // itself heard.
    frames(40, dt);
    EXPECT_EQ(heard().size(), 1u);
}

TEST_F(SmallBehavioursTest, TheLastStartedCheckerIsTheSharedOne) {
    load(R"(
objects:
  - name: Net
    components: [{ type: InternetChecker }]
    children: [{ name: Later, components: [{ type: InternetChecker }] }]
)");
    // Loading alone does not set the shared checker; it is set once the components start in the
    // first frame.
    EXPECT_FALSE(InternetChecker::latest());
    frames(1);
    EXPECT_EQ(InternetChecker::latest().get(), find("Net/Later")->get_component<InternetChecker>());
    world().destroy(find("Net/Later"));
    frames(1);
    // Net's checker still exists, but the shared one does not fall back to it.
    EXPECT_FALSE(InternetChecker::latest());
}

// ---- the listener list --------------------------------------------------------------------

TEST_F(SmallBehavioursTest, ListenersAreHeardPerSubscriptionAndGoneOnesAreSkipped) {
    // The Demo components are disabled, so the list holds only what the test adds by hand.
    load(R"(
objects:
  - { name: Panel, active: false }
  - { name: Keeper, components: [{ type: Demo, internetPanel: Panel, enabled: false }] }
  - { name: Goner, components: [{ type: Demo, internetPanel: Panel, enabled: false }] }
  - { name: Broken, components: [{ type: Demo, enabled: false }] }
)");
    auto* keeper = find("Keeper")->get_component<NoInternetPanel>();
    auto* goner = find("Goner")->get_component<NoInternetPanel>();
    auto* broken = find("Broken")->get_component<NoInternetPanel>();
    auto& ev = InternetChecker::my_internet();
    ev += InternetListener::of<&NoInternetPanel::my_listener>(*broken);  // its panel is none: it faults
    ev += InternetListener::of(&listen);
    ev += InternetListener::of<&NoInternetPanel::my_listener>(*keeper);
    ev += InternetListener::of<&NoInternetPanel::my_listener>(*keeper);
    ev += InternetListener::of<&NoInternetPanel::my_listener>(*goner);
    // Removes one of Keeper's two subscriptions, not both.
    ev -= InternetListener::of<&NoInternetPanel::my_listener>(*keeper);
    ev -= InternetListener::of(&listen);
    ev -= InternetListener::of(&listen);  // not subscribed any more: nothing happens
    EXPECT_EQ(ev.count(InternetListener::of<&NoInternetPanel::my_listener>(*keeper)), 1u);
    // The same method bound to two objects makes two different listeners; otherwise removing one
    // panel's could remove another's.
    EXPECT_NE(InternetListener::of<&NoInternetPanel::my_listener>(*keeper), InternetListener::of<&NoInternetPanel::my_listener>(*goner));
    // Five added and two removed leaves Broken, Keeper and Goner, in that order.
    EXPECT_EQ(ev.size(), 3u);

    world().destroy(find("Goner"));  // never enabled, so still subscribed when it goes
    frames(1);
    Log::clear_capture();
    ev.invoke(false);
    // The invoke itself drops the entry whose object is gone, taking the size from 3 to 2. The
    // faulting listener stays subscribed.
    EXPECT_EQ(ev.size(), 2u);
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("fault in Broken (Demo.InternetChecker.MyInternet listener)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Internet is not Available");  // the fault stopped nobody else
    EXPECT_TRUE(find("Panel")->active_self());
    EXPECT_TRUE(heard().empty());
}

TEST_F(SmallBehavioursTest, AListenerThatUnsubscribesWhileHearingCostsTheOthersNothing) {
    // A panel carrying its own Demo: hiding it disables the Demo, which unsubscribes.
    load("objects:\n  - { name: Panel, components: [{ type: Demo, internetPanel: Panel }] }\n");
    auto& ev = InternetChecker::my_internet();
    ev += InternetListener::of<&NoInternetPanel::my_listener>(*find("Panel")->get_component<NoInternetPanel>());
    ev += InternetListener::of(&listen);
    ev += InternetListener::of(&listen_too);
    // The panel's entry is removed while the list is being walked, and the entry behind it must
    // not be skipped for that.
    ev.invoke(true);
    EXPECT_FALSE(find("Panel")->active_self());
    EXPECT_EQ(heard(), (std::vector<bool>{true, false}));  // each once, in order
    EXPECT_EQ(ev.size(), 2u);
}

// ---- the no-internet panel ----------------------------------------------------------------

const char* kMenu = R"(
objects:
  - name: Net
    components:
      - { type: InternetChecker }
      - { type: Demo, internetPanel: UI/NoInternet, internet: Net }
  - name: UI
    children: [{ name: NoInternet, active: false }]
)";

TEST_F(SmallBehavioursTest, ThePanelShowsWithoutInternetAndHidesWhenItComesBack) {
    // Set before loading, because the panel starts its first check during the first frame.
    net().state = NetworkReachability::NotReachable;
    load(kMenu);
    frames(1);
    EXPECT_TRUE(find("UI/NoInternet")->active_self());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Internet is not Available"}));

    // A retry subscribes the panel's listener once more: every later result is heard twice.
    net().state = NetworkReachability::ViaLocalAreaNetwork;
    Log::clear_capture();
    find("Net")->get_component<NoInternetPanel>()->check_internet_conn();
    // A reachable network answers by ping, so the result needs a frame to arrive.
    frames(1);
    EXPECT_FALSE(find("UI/NoInternet")->active_self());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Internet is Available", "Internet is Available"}));
    EXPECT_EQ(NoInternetPanel::instance().get(), find("Net")->get_component<NoInternetPanel>());

    // Disabled, it drops one subscription.
    find("Net")->get_component<NoInternetPanel>()->set_enabled(false);
    EXPECT_EQ(InternetChecker::my_internet().size(), 1u);
}

TEST_F(SmallBehavioursTest, APanelWithoutItsCheckerSaysWhy) {
    struct Case {
        const char* demo;
        // Whether the expected line comes from a retry rather than from start-up.
        bool retry;
        const char* line;
    };
    const Case cases[] = {
        {"{ type: Demo, internetPanel: Panel }", false,
         "Demo on Box: \"internet\" names no InternetChecker; no check was started"},
        {"{ type: Demo, internetPanel: Panel, internet: Box }", true,
         "Demo on Box: CheckInternetConn found no started InternetChecker; no check was started"},
    };
    for (const Case& c : cases) {
        world().reset();
        InternetChecker::my_internet().clear();
        Log::clear_capture();
        // The checker is disabled, so it never becomes the shared one.
        load(std::string("objects:\n  - { name: Panel }\n  - { name: Box, components: [{ type: InternetChecker, "
                         "enabled: false }, ") +
             c.demo + "] }\n");
        frames(1);
        if (c.retry) {
            // Drops whatever start-up logged, so that only the retry's own line is compared.
            Log::clear_capture();
            find("Box")->get_component<NoInternetPanel>()->check_internet_conn();
        }
        EXPECT_EQ(log_lines(), (std::vector<std::string>{c.line}));
    }
}

// ---- the log switch -----------------------------------------------------------------------

TEST_F(SmallBehavioursTest, LogsStaySilentFromSceneStartUntilTheAnalyticsStartUpSwitchesThemOn) {
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        world().reset();
        // The switch is global and outlasts the world reset. Turning it on first means that a
        // false after the first frame can only come from the scene.
        Log::set_enabled(true);
        Log::clear_capture();
        load(std::string("objects:\n  - { name: Start, components: [{ type: DisableLogs, ShowLogs: ") +
             (show ? "true" : "false") + " }, { type: FirebaseHandler }] }\n");
        frames(1);
        EXPECT_EQ(Log::enabled(), show);
        Log::info("early line");
        // The switch-on is bracketed: not yet at about 1.9 s, done at about 2.1 s.
        seconds(1.9);
        Log::info("still early");
        EXPECT_EQ(logged("early line"), show);
        EXPECT_EQ(logged("still early"), show);
        seconds(0.2);
        // The pass with ShowLogs false is the telling one, as logs were already on in the other.
        EXPECT_TRUE(Log::enabled());
        Log::info("after the switch");
        EXPECT_TRUE(logged("after the switch"));
    }
}

}  // namespace
}  // namespace fd::test
