/*
 * Shows a memory game and leaves its decisions to rules_: this layer turns touches into calls on
 * the rules, and plays the answers as actions and sounds. startGame asks for the next level and
 * dealLevel lays it out, after which turnCard handles one touched card at a time and hands a
 * completed turn to showPair or showMismatch. Both end in openAllTouch, which tells the rules to
 * take cards again. Card i of the board, cards_[i] and cardPoints_[i] belong together throughout.
 * After the last pair of a level, update counts the wait and calls startGame again.
 */
#include "TzCardScene.hpp"

#include <cstdio>
#include <ctime>
#include <string>

#include "AppDelegate.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;
using cards::Card;
using cards::Level;
using cards::Set;
using cards::Turn;

namespace {
constexpr const char* kAtlas = "mirror.plist";
constexpr const char* kMusic = "g2-bgmusic.mp3";
constexpr const char* kWordsIntro = "g2-pangbai1.mp3";
constexpr const char* kSoundsIntro = "g2-pangbai2.mp3";
constexpr const char* kModeClick = "game2-xuanguan.mp3";
constexpr const char* kTurnSound = "game2-fan.mp3";
constexpr const char* kIntoBoxSound = "game2-xialuo.mp3";
constexpr const char* kWordSounds[cards::kWords] = {
    "mooncake-zhong.mp3", "mooncake-yue.mp3", "mooncake-xiao.mp3", "mooncake-kai.mp3", "mooncake-xin.mp3",
    "mooncake-gao.mp3",   "mooncake-jie.mp3", "mooncake-bing.mp3", "mooncake-duo.mp3", "mooncake-qiu.mp3",
};

// The tags of the tree: the layer in its scene, the boxes, the card sprites before their first
// deal, the two sets of words (word index w: 20 + w and 60 + w) and a dealt card's back and
// front (its word's tag + 700, + 800).
constexpr int kLayerTag = 10;
constexpr int kFirstBoxTag = 200;
constexpr int kFrontStartTag = 300;
constexpr int kBackStartTag = 400;
constexpr int kFirstSetTag = 20;
constexpr int kSecondSetTag = 60;
constexpr int kBackOffset = 700;
constexpr int kFrontOffset = 800;

// A word (25) must lie above its card's front (23), and the front above the back (20), or an
// opened card would cover its own word.
constexpr int kBackZ = 20, kBoxZ = 20, kFrontZ = 23, kWordZ = 25, kModeBackZ = 12, kModeFaceZ = 15;
constexpr int kFirstModeFace = 2;  // "select0002.png" shows the first mode

constexpr Seconds kFirstGameAfter = 0.1s;
constexpr Seconds kDealStagger = 0.12s;
constexpr Seconds kDealFirst = 0.01s;
constexpr Seconds kJudgeAfter = 1.4s;
constexpr Seconds kHalfTurn = 0.25s;
constexpr Seconds kToBox = 0.6s;
constexpr Seconds kBoxPulse = 0.1s;
constexpr Seconds kSpin = 0.3s;
constexpr Seconds kSpinAway = 0.9s;
constexpr Seconds kNextLevelAfter = 3s;
constexpr Seconds kHornFrame = 0.18s;
constexpr Seconds kModeRest = 0.49s;
constexpr Seconds kModeRestPerMode = 0.24s;

// Both parks have negative coordinates, to the left of and below the visible area.
const Point kCardPark{-300, -300};
const Point kBoxPark{-200, -200};
// A word lands this far right of and above its box's centre.
constexpr Point kInBox{15, 91};
// A dealt word sits this far above its card's centre.
constexpr float kWordAboveCard = 20;
// Words in a box sit lower than this (the replay touch).
constexpr float kBoxedBelowY = 110;

// How a level looks: its sound and its places. The cards lie in two rows, dealt top row
// first, left to right; each column has one box below.
struct LevelLook {
    const char* sound;
    std::array<float, cards::kMaxPairs> columns;  // x of the columns, fractions of the visible width
    float topY;                                   // the top row
};
constexpr float kBottomY = 321;
constexpr float kBoxY = 16;
constexpr float kThird = 1.0f / 3.0f;
// The rows follow the values of Level, because lookOf uses the level as the index. The columns a
// level does not use stay 0 and are not read, since the loops stop at pairsOf(level).
constexpr LevelLook kLooks[] = {
    {"game2-4.mp3", {kThird, 2 * kThird}, 570},      // low
    {"game2-6.mp3", {0.25f, 0.5f, 0.75f}, 570},      // middle
    {"game2-8.mp3", {0.2f, 0.4f, 0.6f, 0.8f}, 569},  // high
};

const LevelLook& lookOf(Level level) {
    return kLooks[size_t(level)];
}

// The format must take exactly one int. A name longer than 63 characters would be cut off by
// snprintf, not overflow the buffer.
std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The word's atlas frame: word w is "word%d.png" with w + 1.
std::string wordFrame(int word) {
    return numbered("word%d.png", word + 1);
}

// Word 3 has tag 23 in the first set and 63 in the second, so its dealt backs get 723 and 763 and
// its fronts 823 and 863.
int wordTag(Set set, int word) {
    return (set == Set::First ? kFirstSetTag : kSecondSetTag) + word;
}

Ptr<SpriteFrame> frameNamed(const std::string& name) {
    return Engine::current().frames().spriteFrameByName(name);
}
}  // namespace

