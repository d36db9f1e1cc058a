// Routines, timed invocation and send-message: waits, time scale, ownership, ordering.
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

using Lines = std::vector<std::string>;

// Loads a small scene, Owner with a child Kid, each holding a Probe, and hands each test an empty
// journal. The tests start routines or delayed calls on these probes, advance the world with
// frames() or seconds(), then compare bumps, the journal and routine_count(). The two probe
// pointers are raw, so neither may be used once its object is destroyed.
class RoutineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal().clear();
        load(R"(
objects:
  - name: Owner
    components: [{ type: Probe, label: o }]
    children:
      - name: Kid
        components: [{ type: Probe, label: k }]
)");
        frames(1);
        // Loading and the first frame can add start-up entries; clearing again lets the tests
        // compare the whole journal exactly.
        journal().clear();
        owner = find("Owner")->get_component<Probe>();
        kid = find("Owner/Kid")->get_component<Probe>();
    }
    Probe* owner = nullptr;
    Probe* kid = nullptr;
};

// The suspended coroutine keeps its parameters as references, so the probe and the vector must
// outlive it. Three waits of 0.5 finish after about 1.5 seconds of the chosen clock, and only then
// does the probe get its bump.
Routine steps(Probe& p, std::vector<double>& when, Clock clock) {
    for (int i = 0; i < 3; ++i) {
        co_await (clock == Clock::Scaled ? wait(0.5) : wait_real(0.5));
        when.push_back(clock == Clock::Scaled ? Time::time() : Time::real_time());
    }
    p.bump();
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroRealWaitsDoNot) {
    std::vector<double> scaled, real;
    start_routine(*owner, steps(*owner, scaled, Clock::Scaled));
    start_routine(*owner, steps(*owner, real, Clock::Real));
    EXPECT_EQ(world().routine_count(), 2u);
    world().set_time_scale(0);
    // Two seconds leave room for the three real waits, 1.5 in all, while the scaled clock does not
    // move.
    seconds(2);
    EXPECT_TRUE(scaled.empty());
    EXPECT_EQ(real.size(), 3u);
    world().set_time_scale(1);
    seconds(2);
    ASSERT_EQ(scaled.size(), 3u);
    // A wait ends on the first frame at or after its due time, so the gap may be off by up to one
    // frame of 1/60 second.
    EXPECT_NEAR(scaled[1] - scaled[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(world().routine_count(), 0u);
    EXPECT_EQ(owner->bumps, 2);  // each routine bumped once
}

TEST_F(RoutineTest, WaitLastsAtLeastOneFrameAndTwoStartsRunTwoRoutines) {
    start_routine(*owner, owner->after(0));
    start_routine(*owner, owner->after(0));
    EXPECT_TRUE(journal().empty());
    frames(1);
    // The number fits a frame count: one frame in SetUp and one here make 2.
    EXPECT_EQ(journal(), (Lines{"o after 2", "o after 2"}));
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
    start_routine(*owner, owner->after(1));
    start_routine(*kid, kid->after(1));
    find("Owner/Kid")->set_active(false);  // only the kid's routine ends
    EXPECT_EQ(world().routine_count(), 1u);
    find("Owner/Kid")->set_active(true);  // and it does not come back
    seconds(1.1);
    // Started after frame 1, a one second wait takes 60 frames, hence 61.
    EXPECT_EQ(journal(), (Lines{"k disable", "k enable", "o after 61"}));
    start_routine(*owner, owner->after(1));
    world().destroy(find("Owner"));
    frames(1);
    EXPECT_EQ(world().routine_count(), 0u);
}

TEST_F(RoutineTest, DisablingOnlyTheComponentKeepsItsRoutines) {
    start_routine(*owner, owner->after(0.1f));
    owner->set_enabled(false);
    seconds(0.2);
    EXPECT_EQ(journal(), (Lines{"o disable", "o after 7"}));
}

TEST_F(RoutineTest, FaultInsideARoutineStepEndsThatRoutineAndNamesIt) {
    // The lambda captures nothing and takes the probe as a parameter, because a coroutine does not
    // keep its lambda's captures alive across a suspension.
    auto failing = [](Probe& p) -> Routine {
        co_await wait(0.1);
        p.fail();
        p.bump();  // never reached
    };
    start_routine(*owner, failing(*owner));
    seconds(0.5);
    EXPECT_EQ(world().routine_count(), 0u);
    bool named = false;
    // Both texts must stand in the same log line, so a fault on Owner with another cause does not
    // count.
    for (auto& l : log_lines()) named |= l.find("fault in Owner (Probe.") != std::string::npos &&
                                         l.find("bad index 7") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(owner->bumps, 0);  // the step after the fault never ran
}

TEST_F(RoutineTest, RoutineDeactivatingItsOwnObjectEndsCleanly) {
    auto self_stop = [](Probe& p) -> Routine {
        co_await wait(0.1);
        // Deactivating the object ends its routines, and this one is still executing at that
        // moment.
        p.game_object().set_active(false);
        co_await wait(0.1);
        p.bump();
    };
    start_routine(*owner, self_stop(*owner));
    seconds(0.5);
    EXPECT_EQ(world().routine_count(), 0u);
    EXPECT_FALSE(find("Owner")->active_self());
}

TEST_F(RoutineTest, SleepingRoutinesAreNotResumedBeforeTheyAreDue) {
    // A routine that counts its resumes: ten thousand sleepers must not be touched.
    int resumes = 0;
    auto sleeper = [](int& n) -> Routine {
        co_await wait(1000);
        ++n;
    };
    for (int i = 0; i < 10000; ++i) start_routine(*owner, sleeper(resumes));
    frames(5);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(world().routine_count(), 10000u);
}

TEST_F(RoutineTest, TimedInvocationRunsAfterScaledDelayAndIsDroppedWithItsComponent) {
    owner->invoke("bump", 0.5f);
    kid->invoke("bump", 0.5f);
    world().set_time_scale(0);
    seconds(1);
    EXPECT_EQ(owner->bumps, 0);  // held while time stands still
    world().set_time_scale(1);
    // The 0.5 delay has 0.4 behind it here and 0.6 after the next 0.2, as the second at scale zero
    // added nothing.
    seconds(0.4);
    EXPECT_EQ(owner->bumps, 0);
    // Taken before the destroy, since the Ref can be tested afterwards while the raw pointer
    // cannot.
    Ref<Probe> gone(kid);
    world().destroy(find("Owner/Kid"));
    seconds(0.2);
    EXPECT_EQ(owner->bumps, 1);
    EXPECT_FALSE(gone);
}

TEST_F(RoutineTest, InvokeOfAnUnknownOperationIsReportedAtTheCall) {
    owner->invoke("nothingLikeThis", 1);
    // No frame has run since the call, so the report does not wait for the delay of 1.
    EXPECT_TRUE(logged("fault in Owner (Probe.invoke): no operation \"nothingLikeThis\" without argument on Probe"));
}

TEST_F(RoutineTest, SendMessageCallsEveryComponentWithThatOperation) {
    GameObject* o = find("Owner");
    auto* second = o->add_component<Probe>();
    world().send_message(*o, "bump");
    world().send_message(*o, "noSuchMessage");  // nobody answers: nothing happens
    EXPECT_EQ(owner->bumps, 1);
    EXPECT_EQ(second->bumps, 1);
    EXPECT_EQ(kid->bumps, 0);  // children are not reached
}

}  // namespace
}  // namespace fd::test
