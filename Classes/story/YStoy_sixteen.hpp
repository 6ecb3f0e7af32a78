#pragma once
// Story page 16, the book's last page: a background zooming out with the moon, its companion,
// two glows, a radio and five stars inside it; three animals flashing up in turn; the moon
// changing face when touched; the radio playing one of three tunes at random while its notes
// ripple; the text picture and three word pictures. The next arrow is hidden: the story ends.
#include "TzStoyBaseScene.hpp"

class YStoy_sixteen : public Screen<YStoy_sixteen, TzStoyBaseScene> {
  public:
    YStoy_sixteen() : Screen(16) {}
    // Children of the layer.
    enum Tag {
        kElephantTag = 2,
        kDogTag = 3,
        kRabbitTag = 4,
        kSignalTag = 8,
        kFirstNoteTag = 11,  // notes 1-4: tags 11-14
        kTextTag = 50,
        kWord1Tag = 51,
        kWord2Tag = 52,
        kWord3Tag = 53,
        kBackgroundTag = 111,
    };
    // Children of the background.
    enum BackgroundTag {
        kRadioTag = 6,
        kMoonTag = 7,
        kCompanionTag = 77,
        kFirstStarTag = 60,  // stars 1-5: tags 60-64
    };
    static constexpr int kStars = 5;
    static constexpr int kTunes = 3;

    // The tune a random draw picks: the draw taken as a signed 32-bit number, its remainder
    // by 3 made positive, so always 0, 1 or 2.
    static int tuneFor(uint32_t draw);
    static const char* const kTuneFiles[kTunes];

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p16.mp3"); }
    // The animals, the radio, the signal picture and the notes.
    void initPicture();
    // The five stars and their pulses.
    void addStar();
    // A tune, the blinking signal and the rippling notes.
    void radioAction();
    void openTouch() { touchOpen = true; }
    // The moon's two face pairs alternate, with their sound.
    void changeFace();
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }
    void openWordTouch3() { wordTouch3 = true; }

    // The background's scale once it has zoomed out: it fits the window's width (1 for a
    // picture without width).
    float fitScale() const { return fitScale_; }
    eng::Node* background() const { return getChildByTag(kBackgroundTag); }

  private:
    bool touchOpen = true;
    bool altMoon = false;
    bool wordTouch1 = true, wordTouch2 = true, wordTouch3 = true;

    float fitScale_ = 1.0f;
};
