// The sandbox consent step: gathering from each stored status, refresh and form
// errors, the form in a window, and the scenario steps' checks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/scenario/scenario.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_sandbox.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Runs consent gathering through a ConsentController in a small scene, steps frames until the
// callback answers, and compares the answer, the stored status and whether a form was seen. The
// component lives in the world, but the status, the configuration and the last request are reached
// through static calls, so they are set up before gathering starts. The scenario checks at the end
// only parse text and need no world, which is why they use no fixture.
class ConsentTest : public WorldTest {
protected:
    // The returned pointer belongs to the loaded world and must not be used after a world reset.
    ConsentController* controller() {
        load("objects: [{ name: Ads, components: [{ type: ConsentController }] }]\n");
        return find("Ads")->get_component<ConsentController>();
    }
    // Gathers once; the answers seen so far.
    std::vector<std::optional<std::string>> answers;
    void gather(ConsentController& c) {
        // The callback adds one entry per answer, so the size of the list shows how often it ran.
        // An entry without a value means gathering ended without an error.
        c.gather_consent({false, false, {"device-1"}},
                         [this](const std::optional<std::string>& e) { answers.push_back(e); });
    }
};

TEST_F(ConsentTest, GatheringEndsInTheStatusThePlayersSituationGives) {
    const struct {
        const char* name;
        // The status before gathering. Without a window it also settles how the form ends: Unknown
        // ends as Obtained, Required stays Required.
        ConsentStatus situation;
        // Empty means that the step succeeds. A refresh error comes before the form and leaves
        // Unknown as it was; a form error comes later, when the refresh has already turned Unknown
        // into Required.
        std::string refresh_error, form_error;
        std::optional<std::string> answer;
        ConsentStatus after;
        bool form;
    } cases[] = {
        {"already obtained", ConsentStatus::Obtained, "", "", std::nullopt, ConsentStatus::Obtained, false},
        {"not required", ConsentStatus::NotRequired, "", "", std::nullopt, ConsentStatus::NotRequired, false},
        {"first run, the player agrees", ConsentStatus::Unknown, "", "", std::nullopt, ConsentStatus::Obtained, true},
        {"required, the player declines", ConsentStatus::Required, "", "", std::nullopt, ConsentStatus::Required, true},
        {"refresh fails", ConsentStatus::Unknown, "offline", "", "offline", ConsentStatus::Unknown, false},
        {"form fails", ConsentStatus::Unknown, "", "no form", "no form", ConsentStatus::Required, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentController* cc = controller();
        ConsentController::set_situation(c.situation);
        ConsentController::config().refresh_error = c.refresh_error;
        ConsentController::config().form_error = c.form_error;
        answers.clear();
        gather(*cc);
        // Nothing is answered inside the call itself; the answer needs a frame.
        EXPECT_TRUE(answers.empty());
        bool form_seen = false;
        for (int i = 0; i < 60; ++i) {
            frames(1);
            // Sampled after each frame, because the form closes by itself here and a single look
            // at the end would miss it.
            form_seen |= AdScreen::consent_form_showing();
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.answer);
        EXPECT_EQ(ConsentController::status(), c.after);
        EXPECT_EQ(cc->can_request_ads(), c.after == ConsentStatus::Obtained || c.after == ConsentStatus::NotRequired);
        EXPECT_EQ(form_seen, c.form);
        // Where no error is expected the popup line must be absent, and the "-" only fills the
        // text searched for.
        EXPECT_EQ(logged("consent sandbox: error popup: " + c.answer.value_or("-")), c.answer.has_value());
        ASSERT_TRUE(ConsentController::last_request());
        EXPECT_EQ(ConsentController::last_request()->test_device_ids, std::vector<std::string>{"device-1"});
        // Ends the case with an empty world; cc is invalid from here on, and the next case loads
        // its own controller.
        world().reset();
    }
}

TEST_F(ConsentTest, InAWindowTheFormWaitsForThePlayerAndAnswersEveryRequestOnce) {
    struct Windowed {  // the store of this switch outlives the fixture's reset
        Windowed() { Application::set_headless(false); }
        // Runs however the test is left, so later tests are headless again.
        ~Windowed() { Application::set_headless(true); }
    } windowed;
    ConsentController* cc = controller();
    gather(*cc);
    // A second request while the first is still open: one form has to answer both.
    gather(*cc);
    // Time alone does not close the form in a window.
    seconds(5);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(AdScreen::consent_form_showing());
    EXPECT_TRUE(ConsentController::answer_form(ConsentStatus::Obtained));
    // The player's answer is accepted at once, but the callbacks wait for the next frame.
    EXPECT_TRUE(answers.empty());
    frames(1);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_FALSE(AdScreen::consent_form_showing());
    EXPECT_EQ(ConsentController::status(), ConsentStatus::Obtained);
    // The form is gone, so there is nothing left to answer and the call returns false.
    EXPECT_FALSE(ConsentController::answer_form(ConsentStatus::Obtained));
}

TEST(AdSteps, MalformedStepsAreReportedWithWhatWasExpected) {
    const struct {
        const char* line;
        const char* error;  // "" = accepted
    } cases[] = {
        {"ads direct appopen nofill latency 0.5", ""},
        {"ads mediation rewarded error", ""},
        {"ads direct popup fill", "expected \"ads direct banner|mrec|interstitial|rewarded|appopen fill|nofill|error [latency S]\""},
        {"ads direct banner sometimes", "expected \"ads direct banner|mrec|interstitial|rewarded|appopen fill|nofill|error [latency S]\""},
        {"ads direct banner fill latency", "expected \"ads direct banner|mrec|interstitial|rewarded|appopen fill|nofill|error [latency S]\""},
        {"ads direct banner fill latency -2", "expected \"latency S\" with S a number of seconds, 0 or more, found \"latency -2\""},
        {"ads mediation appopen fill", "the mediation network has no appopen ads (it has banner, interstitial and rewarded)"},
        {"ads consent maybe", "expected \"ads consent unknown|required|notrequired|obtained\""},
        {"ads showtime soon", "expected \"ads showtime S\" with S seconds, 0 or more"},
        {"ad skip", "expected \"ad finish|close|click\""},
        {"clock 4", "expected \"clock +HOURS\" with HOURS more than 0 (the clock only moves on)"},
        {"clock +0", "expected \"clock +HOURS\" with HOURS more than 0 (the clock only moves on)"},
        {"clock +4.0003", ""},
        {"expect ad direct mrec shown", "expected \"expect ad direct|mediation banner|mrec|interstitial|rewarded|appopen none|loading|loaded|showing\""},
        {"expect ad mediation mrec none", "the mediation network has no mrec ads (it has banner, interstitial and rewarded)"},
    };
    for (const auto& c : cases) {
        // A new Scenario and error list for each line, so one bad line cannot affect the next.
        Scenario s;
        std::vector<std::string> errors;
        bool ok = s.parse(c.line, "t.fds", errors);
        if (*c.error == '\0') {
            // The first error is read only if there is one, since a refused line might come
            // without a message.
            EXPECT_TRUE(ok) << c.line << ": " << (errors.empty() ? "" : errors[0]);
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.line;
            EXPECT_EQ(errors[0], std::string("t.fds:1: ") + c.error);
        }
    }
}

}  // namespace
}  // namespace fd::test
