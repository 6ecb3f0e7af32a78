#include "TzCardScene.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "AppDelegate.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "mirror.plist";
constexpr const char* kMusic = "g2-bgmusic.mp3";
constexpr const char* kWordsIntro = "g2-pangbai1.mp3";
constexpr const char* kSoundsIntro = "g2-pangbai2.mp3";
constexpr const char* kModeClick = "game2-xuanguan.mp3";
constexpr const char* kTurnSound = "game2-fan.mp3";
constexpr const char* kIntoBoxSound = "game2-xialuo.mp3";
constexpr const char* kWordSounds[TzCardScene::kWords] = {
    "mooncake-zhong.mp3", "mooncake-yue.mp3", "mooncake-xiao.mp3", "mooncake-kai.mp3", "mooncake-xin.mp3",
    "mooncake-gao.mp3",   "mooncake-jie.mp3", "mooncake-bing.mp3", "mooncake-duo.mp3", "mooncake-qiu.mp3",
};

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
constexpr int kShuffleSwaps = 100;
// A word lands this far right of and above its box's centre.
constexpr Point kInBox{15, 91};
// A dealt word sits this far above its card's centre.
constexpr float kWordAboveCard = 20;

constexpr float kThird = 1.0f / 3.0f;
const TzCardScene::Level kLevels[] = {
    {TzCardScene::kLowLevel, 2, "game2-4.mp3", {kThird, 2 * kThird}, 570},
    {TzCardScene::kMiddleLevel, 3, "game2-6.mp3", {0.25f, 0.5f, 0.75f}, 570},
    {TzCardScene::kHighLevel, 4, "game2-8.mp3", {0.2f, 0.4f, 0.6f, 0.8f}, 569},
};

std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

Ptr<SpriteFrame> frameNamed(const std::string& name) {
    return Engine::current().frames().spriteFrameByName(name);
}

bool isFirstSet(int wordTag) {
    return wordTag >= TzCardScene::kFirstSetTag && wordTag < TzCardScene::kFirstSetTag + TzCardScene::kWords;
}

// Index of the word (0-9) of a first- or second-set word tag.
int wordIndex(int wordTag) {
    return isFirstSet(wordTag) ? wordTag - TzCardScene::kFirstSetTag : wordTag - TzCardScene::kSecondSetTag;
}
}  // namespace

// --- levels ------------------------------------------------------------------------------

const TzCardScene::Level& TzCardScene::level(int code) {
    for (const auto& l : kLevels)
        if (l.code == code) return l;
    return kLevels[0];
}

Point TzCardScene::cardPlace(const Level& level, int i, float w) {
    const int column = i % level.pairs;
    return {w * level.columns[size_t(column)], i < level.pairs ? level.topY : kBottomY};
}

Point TzCardScene::boxPlace(const Level& level, int i, float w) {
    return {w * level.columns[size_t(i)], kBoxY};
}

// --- set-up --------------------------------------------------------------------------------

