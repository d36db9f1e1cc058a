// The sandbox consent step: the stored consent status, the can-request-ads query, and
// gathering consent with a form that headless runs answer from the configuration.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace fd {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
const char* consent_status_name(ConsentStatus s);  // "Unknown", "Required", "NotRequired", "Obtained"

struct ConsentRequest {
    bool under_age_of_consent = false;
    bool debug_geography = false;
    std::vector<std::string> test_device_ids;
};

// What a tester sets. The consent status is the one stored on the device; gathering
// changes it as a real consent flow would.
struct ConsentConfig {
    ConsentStatus status = ConsentStatus::Unknown;
    // How a headless run answers the form: Obtained (the player agrees) or Required
    // (the player declines; the status stays Required).
    ConsentStatus form_answer = ConsentStatus::Obtained;
    std::string refresh_error;  // "" = the consent information refreshes
    std::string form_error;     // "" = the form loads and shows
    double latency = 0.2;       // real seconds for the refresh, and again for the form
};

// The consent step as a component on the advertising object. Gathering: refresh the
// consent information (fails with refresh_error); when ads may then be requested, done;
// otherwise a status still Unknown becomes Required, and the form is shown unless the
// player has answered it before (a decline is an answer too: it is not asked again); in
// a headless run it is answered with form_answer (in a window the front-end answers it).
// The completion runs once per request, on the main thread, with an error text or none;
// a non-empty error also shows the controller's error popup (an engine log line).
class ConsentController : public Component {
public:
    // True when the stored status is Obtained or NotRequired.
    bool can_request_ads() const;
    void gather_consent(const ConsentRequest& request, std::function<void(const std::optional<std::string>&)> done);
    // The form again, whatever was answered before (the privacy options a game offers in
    // its settings); `done` as for gathering.
    void show_privacy_options(std::function<void(const std::optional<std::string>&)> done);

    static ConsentStatus status();
    // True once the player has answered the form (agreed or declined).
    static bool answered();
    // What the device kept from an earlier run: the player agreed (Obtained) or declined
    // (Required), unless the stored status already says more than Unknown. Other
    // statuses are ignored.
    static void restore_answer(ConsentStatus answer);

    // ---- sandbox controls (tests, scenario steps, front-end) -----------------------------
    static ConsentConfig& config();
    // The scenario's `ads consent`: sets the stored status; `required` also makes the
    // player decline the form, the other three make the player agree.
    static void set_situation(ConsentStatus s);
    // The front-end's answer to the form now showing (Obtained or Required).
    static bool answer_form(ConsentStatus answer);
    static const std::optional<ConsentRequest>& last_request();

    static void bind(Bind<ConsentController>& b);
};

}  // namespace fd
