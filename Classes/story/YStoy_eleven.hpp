#pragma once
// Story page 11: a mirror whose picture, from 32 s on, changes through three faces when
// touched (each change with the sound of the face it leaves), a figure that plays a short
// animation every 4.5 s, the text picture and one word picture.
#include "TzStoyBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_eleven : public Screen<YStoy_eleven, TzStoyBaseScene> {
  public:
    YStoy_eleven() : Screen(11) {}
    enum Tag {
        kBackgroundTag = 2,
        kMirrorTag = 3,
        kMirrorPictureTag = 4,
        kFigureTag = 5,
        kTextTag = 6,
        kWordTag = 7,
    };
    static constexpr eng::Seconds kFigureEvery{4.5};
    static constexpr eng::Seconds kMirrorReadyAt{32};
    static constexpr eng::Seconds kMirrorRest{1.5};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    void playVoice() { narrate("p11-1.mp3"); }
    void playVoice1() { playSound("p11-2.mp3"); }
    // The mirror moves to its next picture (2, 3, 4, 2, ...); the sound belongs to the one it
    // leaves.
    void changeFace();

    eng::Ptr<eng::Animation> figureAnimation;

  private:
    int mirrorIndex = 2;
    Stopwatch figureTime;
    bool mirrorReady = false;
    Stopwatch pageTime;
    bool mirrorOpen = false;
    Stopwatch mirrorWait;

    FrameCycle mirrorFaces{"y1p11mirror%d.png",
                           2,
                           4,
                           FrameCycle::Sound::ByOld,
                           {"p9nelo-heihei.mp3", "p9nelo-huhei.mp3", "p9nelo-hhe.mp3"}};
};