bool TzCardScene::init() {
    if (!TzBaseScene::init()) return false;
    setTag(kLayerTag);
    reportPageView("TzCardScene");
    setTouchEnabled(true);
    freeUnusedTexturesWhenDone();

    gameMode = 0;
    levelStep = 0;
    showWords = false;
    firstPick = kNoFirstPick;
    secondPick = kNoSecondPick;
    pairsFound = 0;
    firstOpen = secondOpen = boardOpen = modeOpen = true;
    modeIndex = 2;
    nextLevelRunning = false;
    nextLevelTime.reset();
    wordVoiceId = -1;
    loadAtlas(kAtlas, AtlasUse::Keep);

    const Size win = director().visibleSize();
    addRow({.picture = "mirrorBg.jpg", .from = From::File, .fill = Fill::Window});
    // The mode button sits by its own size in the window's top-right corner.
    modeBack = addRow({.picture = "select0001.png", .z = 12});
    modeFace = addRow({.picture = "select0002.png", .z = 15});
    for (Sprite* sprite : {modeBack, modeFace}) {
        if (!sprite) return false;
        const Size own = sprite->contentSize();
        sprite->setPosition(win.width - own.width / 2, win.height - own.height / 2);
    }

    cardPoints.fill({100, 100});
    boxPoints.fill({100, 100});
    wordSounds.assign(std::begin(kWordSounds), std::end(kWordSounds));
    initPaiSprite();
    for (int k = 1; k <= kWords; ++k)
        freeWordsA.push_back(addRow({.picture = numbered("word%d.png", k).c_str(),
                                     .z = 25,
                                     .tag = kFirstSetTag - 1 + k,
                                     .scaleX = 0}));
    for (int k = 1; k <= kWords; ++k)
        freeWordsB.push_back(addRow({.picture = numbered("word%d.png", k).c_str(),
                                     .z = 25,
                                     .tag = kSecondSetTag - 1 + k,
                                     .scaleX = 0}));
    for (int i = 0; i < kBoxes; ++i)
        addRow({.picture = "bob.png", .at = kBoxPark, .z = 20, .tag = kFirstBoxTag + i});
    soundAnimation = Animation::createWithFrameNames(
        Animation::frameNames("mirror_laba%d.png", {1, 2, 1, 2, 1, 2}), kHornFrame);

    scheduleOnce(&TzCardScene::startGame, kFirstGameAfter);
    audio().playBackgroundMusic(kMusic, true);
    scheduleUpdate();
    return true;
}

void TzCardScene::initPaiSprite() {
    for (int i = 0; i < kCards; ++i)
        faceDown.push_back(
            addRow({.picture = "mirror1.png", .at = kCardPark, .z = 20, .tag = kBackStartTag}));
    for (int i = 0; i < kCards; ++i)
        fronts.push_back(
            addRow({.picture = "mirror2.png", .at = kCardPark, .z = 23, .tag = kFrontStartTag, .scaleX = 0}));
    for (size_t i = 0; i < cards_.size(); ++i) cards_[i] = {faceDown[i], fronts[i]};
}

// --- games and levels ----------------------------------------------------------------------

void TzCardScene::startGame() {
    nextLevelRunning = false;
    nextLevelTime.reset();
    // The horn animation leaves the first-set words on a horn frame.
    if (!showWords)
        for (int k = 1; k <= kWords; ++k)
            if (Sprite* word = wordSprite(kFirstSetTag - 1 + k))
                word->setDisplayFrame(frameNamed(numbered("word%d.png", k)));

    switch (gameMode) {
        case 0:
        case 1: {
            showWords = gameMode == 0;
            if (levelStep > 3) {
                levelStep = 0;
                startGame();
                return;
            }
            if (levelStep == 0) playIntroduction(showWords);
            cancelOwnTimers();
            if (levelStep <= 1)
                lowLevel();
            else if (levelStep == 2)
                middleLevel();
            else
                highLevel();
            break;
        }
        default: {
            const bool words = (eng::random().arc4random() & 1) != 0;
            showWords = words;
            audio().playEffect(words ? kWordsIntro : kSoundsIntro);
            cancelOwnTimers();
            highLevel();
            break;
        }
    }
    scheduleUpdate();
}

void TzCardScene::playIntroduction(bool words) {
    AppDelegate* app = AppDelegate::current();
    bool* played = nullptr;
    if (app) played = words ? &app->runState().cardWordsIntroPlayed : &app->runState().cardSoundsIntroPlayed;
    if (played && *played) return;
    audio().playEffect(words ? kWordsIntro : kSoundsIntro);
    if (played) *played = true;
}

void TzCardScene::lowLevel() {
    dealLevel(kLowLevel);
}

void TzCardScene::middleLevel() {
    dealLevel(kMiddleLevel);
}

void TzCardScene::highLevel() {
    dealLevel(kHighLevel);
}