TzCardScene::TzCardScene() : rules_([] { return eng::random().arc4random(); }) {}

// --- set-up --------------------------------------------------------------------------------

bool TzCardScene::init() {
    if (!TzBaseScene::init()) return false;
    setTag(kLayerTag);
    reportPageView("TzCardScene");
    setTouchEnabled(true);
    freeUnusedTexturesWhenDone();
    loadAtlas(kAtlas, AtlasUse::Keep);

    const Size win = director().visibleSize();
    addRow({.picture = "mirrorBg.jpg", .from = From::File, .fill = Fill::Window});
    // The mode button sits by its own size in the window's top-right corner.
    modeBack_ = addRow({.picture = "select0001.png", .z = kModeBackZ});
    modeFace_ = addRow({.picture = "select0002.png", .z = kModeFaceZ});
    for (Sprite* sprite : {modeBack_, modeFace_}) {
        const Size own = sprite->contentSize();
        sprite->setPosition(win.width - own.width / 2, win.height - own.height / 2);
    }

    // These values only fill the arrays: initBoxPoint and initPaiPoint overwrite the places a
    // level uses before dealLevel reads them.
    cardPoints_.fill({100, 100});
    boxPoints_.fill({100, 100});
    initPaiSprite();
    // Both sets show the same ten pictures. A horizontal scale of 0 hides a word until its card is
    // turned. The string from wordFrame lives only until the end of the statement, so the picture
    // pointer is valid just during the addRow call.
    for (Set set : {Set::First, Set::Second})
        for (int word = 0; word < cards::kWords; ++word)
            words_[size_t(set)][size_t(word)] = addRow(
                {.picture = wordFrame(word).c_str(), .z = kWordZ, .tag = wordTag(set, word), .scaleX = 0});
    for (int i = 0; i < cards::kMaxPairs; ++i)
        boxes_[size_t(i)] =
            addRow({.picture = "bob.png", .at = kBoxPark, .z = kBoxZ, .tag = kFirstBoxTag + i});
    // Six frames of 0.18 s take 1.08 s, so the horn is finished before the pair is judged at 1.4
    // s.
    soundAnimation_ = Animation::createWithFrameNames(
        Animation::frameNames("mirror_laba%d.png", {1, 2, 1, 2, 1, 2}), kHornFrame);

    scheduleOnce(&TzCardScene::startGame, kFirstGameAfter);
    audio().playBackgroundMusic(kMusic, true);
    scheduleUpdate();
    return true;
}

void TzCardScene::initPaiSprite() {
    // The backs start at full width and the fronts at width 0, which is the face-down state
    // changeFrame restores before each deal.
    for (CardView& card : cards_)
        card.back = addRow({.picture = "mirror1.png", .at = kCardPark, .z = kBackZ, .tag = kBackStartTag});
    for (CardView& card : cards_)
        card.front = addRow(
            {.picture = "mirror2.png", .at = kCardPark, .z = kFrontZ, .tag = kFrontStartTag, .scaleX = 0});
}

// --- games and levels ----------------------------------------------------------------------

