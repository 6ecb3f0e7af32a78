#pragma once
// The frame every story page derives from: the home button, the back and next arrows, the
// navigation between pages by number, the story's music codes and the three pulses. The frame
// does not hit-test the arrows; each page's touch rules do (backArrowRule / nextArrowRule, in
// the place the page's table gives them), and lead to the page before or after its own.
//
// The frame knows its page's number, and when the page is leaving. One rule for every page:
// from an arrow, the home button or the back key on, a second navigation request does nothing,
// while the page's timelines, its touches (where they stay on) and their sounds go on through
// the 0.4 s pulse; the page's own actions, timers and effects are stopped as the scene is
// replaced. Once the page is replaced (by its own navigation or by anything else that replaces
// the running scene), every effect it started stops, looping ones included, and nothing it or
// its children's actions play afterwards is heard: every sound of a page goes through
// playSound, which the frame keeps track of.
//
//     class YStoy_five : public Screen<YStoy_five, TzStoyBaseScene> {
//       public:
//         YStoy_five() : Screen(5) {}
//         ...
//     };
#include <initializer_list>
#include <string>
#include <vector>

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
    // The page is being replaced (the director takes it off the stage, at once or at the start
    // of a transition): its effects stop and it plays nothing more.
    void onExitTransitionDidStart() override;
    void onExit() override;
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
    // From the moment the page's replacement was asked for, or the page left the stage: it
    // plays nothing more.
    bool replaced() const { return replaced_; }

    int targetPage = 0;
    float warningScale = 1.0f;
    eng::MenuItemImage* homeItem = nullptr;

  protected:
    // The arrows' rules: the back arrow leads to the page before, the next arrow to the one
    // after (backFrontScene / goNextScene).
    Rule backArrowRule();
    Rule nextArrowRule();
    // Changes to page `page` at once, with the given transition: no pulse, no click, and none
    // of the page's actions or timers stopped (its timeline runs on during the turn, but the
    // page is replaced: it navigates no more, its effects stop and it plays nothing more).
    // Nothing while already leaving.
    void changeToPage(int page, Turn turn, eng::Seconds duration, bool backwards);
    // Plays an effect of the page and keeps its id, so the page's effects stop when it is
    // replaced; once it is replaced nothing plays (-1).
    int playSound(const char* file, bool loop = false) override;
    // Stops every effect (the page's own among them).
    void stopSounds();
    // The narration: every effect stops, then `file` plays. Nothing once the page is replaced
    // (it must not cut the next page's sounds).
    void narrate(const char* file);

    // --- what every page shows and says: its text, its word pictures, its narration ------
    // The page's text picture, an atlas frame: z and tag 50 unless the page gives others.
    eng::Sprite* addText(const char* picture, eng::Point at, int z = 50, int tag = 50);
    // A word picture: a picture file at `at` with its tag as its z (unless `z` is given), that
    // pulses twice to `pulse` at `pulseAt` (wordScale), when the narration names it.
    struct Word {
        const char* picture = "";
        eng::Point at{};
        int tag = eng::Node::kNoTag;
        eng::Seconds pulseAt{0};
        float pulse = 1.2f;
        int z = 0;  // 0: the tag
        From from = From::File;
        eng::Sprite** keep = nullptr;  // the page's field that keeps the word
    };
    // The words in order; the sprites in the same order.
    std::vector<eng::Sprite*> addWords(std::initializer_list<Word> words);

    // The arrow nodes (null when a page removed one).
    eng::Node* nextArrow() const { return getChildByTag(kNextArrowTag); }
    eng::Node* backArrow() const { return getChildByTag(kBackArrowTag); }

  private:
    void leaveBy(int arrowTag, int page, void (TzStoyBaseScene::*next)());
    void stopBeforeTurn();
    // The page is replaced: the effects it started stop and it plays nothing more.
    void markReplaced();
    // The change of scene itself; answers whether it was asked of the director.
    bool turnTo(int page, Turn turn, eng::Seconds duration, bool backwards);

    int page_;
    bool leaving_ = false;
    bool replaced_ = false;
    // The effects the page started since every effect was last stopped.
    std::vector<int> sounds_;
};