void TzCardScene::dealLevel(int code) {
    const Level& lv = level(code);
    const int cardCount = 2 * lv.pairs;
    levelCode = lv.code;
    firstOpen = secondOpen = boardOpen = true;
    firstPick = kNoFirstPick;
    secondPick = kNoSecondPick;
    pairsFound = 0;

    // Every card back to the face-down list, its animations stopped.
    for (Sprite* back : picked) {
        back->stopAllActions();
        faceDown.push_back(back);
        if (Sprite* word = wordSprite(back->tag() - kBackOffset)) {
            word->stopAllActions();
            word->setScaleX(0);
        }
    }
    for (Sprite* back : matched) {
        back->stopAllActions();
        faceDown.push_back(back);
        if (Sprite* front = frontOf(back)) front->stopAllActions();
        if (Sprite* word = wordSprite(back->tag() - kBackOffset)) word->stopAllActions();
    }
    changeFrame();
    selectLevel();
    initPaiPoint();
    freeWordsA.clear();
    freeWordsB.clear();
    initWord();
    deck.clear();
    picked.clear();
    matched.clear();

    // Card i is the back at index i of the face-down list and the front at index i.
    for (size_t i = 0; i < cards_.size(); ++i) cards_[i] = {faceDown[i], fronts[i]};
    dealtCards_ = cardCount;
    for (int i = 0; i < cardCount; ++i) {
        cards_[size_t(i)].back->runAction(
            sequence(delay(kDealFirst + kDealStagger * double(i)), moveTo(0s, cardPoints[size_t(i)])));
        cards_[size_t(i)].front->setPosition(cardPoints[size_t(i)]);
    }

    eng::random().srand48(long(std::time(nullptr)));
    // P distinct words, each with its twin of the second set.
    for (int p = 0; p < lv.pairs; ++p) {
        const size_t at = eng::random().arc4random() % freeWordsA.size();
        const int tag = freeWordsA[at]->tag();
        deck.push_back(tag);
        freeWordsA.erase(freeWordsA.begin() + long(at));
        deck.push_back(freeWordsB[size_t(tag - kFirstSetTag)]->tag());
    }
    for (int swap = 0; swap < kShuffleSwaps; ++swap) {
        const size_t a = eng::random().arc4random() % size_t(cardCount);
        const size_t b = eng::random().arc4random() % size_t(cardCount);
        std::swap(deck[a], deck[b]);
    }
    for (int i = 0; i < cardCount; ++i) {
        const int v = deck[size_t(i)];
        const Point place = cardPoints[size_t(i)];
        if (Sprite* word = wordSprite(v)) word->setPosition(place.x, place.y + kWordAboveCard);
        cards_[size_t(i)].back->setTag(v + kBackOffset);
        cards_[size_t(i)].front->setTag(v + kFrontOffset);
    }
    audio().playEffect(lv.sound);
}

void TzCardScene::changeFrame() {
    for (Sprite* back : faceDown) {
        back->setPosition(kCardPark);
        back->stopAllActions();
        back->setScaleX(1);
    }
    for (Sprite* front : fronts) {
        front->setPosition(kCardPark);
        front->setScaleX(0);
        front->setScaleY(1);
        front->setRotation(0);
        front->stopAllActions();
    }
}

void TzCardScene::selectLevel() {
    initBoxPoint();
    const int boxes = level(levelCode).pairs;
    for (int i = 0; i < kBoxes; ++i)
        if (Node* box = getChildByTag(kFirstBoxTag + i))
            box->setPosition(i < boxes ? boxPoints[size_t(i)] : kBoxPark);
}

void TzCardScene::initBoxPoint() {
    const Level& lv = level(levelCode);
    const float w = director().visibleSize().width;
    for (int i = 0; i < lv.pairs; ++i) boxPoints[size_t(i)] = boxPlace(lv, i, w);
}

void TzCardScene::initPaiPoint() {
    const Level& lv = level(levelCode);
    const float w = director().visibleSize().width;
    for (int i = 0; i < 2 * lv.pairs; ++i) cardPoints[size_t(i)] = cardPlace(lv, i, w);
}

