// The analytics start-up: log switch on, dependency check, collection on when all is there.
#include "analytics/analytics_startup.h"

#include <exception>

#include "analytics/logging.h"
#include "engine/core/log.h"

void FirebaseHandler::start() { initializeFBDelay(); }

void FirebaseHandler::initializeFBDelay() { invoke("initializeFB", 2.0f); }

void FirebaseHandler::initializeFB() {
    try {
        fd::Log::set_enabled(true);
        // The answer comes back in a later frame; the handle reads as none if this
        // component has gone with its scene by then.
        fd::Ref<FirebaseHandler> self(this);
        fd::AnalyticsSdk::check_and_fix_dependencies([self](fd::DependencyStatus status) {
            FirebaseHandler* h = self.get();
            if (!h) return;
            fd::world().guarded(h, "initializeFB", [&] {
                h->dependencyStatus = status;
                if (status == fd::DependencyStatus::Available) h->InitializeFirebase();
                else
                    fd::Log::error(std::string("Analytics: could not resolve all dependencies: ") +
                                   fd::dependency_status_name(status));
            });
        });
    } catch (...) {
        Logging::Log("Analytics: initialisation failed.");
    }
}

void FirebaseHandler::InitializeFirebase() {
    fd::Log::info("Analytics: enabling data collection.");
    fd::AnalyticsSdk::set_collection_enabled(true);
    firebaseInitialized = true;
}

void FirebaseHandler::bind(fd::Bind<FirebaseHandler>& b) {
    b.field("dependencyStatus", &FirebaseHandler::dependencyStatus,
            {{"Available", 0}, {"Disabled", 1}, {"OutputUnwritable", 2}, {"Other", 7}})
        .field("firebaseInitialized", &FirebaseHandler::firebaseInitialized)
        .op("initializeFBDelay", &FirebaseHandler::initializeFBDelay)
        .op("initializeFB", &FirebaseHandler::initializeFB);
}

FD_REGISTER(FirebaseHandler);
