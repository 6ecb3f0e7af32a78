#pragma once
// The frame every story page derives from: the home button, the back and next arrows, the
// navigation between pages by number, the story's music codes and the three pulses. The frame
// does not hit-test the arrows; each page's touch rules do (backArrowRule / nextArrowRule, in
// the place the page's table gives them), and lead to the page before or after its own.
//
// The frame knows its page's number, and when the page is leaving: from an arrow, the home
// button or the back key on, a second navigation request does nothing, and the page's own
// actions, timers and effects are stopped before the scene is replaced.
//
//     class YStoy_five : public Screen<YStoy_five, TzStoyBaseScene> {
//       public:
//         YStoy_five() : Screen(5) {}
//         ...
//     };
#include <string>

#include "ScreenLayer.hpp"
#include "engine/base/Time.hpp"

class TzStoyBaseScene : public ScreenLayer {
  public:
    static constexpr int kBackArrowTag = 998;
    static constexpr int kNextArrowTag = 999;
    static constexpr int kArrowZ = 1000;
    static constexpr int kHomeZ = 1002;
    static constexpr int kLastPage = 16;

    // How the frame changes to a page, forwards (from the page before) or backwards (from the
    // page after). Data of the navigation table, readable for the driver and the tests.
    enum class Turn { Nothing, PageTurn, SlideInB, Plain };
    struct PageRoute {
        const char* className = nullptr;  // null: no such page
        Turn forward = Turn::Nothing;
        eng::Seconds forwardTime{0};
        Turn backward = Turn::Nothing;
        eng::Seconds backwardTime{0};
        const char* backMusic = nullptr;  // restarted before turning back into this page
    };
    // The route of page 1-16; an empty route (className null) for any other number.
    static const PageRoute& route(int page);
    // Class name of page n (1-16), "" for other numbers.
    static std::string pageClassName(int page);

    // `page` is the page's own number (1-16); 0 for a page outside the book.
    explicit TzStoyBaseScene(int page = 0) : page_(page) {}

    // The frame's set-up: home button and arrows. Neither touch handling nor an atlas.
    bool init() override;
    void onEnter() override;
    // A targeted handler at priority 0 that does not swallow.
    void registerWithTouchDispatcher() override;
    // Claims every touch and does nothing else; pages replace the touch callbacks.
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchMoved(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    // Runs homeMenuClick.
    void keyBackClicked() override;

    // Start leaving for a page: touch off, effects stopped, the arrow pulses 0.4 s, then
    // goToNext / goToBack change the scene by targetPage. Nothing while already leaving.
    void goNextScene(int page);
    void backFrontScene(int page);
    void goToNext();
    void goToBack();

    // The home button's pulse, then goHome. Nothing while already leaving.
    void homeMenuClick();
    // Stops the page's timers, its own actions and every effect, then replaces the scene with
    // the main menu's (built with the flag true), without a transition.
    void goHome();

    // Music codes 777-780 (bgmusic1-4); any other code leaves the music stopped.
    void playGroudMusc(int code);

    // After `delay`, the sprite pulses twice to `scale` and ends at scale 1.
    void wordScale(eng::Node* sprite, eng::Seconds delay, float scale);
    // After `delay`, the child with `tag` pulses twice to `scale` and rests 5 s, endlessly.
    void smallWarningScale(int tag, eng::Seconds delay, float scale);
    // After `delay`, nextAction.
    void goNextWarning(eng::Seconds delay);
    // The next arrow pulses twice every 6.04 s, the first time 5 s from now.
    void nextAction();

    int pageNumber() const { return page_; }
    // From a navigation request (arrow, home button, back key) until the page is gone.
    bool leaving() const { return leaving_; }

    int targetPage = 0;
    float warningScale = 1.0f;
    eng::MenuItemImage* homeItem = nullptr;

  protected:
    // The arrows' rules: the back arrow leads to the page before, the next arrow to the one
    // after (backFrontScene / goNextScene).
    Rule backArrowRule();
    Rule nextArrowRule();
    // Changes to page `page` at once, with the given transition: no pulse, no click, and
    // nothing of the page stopped (its effects play on, its timeline runs on during the turn,
    // but the page is leaving: it navigates no more, and pageEffect keeps it silent). Nothing
    // while already leaving.
    void changeToPage(int page, Turn turn, eng::Seconds duration, bool backwards);
    // Plays an effect unless the page is leaving (a child's call-back must not start a sound
    // that would play over the next page). Answers the effect id, -1 when nothing played.
    int pageEffect(const char* file, bool loop = false);

    // The arrow nodes (null when a page removed one).
    eng::Node* nextArrow() const { return getChildByTag(kNextArrowTag); }
    eng::Node* backArrow() const { return getChildByTag(kBackArrowTag); }

  private:
    void leaveBy(int arrowTag, int page, void (TzStoyBaseScene::*next)());
    void stopBeforeTurn();
    // The change of scene itself; answers whether it was asked of the director.
    bool turnTo(int page, Turn turn, eng::Seconds duration, bool backwards);

    int page_;
    bool leaving_ = false;
};