void TzCardScene::initWord() {
    for (auto [first, into] : {std::pair{int(kFirstSetTag), &freeWordsA}, {int(kSecondSetTag), &freeWordsB}})
        for (int tag = first; tag < first + kWords; ++tag)
            if (Sprite* word = wordSprite(tag)) {
                word->stopAllActions();
                word->setScaleX(0);
                into->push_back(word);
            }
}

void TzCardScene::update(Seconds dt) {
    if (!nextLevelRunning) return;
    nextLevelTime.add(dt);
    if (nextLevelTime.reached(kNextLevelAfter)) {
        startGame();
        nextLevelTime.reset();
    }
}

// --- touch ---------------------------------------------------------------------------------

bool TzCardScene::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    const Size win = director().visibleSize();
    const Size button = modeBack ? modeBack->contentSize() : Size{};
    // Only the button's top-right quarter: the rectangle of its size from its centre on.
    runRules(p, {{Target::rect(win.width - button.width / 2, win.height - button.height / 2, button.width,
                               button.height),
                  &modeOpen, nullptr, [this] { changeMode(); }}});

    // A copy: turning a card takes it out of the list.
    const std::vector<Sprite*> candidates = faceDown;
    for (Sprite* back : candidates)
        if (back->boundingBox().containsPoint(p) && back->tag() > kBackOffset - 1 && turnCard(back)) break;

    replayBoxedWord(p);
    return true;
}

void TzCardScene::changeMode() {
    modeIndex = modeIndex >= 4 ? 2 : modeIndex + 1;
    audio().stopAllEffects();
    audio().playEffect(kModeClick);
    gameMode = modeIndex - 2;
    levelStep = 0;
    if (modeFace) modeFace->setDisplayFrame(frameNamed(numbered("select%04d.png", modeIndex)));
    // The game runs no actions on its layer (its timers are scheduled call-backs), so there is
    // nothing of its own to stop there; a delayed call-back the frame runs on the layer stays.
    cancelOwnTimers();
    scheduleUpdate();
    startGame();
    scheduleOnce(&TzCardScene::openAllClick, 0.24s * double(modeIndex - 2) + 0.49s);
}

bool TzCardScene::turnCard(Sprite* back) {
    if (!secondOpen || !boardOpen) return false;
    const int tag = back->tag();
    const int wordTag = tag - kBackOffset;
    audio().playEffect(kTurnSound);
    int key;
    if (!isFirstSet(wordTag)) {
        if (showWords) audio().playEffect(soundOf(wordTag));
        piaoExchange(back);
        key = tag - kSecondSetTag;
    } else {
        if (!showWords)
            if (Sprite* word = wordSprite(wordTag)) {
                soundAction = animate(soundAnimation);
                word->runAction(soundAction);
            }
        piaoExchange(back);
        audio().playEffect(soundOf(wordTag));
        key = tag - kFirstSetTag;
    }

    if (firstOpen && secondOpen) {
        firstOpen = false;
        firstPick = key;
    } else {
        secondOpen = false;
        secondPick = key;
    }
    picked.push_back(back);
    faceDown.erase(std::remove(faceDown.begin(), faceDown.end(), back), faceDown.end());
    if (!firstOpen && !secondOpen) judgePair();
    return true;
}