void TzCardScene::startGame() {
    // Clearing the flag stops the count in update; left set, it would start yet another game 3 s
    // after this one.
    nextLevelRunning_ = false;
    nextLevelTime_.reset();
    // This is asked before nextGame, while the rules still describe the state from before the new
    // game.
    if (!rules_.showWords()) restoreWrittenWords();
    const cards::Game game = rules_.nextGame();
    if (game.introduction) playIntroduction(*game.introduction);
    cancelOwnTimers();
    dealLevel(game.level);
    scheduleUpdate();
}

void TzCardScene::restoreWrittenWords() {
    for (int word = 0; word < cards::kWords; ++word)
        words_[size_t(Set::First)][size_t(word)]->setDisplayFrame(frameNamed(wordFrame(word)));
}

void TzCardScene::playIntroduction(const cards::Introduction& introduction) {
    const char* sound = introduction.words ? kWordsIntro : kSoundsIntro;
    AppDelegate* app = AppDelegate::current();
    // The pointer stays null when the introduction may repeat or there is no application object;
    // the sound then plays on every call. Otherwise it points to a flag in the application's run
    // state, which outlives this scene.
    bool* played = nullptr;
    if (introduction.oncePerRun && app)
        played = introduction.words ? &app->runState().cardWordsIntroPlayed
                                    : &app->runState().cardSoundsIntroPlayed;
    if (played && *played) return;
    audio().playEffect(sound);
    if (played) *played = true;
}

void TzCardScene::lowLevel() {
    dealLevel(Level::Low);
}

void TzCardScene::middleLevel() {
    dealLevel(Level::Middle);
}

void TzCardScene::highLevel() {
    dealLevel(Level::High);
}

void TzCardScene::dealLevel(Level level) {
    eng::random().srand48(long(std::time(nullptr)));
    // The deal comes first because the steps below read the level from the board. changeFrame and
    // initWord must run before the loop places anything, as they stop old actions and would
    // otherwise undo the new places.
    rules_.deal(level);
    changeFrame();
    selectLevel();
    initPaiPoint();
    initWord();

    // Card i of the board is record i, at card place i; the cards appear one after another.
    const std::vector<Card>& dealt = rules_.board().cards();
    for (size_t i = 0; i < cards_.size(); ++i) {
        CardView& view = cards_[i];
        // Records beyond the dealt cards keep a null word and stay where changeFrame parked them;
        // on the low level these are records 4 to 7.
        view.word = nullptr;
        if (i >= dealt.size()) continue;
        const Point place = cardPoints_[i];
        // The move takes no time, so the back jumps into place after its delay: card 0 after 0.01
        // s, card 7 after 0.01 + 7 * 0.12 = 0.85 s. The front can go there at once because its
        // width is 0.
        view.back->runAction(sequence(delay(kDealFirst + kDealStagger * double(i)), moveTo(0s, place)));
        view.front->setPosition(place);
        view.word = wordSpriteOf(dealt[i]);
        view.word->setPosition(place.x, place.y + kWordAboveCard);
        const int tag = wordTag(dealt[i].set, dealt[i].word);
        view.back->setTag(tag + kBackOffset);
        view.front->setTag(tag + kFrontOffset);
    }
    audio().playEffect(lookOf(level).sound);
}

void TzCardScene::changeFrame() {
    // All records are reset, whatever the level. Stopping the actions also drops call-backs still
    // waiting in them, so an unfinished mismatch cannot turn cards of the new board. Scale and
    // rotation are restored because selectRight leaves a front shrunk to nothing and turned by 540
    // degrees.
    for (const CardView& card : cards_) {
        card.back->stopAllActions();
        card.back->setPosition(kCardPark);
        card.back->setScaleX(1);
        card.front->stopAllActions();
        card.front->setPosition(kCardPark);
        card.front->setScaleX(0);
        card.front->setScaleY(1);
        card.front->setRotation(0);
    }
}

void TzCardScene::selectLevel() {
    initBoxPoint();
    const int boxes = cards::pairsOf(rules_.board().level());
    for (int i = 0; i < cards::kMaxPairs; ++i)
        boxes_[size_t(i)]->setPosition(i < boxes ? boxPoints_[size_t(i)] : kBoxPark);
}

void TzCardScene::initBoxPoint() {
    const Level level = rules_.board().level();
    const LevelLook& look = lookOf(level);
    const float w = director().visibleSize().width;
    // On the middle level with a width of 1024 the boxes stand at x = 256, 512 and 768. Entries
    // past the level's pairs keep their old values, and selectLevel does not use them.
    for (int i = 0; i < cards::pairsOf(level); ++i)
        boxPoints_[size_t(i)] = {w * look.columns[size_t(i)], kBoxY};
}

