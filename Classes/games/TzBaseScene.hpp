#pragma once
// The frame every mini-game derives from: the stop button and the back key, the pause panel
// (veil, board, back-to-menu and continue buttons dropping in with a bounce), the freeze of the
// whole director behind it, the way back to the game menu and the replay dialog hook.
//
//     class TzMooncake : public Screen<TzMooncake, TzBaseScene> {
//       public:
//         bool init() override;   // TzBaseScene::init() first; game children below z 196
//         bool onTouchBegan(const eng::Touch& touch) override;
//         void touchTakenAway() override;   // end a drag in progress
//     };
//
// Panel states, frame by frame. The frame keeps the state alone; the flags are read from it:
//
//     state     stopOpen gamePaused director  entered by                 left by
//     Playing   true*    false      running   set-up, openTouch          showStop (stop button, back key)
//     Opening   false    false      running   showStop                   pauseGame, 1.15 s later
//     Paused    false    true       paused    pauseGame                  contineGame, backSecondMenu
//     Closing   false    false      running   contineGame                openTouch, 0.3 s later
//     Gone      false    false      running   backSecondMenu
//     Dialog    false    false      running   showAgin (replay dialog)
//
// * unless the game forbids the panel during a phase of its own: it clears stopOpen, and sets
// it again to allow the panel, which only counts while playing (so the panel never opens
// twice); openTouch allows it again too.
//
// Outside Playing the game's own touch handling is off. A game switches it with
// setTouchEnabled (this class's, which hides the layer's): outside Playing the request does not
// reach the layer; when play resumes openTouch switches touch on, whatever was asked meanwhile.
#include "ScreenLayer.hpp"

class TzBaseScene : public ScreenLayer {
  public:
    static constexpr int kVeilTag = 100;
    static constexpr int kStopTag = 1000;
    static constexpr int kBackMenuTag = 1200;
    static constexpr int kContinueTag = 1300;
    static constexpr int kBoardTag = 1500;
    static constexpr int kVeilZ = 196;
    static constexpr int kStopZ = 2000;
    static constexpr int kBoardZ = 2000;
    static constexpr int kPanelButtonZ = 2006;
    // Places of the panel's pieces, up (out of sight) and down (open); x as a fraction of the
    // visible width.
    struct PanelPlace {
        float xOfWidth;
        float upY;
        float downY;
    };
    static constexpr PanelPlace kBackMenuPlace{0.4f, 950, 389};
    static constexpr PanelPlace kContinuePlace{0.6f, 945, 384};
    static constexpr PanelPlace kBoardPlace{0.5f, 1048, 487};

    enum class Panel { Playing, Opening, Paused, Closing, Gone, Dialog };

    // Layer set-up, the flags, the veil, the stop button and the panel's pieces out of sight.
    // No touch handling and no atlas: the game switches its touch on.
    bool init() override;
    // The back key is enabled, then the layer's own enter handling.
    void onEnter() override;
    // Touch, once on, is the layer's own: a targeted handler at priority 0 that does not
    // swallow. It claims every touch and does nothing else; games replace the callbacks.
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchMoved(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    // showStop.
    void keyBackClicked() override;

    // Opens the panel (stop button, back key): nothing unless stopOpen. The game's touch goes
    // off (a drag in progress ends first, touchTakenAway), the pieces drop in for 0.65 s and
    // 0.5 s later the director freezes (pauseGame).
    void showStop();
    // The director pauses, every effect stops (the music goes on), gamePaused is set.
    void pauseGame();
    // Continue: nothing unless gamePaused. The director resumes, click, the pieces go back out
    // (nothingShow) and 0.3 s later openTouch.
    void contineGame();
    void nothingShow();
    // Back to the game menu: nothing unless gamePaused. The director resumes, effects and
    // music stop, click, and the game menu replaces the scene plainly.
    void backSecondMenu();
    // stopOpen and the layer's touch handling on again.
    void openTouch();
    // Stores the code, clicks, and `delay` seconds later lays the replay dialog over the
    // scene (showAgin).
    void aginGame(float delay, int code);
    void showAgin();

    // The game's touch switch (hides eng::Layer::setTouchEnabled for the games): applied at
    // once while playing; outside Playing it does not reach the layer.
    void setTouchEnabled(bool enabled);

    Panel panel() const { return panel_; }
    // The panel is opening, up or closing, or the game is being left or replayed.
    bool panelShown() const { return panel_ != Panel::Playing; }

    // The stop button and the back key may open the panel: playing and not forbidden by the
    // game. Assigning false forbids the panel, true allows it again.
    class StopOpen {
      public:
        operator bool() const { return frame_.panel_ == Panel::Playing && !frame_.panelForbidden_; }
        StopOpen& operator=(bool open) {
            frame_.panelForbidden_ = !open;
            return *this;
        }
        StopOpen(const StopOpen&) = delete;

      private:
        friend class TzBaseScene;
        explicit StopOpen(TzBaseScene& frame) : frame_(frame) {}
        TzBaseScene& frame_;
    };
    // The panel has paused the director.
    class GamePaused {
      public:
        operator bool() const { return frame_.panel_ == Panel::Paused; }
        GamePaused(const GamePaused&) = delete;

      private:
        friend class TzBaseScene;
        explicit GamePaused(const TzBaseScene& frame) : frame_(frame) {}
        const TzBaseScene& frame_;
    };
    StopOpen stopOpen{*this};
    const GamePaused gamePaused{*this};
    int aginType = 0;

  protected:
    // The frame takes the touch away from the game (the panel or the replay dialog opens):
    // no moved or ended follows for the touch held now. A game with a drag in progress ends
    // it here as if the finger had been lifted elsewhere.
    virtual void touchTakenAway() {}

  private:
    void takeTouchAway();
    eng::Point placeOf(const PanelPlace& place, bool down) const;

    Panel panel_ = Panel::Playing;
    // The game's own phase forbids the panel (stopOpen cleared by the game).
    bool panelForbidden_ = false;
};
