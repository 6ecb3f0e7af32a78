#pragma once
// The rules of the feeding game, apart from its pictures: the ten words, the three learning
// stages (3, 3 and 4 cakes, a stage with a stolen cake played again with the same words), the
// endless quiz (2 to 4 cakes, four distinct words, one of them asked), the spider that comes
// for a cake left alone and the spiders a wrong cake sends, the game's three timers, and the
// animal shown. Cakes are holder indices 0 to 3; words are ids 1 to 10.
//
// Every random number is drawn from the source handed in, in this order: the learning order
// of the ten words (initLearn); the spider's cake (comeSpider); per question the cake count,
// the four words and the asked one (playGame); the spiders' four delays after a wrong cake
// (spidersCome); the next animal (nextAnimal).
//
// The game calls one operation per event (a touch, a frame, the end of an animation) and turns
// the answer into its pictures and sounds; nothing here knows about nodes or the engine.
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

class FeedingRound {
  public:
    using Seconds = std::chrono::duration<double>;
    static constexpr int kHolders = 4;
    static constexpr int kWords = 10;
    static constexpr int kAnimals = 5;
    static constexpr int kStages = 3;
    static constexpr Seconds kIdleLimit{2.0};
    static constexpr Seconds kSpiderWaitLimit{1.5};
    static constexpr Seconds kLearnStealLimit{5.0};
    static constexpr Seconds kQuizStealLimit{1.8};

    // The random source: arc4random in [0, 2^32), lrand48 in [0, 2^31). The game hands in the
    // engine's, so a seeded run repeats. It must outlive the round.
    class Draws {
      public:
        virtual ~Draws() = default;
        virtual uint32_t arc4random() = 0;
        virtual long lrand48() = 0;
    };

    // A timer counted frame by frame: runs or not, fires when strictly more than its limit has
    // been counted (on frame 60 N + 1 at 60 frames a second).
    class Timer {
      public:
        bool running() const { return running_; }
        void run(bool running) { running_ = running; }
        void reset() { elapsed_ = 0; }
        Seconds elapsed() const { return Seconds(elapsed_); }
        // Counts dt when running; answers whether the limit is now passed.
        bool tick(Seconds dt, Seconds limit);

      private:
        bool running_ = false;
        double elapsed_ = 0;
    };

    using Words = std::array<int, kHolders>;  // a word id per holder, 0 none

    explicit FeedingRound(Draws& draws);

    // The sound of word id 1-10; "" for any other id.
    static std::string_view wordSound(int id);

    // --- words and stages -------------------------------------------------------------
    // Learning mode; the ten ids in a random order (rejection: drawn again until new).
    void initLearn();
    // Quiz mode; four distinct ids for the question.
    void initArry();

    struct Stage {
        int number = 0;             // the learning stage counter after the step
        bool announce = false;      // stages 1 to 3: the cakes come ("g1-mooncake.mp3")
        int cakes = 0;              // 3 or 4 in a stage, 0 otherwise
        Words words{};              // the stage's words on holders 0 to cakes - 1
        bool learningOver = false;  // stage 4: the quiz comes 4 s later
    };
    // The next learning stage, or the same again when a cake was stolen in it.
    Stage learnWord();

    struct Question {
        int cakes = 0;   // 2, 3 or 4
        Words words{};   // on all four holders, the parked ones too
        int answer = 0;  // the holder of the asked word
    };
    // A new quiz question: its cake count, its four words and the one asked.
    Question playGame();

    // --- touches ----------------------------------------------------------------------
    struct Pick {
        bool taken = false;   // the cake is in the child's hand
        int word = 0;         // learning: the word it speaks, 0 none
        bool chased = false;  // it was the spider's cake: the spider goes back up
    };
    // A touch begins on the cake of `holder` (on the board). The quiz takes one drop a
    // question: after it no cake is picked.
    Pick pickCake(int holder);
    // A touch begins on spider `index`: answers whether that chased it.
    bool touchSpider(int index);
    // The animal may change now (not while a quiz answer plays out).
    bool animalTouchable() const;
    // The held cake moves: answers true on the first move of the touch (the mouth opens).
    bool moveCake();

