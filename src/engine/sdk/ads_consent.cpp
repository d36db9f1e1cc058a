// The sandbox consent step: refresh, the consent form and its answer, all delivered
// through the ad sandboxes' queue.
#include "engine/sdk/ads_consent.h"

#include <memory>

#include "engine/sdk/ads_internal.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace fd {
namespace {

using Done = std::function<void(const std::optional<std::string>&)>;

// One record serves every controller. `waiting` fills only when a form opens or is already open,
// and closing the form empties it, so a non-zero `form` and a non-empty `waiting` go together.
struct Consent {
    ConsentConfig config;
    std::optional<ConsentRequest> last;
    std::vector<Done> waiting;  // requests whose form is showing
    uint64_t form = 0;          // the form now showing, 0 = none
    uint64_t next_form = 1;
    bool answered = false;      // the player has answered a form: it is not asked again
};

Consent& consent() { return Engine::held<Consent>(Layer::Sdk); }
Consent& touched() { return ads_detail::touched<Consent>(); }

// An empty error text still reaches the completion as an error but writes no log line; a null
// `done` is allowed.
void finish(const Done& done, const std::optional<std::string>& error) {
    if (error && !error->empty()) Log::engine(LogLevel::Error, "consent sandbox: error popup: " + *error);
    if (done) AdSandbox::run_guarded("consent gathered", [&] { done(error); });
}

// Does nothing when no form is open, so a second close cannot run the completions again.
void close_form(ConsentStatus answer) {
    Consent& c = consent();
    if (!c.form) return;
    c.form = 0;
    c.answered = true;
    // A decline after an earlier agreement (from the privacy options) withdraws it.
    c.config.status = answer == ConsentStatus::Obtained ? ConsentStatus::Obtained : ConsentStatus::Required;
    // The list leaves the shared record before a completion runs, so one that leads to another
    // form, or to a reset, cannot change the list being walked.
    auto waiting = std::move(c.waiting);
    c.waiting.clear();
    for (const Done& done : waiting) finish(done, std::nullopt);
}

// A configured form error fails this request alone, even while a form is showing for others.
void open_form(const Done& done) {
    Consent& c = consent();
    if (!c.config.form_error.empty()) return finish(done, c.config.form_error);
    c.waiting.push_back(done);
    if (c.form) return;  // one form answers every request waiting for it
    c.form = c.next_form++;
    if (!Application::headless()) return;  // the front-end answers it
    uint64_t form = c.form;
    ads_detail::deliver_after(c.config.latency, "consent form answered", [form] {
        // The id ties the delayed answer to its own form. If form 1 was closed early and form 2 is
        // now open, the answer meant for 1 finds 2 and is dropped.
        if (consent().form == form) close_form(consent().config.form_answer);
    });
}

bool may_request() {
    ConsentStatus s = consent().config.status;
    return s == ConsentStatus::Obtained || s == ConsentStatus::NotRequired;
}

}  // namespace

const char* consent_status_name(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "?";
}

bool ConsentController::can_request_ads() const { return may_request(); }

ConsentStatus ConsentController::status() { return consent().config.status; }

ConsentConfig& ConsentController::config() { return touched().config; }

const std::optional<ConsentRequest>& ConsentController::last_request() { return consent().last; }

void ConsentController::set_situation(ConsentStatus s) {
    touched().answered = false;  // what the tester sets is all the device has kept
    ConsentConfig& c = touched().config;
    c.status = s;
    c.form_answer = s == ConsentStatus::Required ? ConsentStatus::Required : ConsentStatus::Obtained;
}

// True means the answer was queued, not applied. Of two answers queued for one form, the first
// delivered closes it and the other no longer matches.
bool ConsentController::answer_form(ConsentStatus answer) {
    uint64_t form = consent().form;
    if (!form) return false;
    ads_detail::deliver_after(0, "consent form answered", [form, answer] {
        if (consent().form == form) close_form(answer);
    });
    return true;
}

// The latency is read at the call, the errors and status at delivery. With the default 0.2, a
// first headless run takes 0.2 s to refresh and 0.2 s for the form; a later one ends after the
// refresh.
void ConsentController::gather_consent(const ConsentRequest& request, Done done) {
    Consent& c = touched();
    c.last = request;
    ads_detail::deliver_after(c.config.latency, "consent information refreshed", [done] {
        Consent& c = consent();
        // Tested before the status, so a failed refresh reports an error even when ads may already
        // be requested.
        if (!c.config.refresh_error.empty()) return finish(done, c.config.refresh_error);
        if (may_request()) return finish(done, std::nullopt);
        if (c.config.status == ConsentStatus::Unknown) c.config.status = ConsentStatus::Required;
        // After a decline this completes without an error though the status is still Required, so
        // callers must ask can_request_ads() rather than rely on the missing error.
        if (c.answered) return finish(done, std::nullopt);
        open_form(done);
    });
}

// Skips the refresh, the status and the earlier answer; only a form error keeps the form from
// opening.
void ConsentController::show_privacy_options(Done done) {
    ads_detail::deliver_after(consent().config.latency, "privacy options shown", [done] { open_form(done); });
}

bool ConsentController::answered() { return consent().answered; }

void ConsentController::restore_answer(ConsentStatus answer) {
    if (answer != ConsentStatus::Obtained && answer != ConsentStatus::Required) return;
    Consent& c = touched();
    // A refresh turns Unknown into Required, so a restore has to come before the first gathering
    // delivers or it is ignored.
    if (c.config.status != ConsentStatus::Unknown) return;  // the device's own record stands
    c.answered = true;
    c.config.status = answer;
}

void ConsentController::bind(Bind<ConsentController>&) {}
FD_REGISTER(ConsentController);

namespace ads_detail {

// Requests still waiting are dropped, their completions never run.
void consent_reset() {
    Consent& c = consent();
    auto waiting = std::move(c.waiting);
    waiting.clear();
    c = Consent{};
}

bool consent_form_open() { return consent().form != 0; }

}  // namespace ads_detail

}  // namespace fd
