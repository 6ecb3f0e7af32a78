#pragma once
// Story page 15, which plays by itself: five animals come into the picture one after another
// while the text changes through five lines; at 20 s the scene changes (the framing pictures
// and the animals go, fifteen beams blink at random, two glows spin and grow, a large light
// fades in) and the page goes on to page 16 by itself. Its next arrow turns to page 16 at once.
#include <vector>

#include "TzStoyBaseScene.hpp"

class YStoy_fifteen : public Screen<YStoy_fifteen, TzStoyBaseScene> {
  public:
    YStoy_fifteen() : Screen(15) {}
    enum Tag {
        kBackPictureTag = 1,
        kTextTag = 50,
        kLightTag = 55,
        kStarTag = 56,
        kFrontPictureTag = 57,
    };
    static constexpr int kLines = 5;
    static constexpr int kBeams = 15;
    static constexpr eng::Seconds kSceneChangeAt{20};

    // One beam of light: rotation (degrees), scale-y, scale-x, opacity.
    struct Beam {
        float rotation, scaleY, scaleX;
        int opacity;
    };
    static const Beam kBeamTable[kBeams];

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p15.mp3"); }
    // The animals' entries, the star and the entry sounds.
    void animalAction();
    void playCome() { playSound("p15-animal.mp3"); }
    // The text picture fades to its next line, or out after the last.
    void changeSpriteAction();
    void changeSprite();
    // The scene change at 20 s.
    void relpeaceBg();
    // The fifteen beams and their random blinking.
    void lightAction();
    // Removes the five animals (their pointers are cleared).
    void removeImage();
    // End of the large light: on to page 16.
    void realBgRepleace();

    std::vector<eng::Ptr<eng::Sprite>> lights;
    eng::Sprite* elephant = nullptr;
    eng::Sprite* lion = nullptr;
    eng::Sprite* mouse = nullptr;
    eng::Sprite* cat = nullptr;
    eng::Sprite* rabbit = nullptr;
    eng::Sprite* catPicture = nullptr;
    eng::Sprite* glow = nullptr;

  private:
    int talkCount = 0;
};
