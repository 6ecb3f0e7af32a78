#pragma once
// Story page 9: a bird that flaps and flashes a second picture when touched, a star that fades
// in and blinks, and Nelo's face, which from 14 s on changes through three expressions when
// touched, at most every 1.5 s, each change with its own sound. No word pictures.
#include "TzStoyBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_nine : public Screen<YStoy_nine, TzStoyBaseScene> {
  public:
    YStoy_nine() : Screen(9) {}
    enum Tag {
        kBackgroundTag = 2,
        kBirdTag = 3,
        kBirdFlashTag = 4,
        kFaceTag = 5,
        kTextTag = 6,
        kStarTag = 66,
    };
    static constexpr eng::Seconds kFaceReadyAfter{14};
    static constexpr eng::Seconds kFaceClosedFor{1.5};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    void playVoice() { narrate("p9.mp3"); }
    void starGo();
    void changeFace();
    // The face frame shown, 1 to 3.
    int faceIndex() const { return faces.index(); }

    eng::Ptr<eng::Animation> birdAnimation;
    // Faces 1, 2, 3, 1, ...; the sound belongs to the face being left.
    FrameCycle faces{"y1p9face%d.png",
                     1,
                     3,
                     FrameCycle::Sound::ByOld,
                     {"p9nelo-heihei.mp3", "p9nelo-huhei.mp3", "p9nelo-hhe.mp3"}};
    bool faceOpen = false;

  private:
    bool faceReady = false;
    Stopwatch pageTime;
    Stopwatch faceWait;

    void birdTouched();
};
