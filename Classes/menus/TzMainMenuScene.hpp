#pragma once
// The main menu: story book, games, parents' guide and the more button; the back key asks the
// host for its quit dialog. Every screen returns here.
#include "ScreenLayer.hpp"

class TzMainMenuScene : public Screen<TzMainMenuScene> {
  public:
    // Tags of the layer's children.
    enum Tag { kStoryTag = 8, kGamesTag = 9, kMoreTag = 10, kParentsTag = 11, kStoryWhiteTag = 12 };
    // Tags inside the games button: small discs 80-88, their flickering overlays 90-98.
    static constexpr int kFirstDiscTag = 80, kFirstOverlayTag = 90;

    // A new scene holding a new menu layer; null when the layer's set-up failed. The launch
    // passes false, screens returning to the menu pass true; the flag changes nothing shown.
    static eng::Ptr<eng::Scene> scene(bool flag);

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void keyBackClicked() override;

    void showads();
    void repleaceGame();
    void repleaceStoy();
    void repleaceParent();
    void gameAction();
    void roundAction();
    void addSmallRound();
    void setOpacit(eng::Node* sprite);

    bool touchOpen = true;
    eng::Sprite* roundSprite = nullptr;
    eng::Sprite* gameSprite = nullptr;
    bool flag = false;

  private:
    // The menu's track, "bgmusic4.mp3" looping at volume 0.7.
    void playMusic();
    // Asks the loader threads for the recommended-app popup's background, kPopupPreloadDelay
    // after the menu starts running (the popup shows 1 s after it).
    void preloadPopup();
    static constexpr eng::Seconds kPopupPreloadDelay{0.5};
    void pressGames();
    void pressStory();
    void pressMore();
    void pressParents();
};
