#pragma once
// The recommended-app popup: slides up from below the screen with the picture the ad
// service downloaded, counts five seconds down and removes itself. A touch on the picture
// slides it away upwards, removes it and asks the host to download the app. Its touch handler
// runs before every other one and does not swallow, so the menu below still gets the touch.
#include <climits>
#include <string>

#include "engine/input/Touch.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/widgets/Label.hpp"

class TzCommendSprite : public eng::Sprite, public eng::TouchDelegate {
  public:
    static constexpr const char* kBackground = "plugs/ads/images/Ad_bg.png";
    static constexpr int kTouchPriority = INT_MIN + 1;

    // Reads the ad entry from the service's cache (getLocalAds) for the name, address and
    // package, then sets the popup up with the picture; null when the set-up fails.
    static eng::Ptr<TzCommendSprite> CreateSpriteWithTexture(const eng::Ptr<eng::Texture>& texture);
    ~TzCommendSprite() override;

    bool initSpriteWithTexture(const eng::Ptr<eng::Texture>& texture);
    std::string typeName() const override { return "TzCommendSprite"; }
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void setAppUrl(const std::string& text) { appUrl = text; }
    void setAppName(const std::string& text) { appName = text; }
    void setAppPackage(const std::string& text) { appPackage = text; }
    const std::string& getAppUrl() const { return appUrl; }
    const std::string& getAppName() const { return appName; }
    const std::string& getAppPackage() const { return appPackage; }

    void updateNumber(eng::Seconds sinceLast);
    void remome();
    void sendMSGDownApp();

    eng::Sprite* adSprite = nullptr;
    eng::Label* countLabel = nullptr;
    int countdown = 5;

  private:
    std::string appUrl, appName, appPackage;
};
