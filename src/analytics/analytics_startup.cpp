// The analytics start-up: log switch on, dependency check, collection on when all is there.
#include "analytics/analytics_startup.h"

#include <exception>

#include "analytics/logging.h"
#include "engine/core/log.h"

void AnalyticsStartup::start() { start_after_delay(); }

void AnalyticsStartup::start_after_delay() { invoke("initializeFB", 2.0f); }

void AnalyticsStartup::check_and_start() {
    try {
        fd::Log::set_enabled(true);
        // The answer comes back in a later frame; the handle reads as none if this
        // component has gone with its scene by then.
        fd::Ref<AnalyticsStartup> self(this);
        fd::AnalyticsSdk::check_and_fix_dependencies([self](fd::DependencyStatus status) {
            AnalyticsStartup* h = self.get();
            if (!h) return;
            fd::world().guarded(h, "initializeFB", [&] {
                h->dependency_status = status;
                if (status == fd::DependencyStatus::Available) h->start_sdk();
                else
                    fd::Log::error(std::string("Analytics: could not resolve all dependencies: ") +
                                   fd::dependency_status_name(status));
            });
        });
    } catch (...) {
        Logging::Log("Analytics: initialisation failed.");
    }
}

void AnalyticsStartup::start_sdk() {
    fd::Log::info("Analytics: enabling data collection.");
    fd::AnalyticsSdk::set_collection_enabled(true);
    sdk_initialized = true;
}

void AnalyticsStartup::bind(fd::Bind<AnalyticsStartup>& b) {
    b.field("dependencyStatus", &AnalyticsStartup::dependency_status,
            {{"Available", 0}, {"Disabled", 1}, {"OutputUnwritable", 2}, {"Other", 7}})
        .field("firebaseInitialized", &AnalyticsStartup::sdk_initialized)
        .op("initializeFBDelay", &AnalyticsStartup::start_after_delay)
        .op("initializeFB", &AnalyticsStartup::check_and_start);
}

FD_REGISTER_AS(AnalyticsStartup, "FirebaseHandler");