void TzCardScene::judgePair() {
    if (!boardOpen) return;
    boardOpen = false;
    if (firstPick == secondPick) {
        ++pairsFound;
        matched.insert(matched.end(), picked.begin(), picked.end());
        picked.clear();
        const Point box = boxPoints[size_t(pairsFound - 1)];
        for (size_t i = 2 * size_t(pairsFound - 1); i < 2 * size_t(pairsFound) && i < matched.size(); ++i) {
            Sprite* word = wordSprite(matched[i]->tag() - kBackOffset);
            if (!word) continue;
            const bool first = isFirstSet(word->tag());
            word->runAction(sequence(delay(kJudgeAfter), callFuncN([this, first](Node* w) {
                                         if (first)
                                             selectRight1(w);
                                         else
                                             selectRight(w);
                                     }),
                                     spawn(moveTo(kToBox, box + kInBox), scaleTo(kToBox, 1.0f)),
                                     sequence(scaleTo(kBoxPulse, 1.2f), scaleTo(kBoxPulse, 1.0f)),
                                     callFunc([this] { openAllTouch(); })));
        }
        if (pairsFound >= level(levelCode).pairs) {
            ++levelStep;
            nextLevelRunning = true;
            nextLevelTime.reset();
        }
    } else {
        for (Sprite* back : picked) {
            faceDown.push_back(back);
            back->runAction(sequence(delay(kJudgeAfter),
                                     callFuncN([this](Node* b) { selectWrong(static_cast<Sprite*>(b)); }),
                                     delay(kHalfTurn), callFunc([this] { openAllTouch(); })));
        }
        picked.clear();
    }
    firstPick = kNoFirstPick;
    secondPick = kNoSecondPick;
}

void TzCardScene::replayBoxedWord(Point p) {
    for (int first : {int(kFirstSetTag), int(kSecondSetTag)})
        for (int tag = first; tag < first + kWords; ++tag) {
            Sprite* word = wordSprite(tag);
            if (!word || !word->boundingBox().containsPoint(p) || word->positionY() >= kBoxedBelowY) continue;
            // Both words of a pair lie on the same spot: the word plays once.
            if (wordVoiceId >= 0) audio().stopEffect(wordVoiceId);
            wordVoiceId = audio().playEffect(soundOf(tag));
            nextLevelTime.reset();
            return;
        }
}

// --- the flips -----------------------------------------------------------------------------

void TzCardScene::piaoExchange(Sprite* back) {
    if (!back) return;
    back->runAction(scaleTo(kHalfTurn, 0, 1));
    if (Sprite* front = frontOf(back)) front->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1, 1)));
    if (Sprite* word = wordSprite(back->tag() - kBackOffset))
        word->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1.0f)));
}

void TzCardScene::selectWrong(Sprite* back) {
    if (!back) return;
    back->runAction(sequence(delay(kHalfTurn), scaleTo(kHalfTurn, 1.0f)));
    if (Sprite* front = frontOf(back)) front->runAction(scaleTo(kHalfTurn, 0, 1));
    if (Sprite* word = wordSprite(back->tag() - kBackOffset)) word->runAction(scaleTo(kHalfTurn, 0, 1));
}

void TzCardScene::selectRight(Node* word) {
    if (!word) return;
    for (int i = 0; i < dealtCards_; ++i) {
        const Card& card = cards_[size_t(i)];
        if (card.back->tag() != word->tag() + kBackOffset) continue;
        card.front->runAction(repeat(rotateBy(kSpin, -180), 3));
        card.front->runAction(scaleTo(kSpinAway, 0, 0));
        return;
    }
}

void TzCardScene::selectRight1(Node* word) {
    if (!word) return;
    audio().playEffect(soundOf(word->tag()));
    audio().playEffect(kIntoBoxSound);
    selectRight(word);
}

void TzCardScene::openAllTouch() {
    firstOpen = secondOpen = boardOpen = true;
}

void TzCardScene::openAllClick() {
    modeOpen = true;
}

// --- helpers -------------------------------------------------------------------------------

Sprite* TzCardScene::frontOf(const Node* back) const {
    for (const Card& card : cards_)
        if (card.back == back) return card.front;
    return nullptr;
}

Sprite* TzCardScene::wordSprite(int tag) const {
    return dynamic_cast<Sprite*>(getChildByTag(tag));
}

const std::string& TzCardScene::soundOf(int wordTag) const {
    return wordSounds[size_t(wordIndex(wordTag))];
}

void TzCardScene::cancelOwnTimers() {
    unschedule(&TzCardScene::startGame);
    unschedule(&TzCardScene::openAllClick);
}
