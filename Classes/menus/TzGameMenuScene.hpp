#pragma once
// The game menu: the three mini-games, each a picture with its caption, and a home button.
#include "ScreenLayer.hpp"

class TzGameMenuScene : public Screen<TzGameMenuScene> {
  public:
    enum Tag { kGame1Tag = 20, kGame2Tag = 21, kGame3Tag = 22, kHomeTag = 23 };
    // The screens of the three games, in button order.
    static constexpr const char* kGameScreens[3] = {"TzMooncake", "TzCardScene", "MooncakeLayer"};

    bool init() override;
    void onEnter() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void keyBackClicked() override { repleaceMain(); }

    void repleaceGame1();
    void repleaceGame2();
    void repleaceGame3();
    void repleaceMain();
    void removeHand(eng::Node* sprite);

    bool touchOpen = true;
    eng::Sprite* caption1 = nullptr;
    eng::Sprite* caption2 = nullptr;
    eng::Sprite* caption3 = nullptr;

  private:
    // A game button: its picture or its caption contains the point, while the buttons are open.
    bool hitGame(int tag, const eng::Sprite* caption, eng::Point p) const;
    void pressGame(int tag, const char* event, bool eventFirst, void (TzGameMenuScene::*then)());
    // Music off and the game's scene in; when the game cannot be set up, the buttons open
    // again and the menu's music plays again.
    void startGame(int tag, const char* className);
};
