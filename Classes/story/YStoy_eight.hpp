#pragma once
// Story page 8: a picture sliding in from the left, Nelo walking in from the right and looking
// into the mirror (a second picture of him and a star appear), three pictures that bounce when
// touched while a companion picture flashes, the text picture and two word pictures.
#include "TzStoyBaseScene.hpp"

class YStoy_eight : public Screen<YStoy_eight, TzStoyBaseScene> {
  public:
    YStoy_eight() : Screen(8) {}
    enum Tag {
        kSecondNeloTag = 2,
        kManTag = 3,
        kStarTag = 4,
        kMirrorNeloTag = 5,
        kFlash6Tag = 6,  // companions of tags 10, 11 and 9
        kFlash7Tag = 7,
        kFlash8Tag = 8,
        kWa5Tag = 9,
        kWa1Tag = 10,
        kCloudTag = 11,
        kTextTag = 50,
        kFirstWordTag = 51,  // words 1-2: tags 51-52
    };

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p8-1.mp3"); }
    void playVoice1() { playSound("p8-2.mp3"); }
    void playAudio1() { playSound("p8-chuxian.mp3"); }
    void playAudio2() { playSound("p8-nelo.mp3"); }
    void playAudio3() { playSound("p8-mirror.mp3"); }
    void neloLookAtJing();
    void openWa6Touch() { wa6Touch = true; }
    void openWa7Touch() { wa7Touch = true; }
    void openWa8Touch() { wa8Touch = true; }
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }

    eng::Sprite* neloSprite = nullptr;

  private:
    bool wa6Touch = true, wa7Touch = true, wa8Touch = true;
    bool wordTouch1 = true, wordTouch2 = true;

    // The touched picture bounces (its reminder pulse ends for good) and its companion shows
    // for half a second; the picture's gate opens when the companion hides again.
    Rule waRule(int tag, bool* gate, int companion, void (YStoy_eight::*reopen)());
};
