#pragma once
// The mooncake feeding game: an animal at the bottom right, mooncakes with words on the left;
// the child drags a cake onto the animal, which eats it. Three learning stages first (a touched
// cake speaks its word, any cake may be fed, a spider comes down to steal a cake left alone),
// then an endless quiz (a word is spoken, only its cake may be fed, a wrong cake sends every
// spider). Tapping the animal changes it behind a cloud puff.
//
// Randomness, in the order it is drawn (all from eng::random(), so a seeded run repeats):
// the learning order of the ten words at set-up; the spider's cake (learning); per question
// the cake count, the four quiz words and the spoken one; the spiders' delays after a wrong
// cake; the next animal after a tap.
#include <array>
#include <vector>

#include "TzBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class TzMooncake : public Screen<TzMooncake, TzBaseScene> {
  public:
    enum ANIMAL_INDEX { kPirou = 0, kDog = 1, kElephant = 2, kRabbit = 3, kMouse = 4 };
    enum ANIMAL_ACTION { kEat = 0, kMiss = 1, kIdle = 2, kYummy = 3, kWantToEat = 4, kOpenMouth = 5 };
    enum Tag {
        kAnimalTag = 1,
        kBubbleTag = 2,
        kHornTag = 3,
        kHornWavesTag = 4,
        kCloudTag = 5,
        kFirstHolderTag = 6,   // holders 6 to 9
        kCakeTag = 10,         // inside a holder
        kWordTag = 11,         // inside a holder
        kFirstSpiderTag = 12,  // spiders 12 to 15
        kFlyingCakeTag = 17,
    };
    static constexpr int kHolders = 4;
    static constexpr int kWords = 10;
    static constexpr int kAnimals = 5;

    ~TzMooncake() override;
    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchMoved(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    // --- animals, cakes, feeding ----------------------------------------------------
    void playAnimalAnimation(ANIMAL_INDEX animal, ANIMAL_ACTION action);
    void randomAnimal();
    void initpirouAnimation();
    void initdogAnimation();
    void initelephantAnimation();
    void initrabbitAnimation();
    void initmouseAnimation();
    void initspiderAnimation();
    void pirouHappy();
    void dogHappy();
    void elephantHappy();
    void rabbitHappy();
    void mouseHappy();
    void playKoushui();
    eng::Point getMouthPos() const;
    void cakeInMouth(eng::Point p);
    void resetMooncake();
    void resetPos();

    // --- learning, quiz, spiders ----------------------------------------------------
    void initLearn();
    void initArry();
    void learnWord();
    void playGame();
    void playVoiceById(int id);
    eng::Point getSpiderPosByIndex(int index, bool up) const;
    void comeSpider();
    void playSpider();

    // Word id (1-10) -> its sound; "" for other ids.
    static const char* wordSound(int id);
    eng::Node* holder(int index) const { return getChildByTag(kFirstHolderTag + index); }
    eng::Node* spider(int index) const { return getChildByTag(kFirstSpiderTag + index); }
    eng::Node* animal() const { return getChildByTag(kAnimalTag); }

    // The learning order of the ten ids, and the four ids of the quiz question: the game's own.
    std::array<int, kWords> learnWords{};
    std::array<int, kHolders> quizWords{};

    std::vector<eng::Ptr<eng::Animation>> pirouAnimations, dogAnimations, elephantAnimations,
        rabbitAnimations, mouseAnimations;
    std::vector<eng::Ptr<eng::Animation>> spiderAnimations;
    eng::Ptr<eng::Animation> cloudAnimation, hornAnimation;
    eng::Ptr<eng::Action> cloudAction;
    eng::Ptr<eng::Action> currentAnimalAction;
    ANIMAL_INDEX animalIndex = kPirou;
    eng::Node* touchNode = nullptr;
    eng::Sprite* flyingCake = nullptr;
    int answerIndex = 0;
    int spiderIndex = -1;
    int cakeCount = 0;
    int cakesLeft = 0;
    bool learnMode = false;
    bool stageClean = true;
    int learnStage = 0;
    bool dragStarted = false;
    bool idleRunning = true;
    Stopwatch idleTime;
    bool spiderWaitRunning = true;
    Stopwatch spiderWait;
    bool stealRunning = false;
    Stopwatch stealTime;
    bool nextPending = false;
    std::array<bool, kAnimals> atlasLoaded{};
    eng::Ptr<eng::Action> stealMove;
    int voiceId = -1;
    // Quiz: a drop has been answered (right or wrong); no cake is picked until the next question.
    bool answered = false;

  protected:
    // The panel opens mid-drag: the cake goes back as if it had been let go elsewhere.
    void touchTakenAway() override;

  private:
    enum SpiderAction { kDrool = 0, kSneakAway = 1, kFlee = 2, kEyes = 3 };
    void buildAnimal(ANIMAL_INDEX animal);
    std::vector<eng::Ptr<eng::Animation>>& animationsOf(ANIMAL_INDEX animal);
    void happy(ANIMAL_INDEX animal);
    // A voice line of the animal: cuts the previous one short.
    void voice(const char* file);
    void putWord(int holderIndex, int wordId);
    // Draws distinct ids 1-10 into `out` (rejection: drawing again until new).
    template <size_t N>
    static void drawDistinct(std::array<int, N>& out);
    // The holder index the spider can go after: in play, visible, not in the child's hand.
    bool spiderCanTake(int index) const;
    void steal();
    void chase();
    // The drool of the spider now out stops: its remaining repeats and the sounds playing.
    void stopDrool();
    // The end of a touch that held a holder, dropped at `p` (onAnimal: over the animal).
    void dropHolder(eng::Point p, bool onAnimal);
    void finishTouch();
    bool isHolder(const eng::Node* node) const;

    eng::Ptr<eng::Action> droolAction_;
    std::vector<int> droolIds_;  // the drools of the spider now out
};