void TzCardScene::initPaiPoint() {
    const Level level = rules_.board().level();
    const LevelLook& look = lookOf(level);
    const int pairs = cards::pairsOf(level);
    const float w = director().visibleSize().width;
    // The remainder gives the column and the comparison gives the row. With 3 pairs, card 4 gets
    // column 4 % 3 = 1 and the bottom row, so it lies at half the width and y = 321.
    for (int i = 0; i < 2 * pairs; ++i)
        cardPoints_[size_t(i)] = {w * look.columns[size_t(i % pairs)], i < pairs ? look.topY : kBottomY};
}

void TzCardScene::initWord() {
    for (const auto& set : words_)
        for (Sprite* word : set) {
            // A word may still be flying to its box or running the horn. Without the stop, that
            // action would go on moving or opening it after the new deal.
            word->stopAllActions();
            word->setScaleX(0);
        }
}

void TzCardScene::update(Seconds dt) {
    if (!nextLevelRunning_) return;
    nextLevelTime_.add(dt);
    // The count begins with the touch that completes the level, so the 3 s include the 2.2 s the
    // last pair needs to reach its box and pulse.
    if (nextLevelTime_.reached(kNextLevelAfter)) {
        startGame();
        nextLevelTime_.reset();
    }
}

// --- touch ---------------------------------------------------------------------------------

bool TzCardScene::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    const Size win = director().visibleSize();
    // In a 1024 by 768 window a button of 100 by 80 gives a rectangle starting at (974, 728); what
    // reaches past the window's edges cannot be touched.
    const Size button = modeBack_->contentSize();
    // Only the button's top-right quarter: the rectangle of its size from its centre on.
    runRules(p, {{Target::rect(win.width - button.width / 2, win.height - button.height / 2, button.width,
                               button.height),
                  &modeOpen_, nullptr, [this] { changeMode(); }}});

    // The cards are checked after the mode rule. If that rule has just dealt a new board, the
    // backs are still parked, so the same touch does not turn a new card.
    const std::vector<Card>& dealt = rules_.board().cards();
    for (size_t i = 0; i < dealt.size(); ++i)
        if (dealt[i].state == Card::State::FaceDown && cards_[i].back->boundingBox().containsPoint(p)) {
            turnCard(int(i));
            break;
        }

    replayBoxedWord(p);
    return true;
}

void TzCardScene::changeMode() {
    const int mode = int(rules_.changeMode());
    // The old effects are stopped before the click is played, or the click would be silenced with
    // them.
    audio().stopAllEffects();
    audio().playEffect(kModeClick);
    // Mode 1 shows "select0003.png", as the first mode starts at number 2.
    modeFace_->setDisplayFrame(frameNamed(numbered("select%04d.png", kFirstModeFace + mode)));
    // The game runs no actions on its layer (its timers are scheduled call-backs), so there is
    // nothing of its own to stop there; a delayed call-back the frame runs on the layer stays.
    cancelOwnTimers();
    scheduleUpdate();
    // startGame cancels openAllClick itself, so it has to run before that call-back is scheduled
    // below; in the other order the button would not open again.
    startGame();
    // The button rests 0.49, 0.73 or 0.97 s by the new mode.
    scheduleOnce(&TzCardScene::openAllClick, kModeRestPerMode * double(mode) + kModeRest);
}

void TzCardScene::turnCard(int i) {
    const Turn turn = rules_.turn(i);
    // The rules refused the card, so nothing may be shown or played for it.
    if (turn.kind == Turn::Kind::None) return;
    const Card& card = rules_.board().cards()[size_t(i)];
    audio().playEffect(kTurnSound);
    if (rules_.showsHorn(card)) cards_[size_t(i)].word->runAction(animate(soundAnimation_));
    piaoExchange(i);
    if (rules_.speaksWhenTurned(card)) audio().playEffect(kWordSounds[card.word]);
    if (turn.kind == Turn::Kind::Pair) showPair(turn);
    if (turn.kind == Turn::Kind::Mismatch) showMismatch(turn);
}

