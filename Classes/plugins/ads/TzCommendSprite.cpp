/*
 * Builds the popup from a texture and the locally stored ad entry, then lets two things end it:
 * the one-second timer or a touch on the picture. Both go through remome(), but the touch path
 * alone continues to sendMSGDownApp(), which uses the three texts copied in at creation.
 */
#include "TzCommendSprite.hpp"

#include "AdList.hpp"
#include "JNItools.hpp"
#include "PublicADS.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Log.hpp"

using namespace eng;
using namespace std::chrono_literals;

Ptr<TzCommendSprite> TzCommendSprite::CreateSpriteWithTexture(const Ptr<Texture>& texture) {
    Ptr<TzCommendSprite> popup = make<TzCommendSprite>();
    Ptr<ADS> ads = PublicADS::sharedPublicADS()->getLocalAds();
    eng::log("get ads locads");
    // An absent field becomes an empty string, which sendMSGDownApp() later checks for.
    popup->setAppUrl(ads->action.value_or(""));
    popup->setAppName(ads->title.value_or(""));
    popup->setAppPackage(ads->subtitle.value_or(""));
    eng::log("set msg");
    if (!popup->initSpriteWithTexture(texture)) return nullptr;
    return popup;
}

TzCommendSprite::~TzCommendSprite() = default;

bool TzCommendSprite::initSpriteWithTexture(const Ptr<Texture>& texture) {
    if (!initWithFile(kBackground)) return false;
    setPosition(640, -600);

    Ptr<Sprite> picture = Sprite::createWithTexture(texture);
    const Size size = contentSize();
    picture->setPosition(size.width / 2, size.height / 2);
    addChild(picture, 1);
    // A plain pointer without ownership: it relies on the picture staying a child.
    adSprite = picture.get();

    countdown = 5;
    Ptr<Label> label = Label::create("[ 5s ]", "ArialRoundedMTBold", 45);
    label->setColor({0, 0, 0});
    label->setPosition(1000, 680);
    addChild(label, 99);
    countLabel = label.get();

    runAction(moveTo(0.3s, {640, 384}));
    schedule(&TzCommendSprite::updateNumber, 1s);
    return true;
}

void TzCommendSprite::onEnter() {
    Sprite::onEnter();
    Engine::current().touch().addTargetedDelegate(this, kTouchPriority, false);
}

void TzCommendSprite::onExit() {
    Engine::current().touch().removeDelegate(this);
    Sprite::onExit();
}

bool TzCommendSprite::onTouchBegan(const Touch& touch) {
    // The picture's bounding box is in the popup's own space, so the touch is converted before the
    // test.
    const Point p = convertToNodeSpace(touch.location);
    if (adSprite && adSprite->boundingBox().containsPoint(p)) {
        runAction(sequence(moveTo(0.3s, {512, 1548}), callFunc([this] { remome(); }),
                           callFunc([this] { sendMSGDownApp(); })));
    }
    return true;
}

// Zero is displayed for a full second: ticks one to five show 4 down to 0, and the sixth removes
// the popup.
void TzCommendSprite::updateNumber(Seconds) {
    if (countdown > 0) {
        --countdown;
        countLabel->setString("[ " + std::to_string(countdown) + "s ]");
    } else {
        unschedule(&TzCommendSprite::updateNumber);
        remome();
    }
}

void TzCommendSprite::remome() {
    removeFromParentAndCleanup(true);
}

void TzCommendSprite::sendMSGDownApp() {
    // Address and name are both required; an empty package does not stop the request.
    if (appUrl.empty() || appName.empty()) return;
    const std::string message = adlist::downloadMessage(appName, appUrl, appPackage);
    JNItools::callJavaStaticStringMathod("sendMSG_downApp", message.c_str());
}
