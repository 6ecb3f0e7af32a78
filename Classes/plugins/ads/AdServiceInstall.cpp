// The ad service as the shell's seam sees it.
#include "AdSeam.hpp"
#include "PublicADS.hpp"
#include "engine/base/Log.hpp"

namespace {

// Holds no state of its own: each call goes to the shared PublicADS, which is created on first
// use.
class PublicAdService final : public AdService {
  public:
    void startAtLaunch(const AppConfig& config) override {
        PublicADS* ads = PublicADS::sharedPublicADS();
        const bool configured = !config.adServerBase.empty();
        if (configured) ads->setAdsUrl(config.adServerBase + PublicADS::kListPath);
        // Set even without a server, so the shared object is prepared although no list is fetched.
        ads->setRequestData(383, "orvale", 1, 5, -1);
        ads->setDisplayOrder(1);
        if (!configured) {
            eng::log("ads: no ad server configured, the ad list is not fetched");
            return;
        }
        // Must come after the setters: getAds() copies the address and request data as it starts.
        ads->getAds();
    }
    bool showOn(eng::Node* parent) override { return PublicADS::sharedPublicADS()->setADsShow(parent); }
    void release() override { PublicADS::releaseShared(); }
};

}  // namespace

std::unique_ptr<AdService> makePublicAdService() {
    return std::make_unique<PublicAdService>();
}