void TzCardScene::showPair(const Turn& turn) {
    // With a box at (256, 16) the word ends at (271, 107), just under the limit of 110 by which
    // replayBoxedWord recognises boxed words. A word on the bottom row of cards lies at 321 + 20 =
    // 341, well above it.
    const Point box = boxPoints_[size_t(turn.box)];
    for (int i : {turn.first, turn.second}) {
        // The first-set card speaks its word again as the pair leaves.
        const bool speaks = rules_.board().cards()[size_t(i)].set == Set::First;
        // The lambda copies i and speaks because it runs 1.4 s later, when the loop and the turn
        // are gone.
        auto leave = callFunc([this, i, speaks] { speaks ? selectRight1(i) : selectRight(i); });
        cards_[size_t(i)].word->runAction(
            sequence(delay(kJudgeAfter), leave, spawn(moveTo(kToBox, box + kInBox), scaleTo(kToBox, 1.0f)),
                     sequence(scaleTo(kBoxPulse, 1.2f), scaleTo(kBoxPulse, 1.0f)),
                     callFunc([this] { openAllTouch(); })));
    }
    if (turn.levelDone) {
        nextLevelRunning_ = true;
        nextLevelTime_.reset();
    }
}

void TzCardScene::showMismatch(const Turn& turn) {
    // The sequence runs on the backs, one for each card, so the rules are reopened twice for one
    // mismatch, as they are for a pair.
    for (int i : {turn.first, turn.second})
        cards_[size_t(i)].back->runAction(sequence(delay(kJudgeAfter),
                                                   callFunc([this, i] { selectWrong(i); }), delay(kHalfTurn),
                                                   callFunc([this] { openAllTouch(); })));
}

void TzCardScene::replayBoxedWord(Point p) {
    for (const auto& set : words_)
        for (int word = 0; word < cards::kWords; ++word) {
            const Sprite* sprite = set[size_t(word)];
            // The height test keeps words on open cards from being replayed here.
            if (!sprite->boundingBox().containsPoint(p) || sprite->positionY() >= kBoxedBelowY) continue;
            // Both words of a pair lie on the same spot: the word plays once.
            if (wordVoiceId_ >= 0) audio().stopEffect(wordVoiceId_);
            wordVoiceId_ = audio().playEffect(kWordSounds[word]);
            // The restart gives the replayed word time before the next level. While no level
            // change is pending it has no effect, since showPair resets the stopwatch when it
            // starts the wait.
            nextLevelTime_.reset();
            return;
        }
}

// --- the flips -----------------------------------------------------------------------------

void TzCardScene::piaoExchange(int i) {
    const CardView& card = cards_[size_t(i)];
    // The back closes in 0.25 s and the front and word open in the next 0.25 s, so back and front
    // are not seen side by side.
    card.back->runAction(scaleTo(kHalfTurn, 0, 1));
    card.front->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1, 1)));
    card.word->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1.0f)));
}

void TzCardScene::selectWrong(int i) {
    const CardView& card = cards_[size_t(i)];
    card.back->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1.0f)));
    card.front->runAction(scaleTo(kHalfTurn, 0, 1));
    card.word->runAction(scaleTo(kHalfTurn, 0, 1));
}

void TzCardScene::selectRight(int i) {
    Sprite* front = cards_[size_t(i)].front;
    // Three half turns of 0.3 s last 0.9 s, the same as kSpinAway, so the spin and the shrinking
    // end together. A change to one needs a change to the other.
    front->runAction(repeat(rotateBy(kSpin, -180), 3));
    front->runAction(scaleTo(kSpinAway, 0, 0));
}

void TzCardScene::selectRight1(int i) {
    audio().playEffect(kWordSounds[rules_.board().cards()[size_t(i)].word]);
    audio().playEffect(kIntoBoxSound);
    selectRight(i);
}

void TzCardScene::openAllTouch() {
    rules_.reopen();
}

void TzCardScene::openAllClick() {
    // changeMode schedules this call to end the button's rest.
    modeOpen_ = true;
}

// --- helpers -------------------------------------------------------------------------------

Sprite* TzCardScene::wordSpriteOf(const Card& card) const {
    // The set's value is the first index, so it has to be 0 or 1.
    return words_[size_t(card.set)][size_t(card.word)];
}

void TzCardScene::cancelOwnTimers() {
    unschedule(&TzCardScene::startGame);
    unschedule(&TzCardScene::openAllClick);
}
