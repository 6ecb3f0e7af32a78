#pragma once
// Story page 7: three cakes that appear one after another on their stands and wobble when
// touched, Nelo, who starts a looping animation after the narration and then changes between
// two faces when touched, the text picture and five word pictures. Starts the third track.
#include "TzStoyBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_seven : public Screen<YStoy_seven, TzStoyBaseScene> {
  public:
    YStoy_seven() : Screen(7) {}
    enum Tag {
        kFirstStandTag = 1,        // first stand pieces, right, middle, left: tags 1-3
        kFirstSecondStandTag = 4,  // second stand pieces: tags 4-6
        kFirstCakeTag = 7,         // cakes, right, middle, left: tags 7-9
        kNeloTag = 10,
        kTextTag = 50,
        kFirstWordTag = 51,  // words 1-5: tags 51-55
    };
    static constexpr int kMusicCode = 779;

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p7-1.mp3"); }
    void playVoice1() { playSound("p7-2.mp3"); }
    void showCake();
    void playEffec1() { playSound("p7-cake1.mp3"); }
    void playEffec2() { playSound("p7-cake2.mp3"); }
    void playEffec3() { playSound("p7-cake3.mp3"); }
    void neloAction();
    void showNeloFace();
    void openNeloClick() { neloClickOpen = true; }
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }
    void openWordTouch3() { wordTouch3 = true; }
    void openWordTouch4() { wordTouch4 = true; }
    void openWordTouch5() { wordTouch5 = true; }

    eng::Sprite* neloSprite = nullptr;
    eng::Ptr<eng::Animation> neloLoop1;
    eng::Ptr<eng::Animation> neloLoop2;
    eng::Ptr<eng::Animation> neloFace1;
    eng::Ptr<eng::Animation> neloFace2;

  private:
    bool neloClickOpen = false;
    bool altFace = false;
    bool wordTouch1 = true, wordTouch2 = true, wordTouch3 = true, wordTouch4 = true, wordTouch5 = true;

    // A visible cake wobbles under the waves effect; each touch adds one.
    Rule cakeRule(int tag);
};
