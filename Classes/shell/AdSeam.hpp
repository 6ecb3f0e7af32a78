#pragma once
// Where the ad and recommendation service plugs into the shell. Until a service is installed
// every hook does nothing: the launch skips the fetch and the main menu shows no popup.
#include <memory>

#include "AppConfig.hpp"

namespace eng {
class Node;
}

class AdService {
  public:
    virtual ~AdService() = default;
    // Launch step: configure the service (list address from config.adServerBase, request
    // data, display order) and start its background fetch. Must not wait for the fetch.
    virtual void startAtLaunch(const AppConfig& config) = 0;
    // The main menu's `showads`, 1 s after it entered the stage: shows the popup on `parent`
    // if allowed; true when it was shown.
    virtual bool showOn(eng::Node* parent) = 0;
    // The application object is being destroyed: release the service singleton. The same
    // installed service may see startAtLaunch() again afterwards (a new application object
    // in the same process: the tests, a player that restarts).
    virtual void release() = 0;
};

// The installed service, or null: at first the app's own (defaultAdService). Installing
// replaces (and destroys) the previous one.
AdService* adService();
void setAdService(std::unique_ptr<AdService> service);
// Installs `service` and hands back the one it replaces (tests put the real one back).
std::unique_ptr<AdService> exchangeAdService(std::unique_ptr<AdService> service);
// The recommendation service of plugins/ads.
std::unique_ptr<AdService> makePublicAdService();
// The service installed until another is: defined on top of the app (Classes/ScreenTable.cpp)
// as the recommendation service, so the shell does not depend on the plugin.
std::unique_ptr<AdService> defaultAdService();
