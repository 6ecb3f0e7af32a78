#pragma once
// The replay dialog a game lays over its own scene (TzBaseScene::aginGame): a veil, a board, a
// replay button and a home button dropping in from above. While it is up it takes every touch
// before anything below it; it leaves the scene once, for a new game or for the game menu.
#include "ScreenLayer.hpp"

class TzAginScene : public Screen<TzAginScene> {
  public:
    static constexpr int kBoardTag = 120;
    static constexpr int kReplayTag = 130;
    static constexpr int kHomeTag = 140;
    static constexpr int kTouchPriority = -1000;

    // Kinds of game replay restarts, from the codes of aginGame.
    enum Kind { kFeedingGame = 0, kCardGame = 1, kWordCakeGame = 2 };

    // Makes the dialog, sets its kind from `code` and adds it to `scene` (default z, no tag).
    // Answers `scene` (also when the dialog could not be made).
    static eng::Scene* creatWithScene(eng::Scene* scene, int code);
    // The screen a kind restarts ("" for none).
    static const char* replayScreen(int kind);

    // Layer set-up, touch on, the veil, then showButton.
    bool init() override;
    // Board, replay and home button, each falling 561 with a bounce over 1 s.
    void showButton();
    // 500 -> 0, 600 -> 1, 700 -> 2; any other code leaves gameKind alone.
    void gam3(int code);

    // Priority -1000, swallowing: nothing below the dialog sees a touch.
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;

    int gameKind = 0;

  private:
    // Changes the scene once; later requests (a second touch during the change) do nothing.
    void leaveFor(const std::string& className);
    bool left_ = false;
};
