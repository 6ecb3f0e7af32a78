#pragma once
// The mooncake feeding game: an animal at the bottom right, mooncakes with words on the left;
// the child drags a cake onto the animal, which eats it. Three learning stages first (a touched
// cake speaks its word, any cake may be fed, a spider comes down to steal a cake left alone),
// then an endless quiz (a word is spoken, only its cake may be fed, a wrong cake sends every
// spider). Tapping the animal changes it behind a cloud puff.
//
// The rules (stages, quiz, spiders, timers, the draws in their order) are FeedingRound's; this
// layer holds a view record per cake holder (the holder with its cake and word, and the spider
// that goes after it) and turns the round's answers into actions and sounds. Its random numbers
// come from the engine's source, handed to the round, so a seeded run repeats.
#include <array>
#include <vector>

#include "FeedingRound.hpp"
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
    static constexpr int kHolders = FeedingRound::kHolders;
    static constexpr int kAnimals = FeedingRound::kAnimals;

    TzMooncake();
    ~TzMooncake() override;
    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchMoved(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    // --- animals, cakes, feeding ----------------------------------------------------
    void playAnimalAnimation(ANIMAL_INDEX animal, ANIMAL_ACTION action);
    void randomAnimal();
    void initpirouAnimation() { buildAnimal(kPirou); }
    void initdogAnimation() { buildAnimal(kDog); }
    void initelephantAnimation() { buildAnimal(kElephant); }
    void initrabbitAnimation() { buildAnimal(kRabbit); }
    void initmouseAnimation() { buildAnimal(kMouse); }
    void initspiderAnimation();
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

    // The happy sound of each animal, 1 s after it began to eat.
    void pirouHappy();
    void dogHappy();
    void elephantHappy();
    void rabbitHappy();
    void mouseHappy();

  protected:
    // The panel opens mid-drag: the cake goes back as if it had been let go elsewhere.
    void touchTakenAway() override;

  private:
    enum SpiderAction { kDrool = 0, kSneakAway = 1, kFlee = 2, kEyes = 3 };
    // The engine's random source, as the round draws from it.
    class EngineDraws : public FeedingRound::Draws {
      public:
        uint32_t arc4random() override;
        long lrand48() override;
    };
    // What shows one cake of the round: its holder (cake and word inside) and its spider.
    struct HolderView {
        eng::Node* holder = nullptr;
        eng::Sprite* spider = nullptr;
    };

    void buildAnimal(ANIMAL_INDEX animal);
    std::vector<eng::Ptr<eng::Animation>>& animationsOf(ANIMAL_INDEX animal);
    void happy(ANIMAL_INDEX animal);
    // A voice line of the animal: cuts the previous one short.
    void voice(const char* file);
    void putWords(const FeedingRound::Words& words);
    // Holders and spiders shown again (a stage or a question begins).
    void showBoard();
    void showQuestionSigns(bool shown);
    ANIMAL_INDEX animalIndex() const { return ANIMAL_INDEX(round_.animal()); }
    void steal();
    void chase();
    // The end of a touch that held a cake, dropped at `p` (onAnimal: over the animal).
    void dropHolder(eng::Point p, bool onAnimal);
    void finishTouch();

    EngineDraws draws_;
    FeedingRound round_;

    std::vector<eng::Ptr<eng::Animation>> pirouAnimations, dogAnimations, elephantAnimations,
        rabbitAnimations, mouseAnimations;
    std::vector<eng::Ptr<eng::Animation>> spiderAnimations;
    eng::Ptr<eng::Animation> cloudAnimation, hornAnimation;
    eng::Ptr<eng::Action> cloudAction;
    eng::Ptr<eng::Action> currentAnimalAction;
    eng::Ptr<eng::Action> stealMove;
    std::array<bool, kAnimals> atlasLoaded{};
    int voiceId = -1;

    std::array<HolderView, kHolders> holders_{};
    eng::Sprite* animal_ = nullptr;
    eng::Sprite* cloud_ = nullptr;
    // The question's signs: the bubble, the horn (touched to hear the word again), its waves.
    eng::Sprite* bubble_ = nullptr;
    eng::Sprite* horn_ = nullptr;
    eng::Sprite* hornWaves_ = nullptr;
    eng::Sprite* flyingCake = nullptr;
};