    enum class Drop {
        Back,   // elsewhere: it jumps back, the animal idles
        Eaten,  // learning: any cake is eaten
        Right,  // quiz: the asked cake is eaten, the next question follows the eating
        Wrong,  // quiz: every spider comes (spidersCome)
    };
    // The held cake is let go, over the animal or not.
    Drop dropCake(bool onAnimal);
    // Every touch ends so (also one the panel took away): nothing held, the spider wait anew.
    void touchEnded();

    // --- spiders ----------------------------------------------------------------------
    struct Come {
        enum Kind { None, StageOver, Spider } kind = None;
        int spider = -1;  // Spider: the holder it goes after
    };
    // The spider wait fired in learning mode. StageOver: every cake of the stage is gone, the
    // game starts the next stage (learnWord). A spider comes for a cake on the board, never the
    // one in the child's hand, and only when no other is out.
    Come comeSpider();
    // A wrong cake: every spider comes, each after its own delay in [0, 0.5) s (drawn for all
    // four when 2 to 4 cakes are in play, none otherwise).
    std::array<Seconds, kHolders> spidersCome();

    struct Steal {
        bool learning = false;
        int spider = -1;         // learning: the spider that steals
        bool cakeTaken = false;  // learning: its cake was still on the board
    };
    // The steal timer fired: learning, the spider takes its cake; quiz, they take all cakes.
    Steal steal();

    // --- frames and animations --------------------------------------------------------
    // The idle timer passed its limit: the animal wants to eat (and the timer stops).
    bool idleTick(Seconds dt);
    // The spider wait passed its limit (restarted): answers whether a spider may come.
    bool spiderWaitTick(Seconds dt);
    // The steal timer passed the limit of the mode: the steal follows.
    bool stealTick(Seconds dt);

    enum class AfterAnimal { Nothing, NextStage, NextQuestion };
    // The animal's action ended by itself: it idles; a stage or a right answer may end.
    AfterAnimal animalDone();
    // The idle timer on or off (the animal idles, or an action of its own plays).
    void idle(bool running) { idle_.run(running); }

    // The animal shown, 0 to 4.
    int animal() const { return animal_; }
    // Draws another animal than the one shown (again until it differs), shows it, idles.
    int nextAnimal();

    // --- state, read by the game ------------------------------------------------------
    bool learnMode() const { return learnMode_; }
    int learnStage() const { return learnStage_; }
    int cakeCount() const { return cakeCount_; }
    int cakesLeft() const { return cakesLeft_; }
    bool stageClean() const { return stageClean_; }
    bool onBoard(int holder) const;
    int held() const { return held_; }
    int spiderOut() const { return spiderIndex_; }
    const std::array<int, kWords>& learnWords() const { return learnWords_; }
    const Words& quizWords() const { return quizWords_; }
    int answerIndex() const { return answerIndex_; }
    const Timer& idleTimer() const { return idle_; }
    const Timer& spiderWait() const { return spiderWait_; }
    const Timer& stealTimer() const { return steal_; }

  private:
    template <size_t N>
    void drawDistinct(std::array<int, N>& out);
    bool spiderCanTake(int holder) const;
    void chase();
    void boardFull();

    Draws& draws_;
    std::array<int, kWords> learnWords_{};
    Words quizWords_{};
    bool learnMode_ = false;
    int learnStage_ = 0;
    bool stageClean_ = true;
    int cakeCount_ = 0;
    int cakesLeft_ = 0;
    std::array<bool, kHolders> onBoard_{};
    int held_ = -1;
    bool dragStarted_ = false;
    int answerIndex_ = 0;
    bool answered_ = false;  // quiz: this question's drop was made
    bool nextPending_ = false;
    int spiderIndex_ = -1;  // learning: the cake the spider is after
    int animal_ = 0;
    Timer idle_;
    Timer spiderWait_;
    Timer steal_;
};
