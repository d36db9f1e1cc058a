// The ad tester component: loads, shows and listens, one log line per answer.
#include "engine/sdk/ads_tester.h"

#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_mediation.h"
#include "engine/core/log.h"

namespace fd {
namespace {

// Turns format words into calls on two ad networks, direct and mediation, and logs each answer the
// networks give back. The direct side keeps what it loads in one slot per format, and showing or
// destroying acts on whatever that slot holds. The mediation side keeps no ad here: starting it
// subscribes to the network's shared events, which report later loads and shows. Start mediation
// before loading or showing through it, so that these answers have listeners.
void say(const std::string& text) { Log::info("ad tester: " + text); }

// Subscribes one log line to each event of a loaded ad. The handlers copy the name and do not
// capture the ad, so they form no ownership cycle that would keep it alive.
template <class Ad>
void listen(const std::shared_ptr<Ad>& ad, const std::string& name) {
    ad->events.opened.add([name] { say(name + " opened"); });
    ad->events.clicked.add([name] { say(name + " clicked"); });
    ad->events.closed.add([name] { say(name + " closed"); });
    ad->events.failed_to_open.add([name](const AdError& e) { say(name + " failed to open: " + e.to_string()); });
}

}  // namespace

// Full-screen formats share one callback builder and fill their slot when the answer arrives;
// banner and mrec create or reuse a view at once and load into that.
void AdSandboxTester::loadDirect(std::string format) {
    Ref<AdSandboxTester> self(this);
    std::string name = "direct " + format;
    // Two nested lambdas: the outer takes the slot to fill as a pointer to member, the inner is
    // the callback the network receives. Both are generic, so the same code serves three ad types.
    auto answer = [self, name](auto member) {
        return [self, name, member](auto ad, const std::optional<AdError>& error) {
            if (!ad) return say(name + " failed to load: " + (error ? error->to_string() : std::string()));
            say(name + " loaded");
            // Listening comes before the slot is filled and does not depend on it, so the ad's
            // events are logged even when the component is gone.
            listen(ad, name);
            // The answer may arrive after the component has been destroyed, so the reference is
            // tested before writing through it. A newer ad replaces the slot's previous one.
            if (self) self.get()->*member = ad;
        };
    };
    if (format == "interstitial") DirectAds::load_interstitial("tester", {}, answer(&AdSandboxTester::interstitial_));
    else if (format == "rewarded") DirectAds::load_rewarded("tester", {}, answer(&AdSandboxTester::rewarded_));
    else if (format == "appopen") DirectAds::load_app_open("tester", {}, answer(&AdSandboxTester::app_open_));
    else if (format == "banner" || format == "mrec") {
        // A reference to the slot, so that the assignment below stores the new view in the
        // component.
        auto& view = format == "banner" ? banner_ : mrec_;
        // A live view is reused and only loads again. Its handlers are added at creation alone;
        // adding them on each load would log every answer twice after the second call.
        if (!view || view->destroyed()) {
            view = DirectAds::create_banner_view("tester", format == "banner" ? AdSize::banner() : AdSize::medium_rectangle(),
                                                 AdPosition::Bottom);
            view->events.loaded.add([name] { say(name + " loaded"); });
            view->events.load_failed.add([name](const AdError& e) { say(name + " failed to load: " + e.to_string()); });
        }
        view->load({});
    } else {
        Log::error("ad tester: no direct format \"" + format + "\"");
    }
}

// An empty slot and a word with no branch here end in the same "nothing to show" line; that
// includes banner and mrec.
void AdSandboxTester::showDirect(std::string format) {
    std::string name = "direct " + format;
    if (format == "interstitial" && interstitial_) interstitial_->show();
    else if (format == "appopen" && app_open_) app_open_->show();
    else if (format == "rewarded" && rewarded_)
        rewarded_->show([name](const AdReward& r) { say(name + " earned " + std::to_string(static_cast<int>(r.amount)) + " " + r.type); });
    else say(name + " has nothing to show");
}

// The slot keeps its pointer after the destroy. For banner and mrec, the next loadDirect sees
// destroyed() and builds a new view. An empty slot or unknown word does nothing.
void AdSandboxTester::destroyDirect(std::string format) {
    if (format == "interstitial" && interstitial_) interstitial_->destroy();
    else if (format == "rewarded" && rewarded_) rewarded_->destroy();
    else if (format == "appopen" && app_open_) app_open_->destroy();
    else if (format == "banner" && banner_) banner_->destroy();
    else if (format == "mrec" && mrec_) mrec_->destroy();
}

void AdSandboxTester::startMediation(std::string app_key) {
    MediationAds::validate_integration();
    MediationEvents& ev = MediationAds::events();
    // The flag belongs to this component, and the handlers capture nothing from it, so they can
    // still run after it is gone.
    if (!listening_) {  // handlers are never removed: subscribe once
        listening_ = true;
        ev.sdk_initialization_completed.add([] { say("mediation started"); });
        ev.interstitial.ready.add([] { say("mediation interstitial ready"); });
        ev.interstitial.load_failed.add([](const MediationError* e) { say("mediation interstitial failed to load: " + (e ? e->to_string() : "")); });
        ev.interstitial.opened.add([] { say("mediation interstitial opened"); });
        ev.interstitial.closed.add([] { say("mediation interstitial closed"); });
        ev.rewarded_video.availability_changed.add([](bool on) { say(std::string("mediation rewarded available ") + (on ? "true" : "false")); });
        ev.rewarded_video.clicked.add([](const MediationPlacement* p) { say("mediation rewarded clicked " + (p ? p->name : "")); });
        ev.rewarded_video.rewarded.add([](const MediationPlacement* p) {
            say("mediation rewarded earned " + (p ? std::to_string(p->reward_amount) + " " + p->reward_name : ""));
        });
        ev.rewarded_video.closed.add([] { say("mediation rewarded closed"); });
        ev.banner.loaded.add([] { say("mediation banner loaded"); });
        ev.banner.load_failed.add([](const MediationError* e) { say("mediation banner failed to load: " + (e ? e->to_string() : "")); });
        ev.impression.succeeded.add([](const ImpressionData* d) { say("mediation impression " + (d ? d->ad_unit : "")); });
    }
    // Started after subscribing, so a completion reported during the call itself is logged too.
    MediationAds::init(app_key);
}

// Rewarded videos are not requested here; the availability handler reports when one can be shown.
void AdSandboxTester::loadMediation(std::string format) {
    if (format == "interstitial") MediationAds::load_interstitial();
    else if (format == "banner") MediationAds::load_banner(AdSize::banner(), MediationBannerPosition::Bottom);
    else Log::error("ad tester: the mediation network loads no \"" + format + "\" (banner or interstitial)");
}

void AdSandboxTester::showMediation(std::string format) {
    if (format == "interstitial") MediationAds::show_interstitial("tester");
    else if (format == "rewarded") MediationAds::show_rewarded_video("tester");
    else Log::error("ad tester: the mediation network shows no \"" + format + "\" (interstitial or rewarded)");
}

void AdSandboxTester::gatherConsent() {
    auto* consent = get_component<ConsentController>();
    if (!consent) return Log::error("ad tester: no ConsentController on " + game_object().path());
    // Captures nothing, and reads the status when the answer arrives, so the line shows the state
    // after gathering rather than before.
    consent->gather_consent({}, [](const std::optional<std::string>& error) {
        say("consent " + (error ? "failed: " + *error : std::string("gathered")) + ", status " +
            consent_status_name(ConsentController::status()));
    });
}

void AdSandboxTester::bind(Bind<AdSandboxTester>& b) {
    b.op("loadDirect", &AdSandboxTester::loadDirect)
        .op("showDirect", &AdSandboxTester::showDirect)
        .op("destroyDirect", &AdSandboxTester::destroyDirect)
        .op("startMediation", &AdSandboxTester::startMediation)
        .op("loadMediation", &AdSandboxTester::loadMediation)
        .op("showMediation", &AdSandboxTester::showMediation)
        .op("gatherConsent", &AdSandboxTester::gatherConsent);
}
FD_REGISTER(AdSandboxTester);

}  // namespace fd
