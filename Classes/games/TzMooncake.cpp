/*
 * Runs a feeding game with words on mooncakes: first a learning part, then a quiz in which the
 * animal is fed the cake with the spoken word. round_ keeps the state and decides; this layer
 * passes it touches and frame times and shows what it answers. learnWord and playGame lay out a
 * board, a drop leads to cakeInMouth or playSpider, and spiders may come, be chased off or steal.
 * The next step often hangs on an action's end: update polls currentAnimalAction, cloudAction and
 * stealMove and moves on when one is done. Touches are switched off during several of these waits
 * and back on in update.
 */
#include "TzMooncake.hpp"

#include <cstdio>
#include <string>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Random.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr Seconds kAnimalFrame = 0.2s;
constexpr Seconds kCloudFrame = 0.15s;
// This point doubles as the mark for "no place": getSpiderPosByIndex compares with it and returns
// it unchanged.
constexpr Point kOffLeft{-252, 0};
constexpr Point kParked{-285, 220};
constexpr Point kSpiderParked{-285, 1200};

struct AnimalData {
    const char* atlas;
    const char* word;  // in the frame names
    // Frame numbers of the six actions, in playing order.
    std::array<std::vector<int>, 6> frames;
    const char* eat;
    const char* happy;
    const char* miss;
    const char* want;
    const char* openMouth;
    // Where the flying cake ends while this animal is shown.
    Point mouth;
};

// The rows follow ANIMAL_INDEX, which is used as the index. A frame number may repeat within a
// list, as in 1, 2, 3, 3, 2, which holds that picture for two steps of 0.2 s.
const std::array<AnimalData, TzMooncake::kAnimals> kAnimalTable{{
    {"mooncakePirou.plist",
     "pirou",
     {{{1, 2, 3}, {1, 2}, {1, 2, 3, 2, 1}, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 3, 2, 1}}},
     "g1-nelo3.mp3",
     "g1-nelo4.mp3",
     "g1-nelo5.mp3",
     "g1-nelo1.mp3",
     "g1-nelo2.mp3",
     {900, 173}},
    {"mooncakeDog.plist",
     "dog",
     {{{1, 2, 3}, {1, 2}, {1, 2, 3, 2, 1}, {1, 2, 3}, {1, 2, 3, 4, 5}, {2, 3, 2, 1}}},
     "g1-dog3.mp3",
     "g1-dog4.mp3",
     "g1-dog5.mp3",
     "g1-nelo1.mp3",
     "g1-dog2.mp3",
     {836, 146}},
    {"mooncakeDaxiang.plist",
     "daxiang",
     {{{1, 2, 3}, {1, 2}, {1, 2, 3, 2, 1}, {1, 2, 3, 4}, {1, 2, 3}, {2, 3, 2, 1}}},
     "g1-elephant3.mp3",
     "g1-elephant4.mp3",
     "g1-elephant5.mp3",
     "g1-nelo1.mp3",
     "g1-elephant2.mp3",
     {891, 194}},
    {"mooncakeRabbit.plist",
     "tuzi",
     {{{1, 2, 3}, {1, 2}, {1, 2, 3, 3, 2}, {1, 2, 3}, {1, 2, 3, 4, 5}, {2, 3, 2, 1}}},
     "g1-rabbit3.mp3",
     "g1-rabbit4.mp3",
     "g1-rabbit5.mp3",
     "g1-rabbit1.mp3",
     "g1-rabbit2.mp3",
     {824, 169}},
    {"mooncakeMouse.plist",
     "laoshu",
     {{{1, 2, 3}, {1, 2}, {1, 2, 3, 2, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 2, 1}}},
     "g1-mouse3.mp3",
     "g1-mouse4.mp3",
     "g1-mouse5.mp3",
     "g1-mouse1.mp3",
     "g1-mouse2.mp3",
     {767, 144}},
}};
// The order must match ANIMAL_ACTION, the frame lists in AnimalData and kSteps, because one action
// number indexes them all.
constexpr std::array<const char*, 6> kActionWords{"chi",    "chibudao", "daiji",
                                                  "haochi", "xiangchi", "zhangzui"};

// Rows by cake count 2, 3, 4.
using Places = std::array<Point, TzMooncake::kHolders>;
// The points are holder centres. A slot without a cake in its row is parked off the left edge.
const std::array<Places, 3> kHolderPlaces{{
    {{{285, 220}, {525, 380}, kParked, kParked}},
    {{{272, 383}, {544, 364}, {390, 115}, kParked}},
    {{{264, 431}, {259, 120}, {548, 161}, {535, 471}}},
}};
// Each place in use lies exactly 768 above the same place in kSpiderHanging, for example 513 + 768
// = 1281. getSpiderPosByIndex and steal use the same 768, so a change to one table or to that
// distance has to be carried through to the others.
const std::array<Places, 3> kSpiderWaiting{{
    {{{285, 1281}, {532, 1440}, kSpiderParked, kSpiderParked}},
    {{{272, 1465}, {544, 1424}, {390, 1175}, kSpiderParked}},
    {{{264, 1491}, {257, 1180}, {548, 1221}, {535, 1531}}},
}};
const std::array<Places, 3> kSpiderHanging{{
    {{{285, 513}, {532, 672}, kOffLeft, kOffLeft}},
    {{{272, 697}, {544, 656}, {390, 407}, kOffLeft}},
    {{{264, 723}, {257, 412}, {548, 453}, {535, 763}}},
}};
// A count of 3 selects row 1. Any count outside 2 to 4 gives null, and the callers then leave the
// nodes where they are or fall back to kOffLeft.
const Places* placesFor(const std::array<Places, 3>& table, int cakeCount) {
    return cakeCount >= 2 && cakeCount <= 4 ? &table[size_t(cakeCount - 2)] : nullptr;
}

// The holders: z-orders at set-up; each spider sits just below its holder.
constexpr std::array<int, TzMooncake::kHolders> kHolderZ{7, 9, 15, 13};
constexpr std::array<int, TzMooncake::kHolders> kSpiderZ{6, 8, 14, 12};
constexpr int kTouchedHolderZ = 10;
constexpr Size kHolderSize{204, 181};

// A sine-eased move down to just under the hanging point, then `swings` times up and down.
Ptr<Action> hangDown(Point p, unsigned swings) {
    // A swing goes up to p and back to this lower point, so it ends where the next one starts and
    // can be repeated without a jump. One swing takes 1.6 s: the whole action lasts 0.6 + 1.6 =
    // 2.2 s for one swing and 0.6 + 4.8 = 5.4 s for three.
    const Point low{p.x, p.y - 10};
    auto swing = sequence(ease(Ease::SineInOut, moveTo(0.8s, p)), ease(Ease::SineInOut, moveTo(0.8s, low)));
    return sequence(ease(Ease::SineIn, moveTo(0.6s, low)), swings == 1 ? swing : repeat(swing, swings));
}
}  // namespace

uint32_t TzMooncake::EngineDraws::arc4random() {
    // The rules get their random numbers through this object and so share the engine's generator.
    return eng::random().arc4random();
}

long TzMooncake::EngineDraws::lrand48() {
    return eng::random().lrand48();
}

TzMooncake::TzMooncake() : round_(draws_) {}

TzMooncake::~TzMooncake() {
    // The page-view end and freeing the unused textures come from the toolkit's destructor;
    // the children go with the layer. The animations are released with the lists.
    removeAllChildren(true);
    for (auto* list : {&pirouAnimations, &dogAnimations, &elephantAnimations, &rabbitAnimations,
                       &mouseAnimations, &spiderAnimations})
        list->clear();
    cloudAnimation = nullptr;
    hornAnimation = nullptr;
}

// --- set-up --------------------------------------------------------------------------------

bool TzMooncake::init() {
    if (!TzBaseScene::init()) return false;
    reportPageView("TzMooncake");
    freeUnusedTexturesWhenDone();
    loadAtlas("mooncake.plist", AtlasUse::Keep);
    loadAtlas("mooncakeSpider.plist", AtlasUse::Keep);
    audio().preloadBackgroundMusic("g1bgmusic.mp3");

    addRows({
        {.picture = "game1_bj.jpg", .from = From::File, .fill = Fill::Window},
        {.picture = "game1_home.png", .at = {976, 170}, .z = 1, .tag = kAnimalTag, .keep = &animal_},
        {.picture = "yCloud1.png",
         .at = {912, 154},
         .z = 5,
         .tag = kCloudTag,
         .scale = 1.3f,
         .visible = false,
         .keep = &cloud_},
        {.picture = "game1_qipao.png", .at = {953, 537}, .z = 2, .tag = kBubbleTag, .keep = &bubble_},
        {.picture = "game1_laba.png", .at = {952, 570}, .z = 3, .tag = kHornTag, .keep = &horn_},
        {.picture = "game1_laba_3.png", .at = {952, 570}, .z = 4, .tag = kHornWavesTag, .keep = &hornWaves_},
    });
    // Eighteen frames of 0.15 s make the cloud last 2.7 s. Touches stay off for that long after
    // the animal is touched.
    cloudAnimation =
        Animation::createWithFrameNames(Animation::frameNames("yCloud%d.png", 1, 18), kCloudFrame);
    // Three frames of 0.15 s take 0.45 s; playVoiceById plays them twice.
    hornAnimation =
        Animation::createWithFrameNames(Animation::frameNames("game1_laba_%d.png", 1, 3), kCloudFrame);

    // A negative id means that no voice line has been played yet, so voice has nothing to stop.
    voiceId = -1;
    initspiderAnimation();
    playAnimalAnimation(kPirou, kIdle);
    round_.idle(true);

    // The holders are plain nodes positioned by their centre; the cake is drawn from the
    // holder's lower-left corner.
    for (int i = 0; i < kHolders; ++i) {
        auto node = Node::create();
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize(kHolderSize);
        // The row for four cakes serves as a starting place; learnWord puts the holders where the
        // stage needs them.
        node->setPosition(kHolderPlaces[2][size_t(i)]);
        addChild(node, kHolderZ[size_t(i)], kFirstHolderTag + i);
        addRow({.picture = "game1_yuebing.png",
                .parent = node.get(),
                .anchor = {0, 0},
                .z = 10,
                .tag = kCakeTag});
        // This is a plain pointer: the layer keeps the node alive as its child after the local
        // reference ends.
        holders_[size_t(i)].holder = node.get();
    }
    for (int i = 0; i < kHolders; ++i)
        addRow({.picture = "game1_spider_koushui_1.png",
                .z = kSpiderZ[size_t(i)],
                .tag = kFirstSpiderTag + i,
                .keep = &holders_[size_t(i)].spider});

    // The learning state is prepared before learnWord asks for the first stage.
    initLearn();
    audio().playEffect("g1-pangbai0.mp3");
    learnWord();

    scheduleUpdate();
    setTouchEnabled(true);
    audio().playBackgroundMusic("g1bgmusic.mp3", true);
    return true;
}

// --- animals -------------------------------------------------------------------------------

std::vector<Ptr<Animation>>& TzMooncake::animationsOf(ANIMAL_INDEX animal) {
    switch (animal) {
        case kDog:
            return dogAnimations;
        case kElephant:
            return elephantAnimations;
        case kRabbit:
            return rabbitAnimations;
        case kMouse:
            return mouseAnimations;
        case kPirou:
            // kPirou, like a value without a case of its own, gets the list returned below the
            // switch.
            break;
    }
    return pirouAnimations;
}

void TzMooncake::buildAnimal(ANIMAL_INDEX animal) {
    const AnimalData& data = kAnimalTable[size_t(animal)];
    auto& list = animationsOf(animal);
    // The position in the list is the action number, so entries left from an earlier build would
    // shift the lookup.
    list.clear();
    for (size_t action = 0; action < kActionWords.size(); ++action) {
        char pattern[64];
        // The doubled percent sign leaves a "%d" in the result for frameNames to fill. For the
        // dog's first action the pattern becomes "game1_dog_chi_%d.png" and the first frame
        // "game1_dog_chi_1.png".
        std::snprintf(pattern, sizeof pattern, "game1_%s_%s_%%d.png", data.word, kActionWords[action]);
        list.push_back(Animation::createWithFrameNames(Animation::frameNames(pattern, data.frames[action]),
                                                       kAnimalFrame));
    }
}

void TzMooncake::initspiderAnimation() {
    spiderAnimations.clear();
    // Each entry holds a pattern and its last frame number. The order counts, because kDrool,
    // kSneakAway, kFlee and kEyes are used as indexes into the resulting list.
    const std::array<std::pair<const char*, int>, 4> spiders{{{"game1_spider_koushui_%d.png", 7},
                                                              {"game1_spider_touzou_%d.png", 2},
                                                              {"game1_spider_taopao_%d.png", 2},
                                                              {"game1_spider_yanjing_%d.png", 11}}};
    for (const auto& [pattern, last] : spiders)
        spiderAnimations.push_back(
            Animation::createWithFrameNames(Animation::frameNames(pattern, 1, last), kAnimalFrame));
}

void TzMooncake::voice(const char* file) {
    // Stopping the previous line keeps two voice lines from overlapping. Effects played directly
    // through audio() are not affected.
    if (voiceId >= 0) audio().stopEffect(voiceId);
    voiceId = audio().playEffect(file);
}

void TzMooncake::happy(ANIMAL_INDEX animal) {
    audio().playEffect(kAnimalTable[size_t(animal)].happy);
}
// These forms without a parameter let playAnimalAnimation pick the happy sound from a table of
// member functions.
void TzMooncake::pirouHappy() {
    happy(kPirou);
}
void TzMooncake::dogHappy() {
    happy(kDog);
}
void TzMooncake::elephantHappy() {
    happy(kElephant);
}
void TzMooncake::rabbitHappy() {
    happy(kRabbit);
}
void TzMooncake::mouseHappy() {
    happy(kMouse);
}

void TzMooncake::playKoushui() {
    audio().playEffect("g1-liukoushui.mp3");
}

void TzMooncake::playAnimalAnimation(ANIMAL_INDEX which, ANIMAL_ACTION action) {
    Node* sprite = animal_;
    if (!sprite || which < kPirou || which >= kAnimals) return;
    // Two frame animations on one sprite would compete for its picture. Clearing the pointer also
    // means that update does not see an interrupted action as finished, so the rules get no
    // animalDone for it.
    if (currentAnimalAction) {
        sprite->stopAction(currentAnimalAction.get());
        currentAnimalAction = nullptr;
    }
    // An animal's atlas and animations are loaded the first time it is shown and then kept. The
    // atlas goes first because the animations are made from its frame names.
    if (!atlasLoaded[size_t(which)]) {
        loadAtlas(kAnimalTable[size_t(which)].atlas, AtlasUse::Keep);
        using Builder = void (TzMooncake::*)();
        constexpr std::array<Builder, kAnimals> builders{
            &TzMooncake::initpirouAnimation, &TzMooncake::initdogAnimation,
            &TzMooncake::initelephantAnimation, &TzMooncake::initrabbitAnimation,
            &TzMooncake::initmouseAnimation};
        (this->*builders[size_t(which)])();
        atlasLoaded[size_t(which)] = true;
    }
    if (action == kYummy) return;  // only the tail of eat
    // Each action's voice line and how often its animation plays (0: until replaced).
    struct Step {
        const char* AnimalData::*voice;
        unsigned times;
    };
    // An action with 0 times repeats until it is replaced, so update does not see it end. Eat,
    // miss and want do end, and update then returns the animal to idle.
    static constexpr std::array<Step, 6> kSteps{{{&AnimalData::eat, 2},
                                                 {&AnimalData::miss, 5},
                                                 {nullptr, 0},
                                                 {nullptr, 1},
                                                 {&AnimalData::want, 1},
                                                 {&AnimalData::openMouth, 0}}};
    const AnimalData& data = kAnimalTable[size_t(which)];
    const auto& animations = animationsOf(which);
    auto play = [&](ANIMAL_ACTION a) -> Ptr<Action> {
        auto once = animate(animations[size_t(a)]);
        const unsigned times = kSteps[size_t(a)].times;
        // The two branches have different types, so both are converted to one common pointer type.
        return times == 0 ? Ptr<Action>(repeatForever(once)) : Ptr<Action>(repeat(once, times));
    };
    const Step& step = kSteps[size_t(action)];
    if (step.voice) voice(data.*step.voice);
    Ptr<Action> next = play(action);
    if (action == kEat) {
        // Two eat cycles, one yummy cycle; the happy sound 1 s in.
        constexpr std::array<void (TzMooncake::*)(), kAnimals> happies{
            &TzMooncake::pirouHappy, &TzMooncake::dogHappy, &TzMooncake::elephantHappy,
            &TzMooncake::rabbitHappy, &TzMooncake::mouseHappy};
        // The sound has its own timer and is not a step of the action, so it can fall inside the
        // eating: for kPirou two eat cycles take 2 * 3 * 0.2 = 1.2 s and the yummy cycle 0.8 s.
        after(1s, [this, method = happies[size_t(which)]] { (this->*method)(); });
        next = sequence(next, play(kYummy));
    }
    // The action is kept so that update can notice its end and the next call can stop it.
    currentAnimalAction = next;
    sprite->runAction(next);
}

void TzMooncake::randomAnimal() {
    playAnimalAnimation(ANIMAL_INDEX(round_.nextAnimal()), kIdle);
}

Point TzMooncake::getMouthPos() const {
    const ANIMAL_INDEX shown = animalIndex();
    // Without a valid animal a fixed point stands in, so the table is not read out of range.
    if (shown < kPirou || shown >= kAnimals) return {800, 173};
    return kAnimalTable[size_t(shown)].mouth;
}

void TzMooncake::cakeInMouth(Point p) {
    // The holder is hidden and a separate sprite flies instead. finishTouch can therefore put the
    // holder back in its place at once without disturbing the flight. The held cake must still be
    // known here, which is why touchEnded comes later.
    if (const int held = round_.held(); held >= 0) holders_[size_t(held)].holder->setVisible(false);
    if (flyingCake) {
        // A cake from the previous bite stays in the tree, shrunk to nothing, until it is removed
        // here.
        flyingCake->stopAllActions();
        removeChild(flyingCake, true);
        flyingCake = nullptr;
    }
    flyingCake =
        addRow({.picture = "game1_yuebing.png", .at = p, .z = kFlyingCakeTag, .tag = kFlyingCakeTag});
    if (flyingCake) flyingCake->runAction(spawn(moveTo(0.2s, getMouthPos()), scaleTo(0.2s, 0.0f)));
    playAnimalAnimation(animalIndex(), kEat);
}

// --- cakes and words -----------------------------------------------------------------------

void TzMooncake::resetMooncake() {
    // The places depend on the cake count, so the rules must have moved to the new stage or
    // question before this is called.
    const Places* places = placesFor(kHolderPlaces, round_.cakeCount());
    if (!places) return;
    for (size_t i = 0; i < holders_.size(); ++i) holders_[i].holder->setPosition((*places)[i]);
}

void TzMooncake::resetPos() {
    const Places* places = placesFor(kSpiderWaiting, round_.cakeCount());
    if (!places) return;
    resetMooncake();
    // The spiders wait above the screen, over their cakes, ready for hangDown to bring them in.
    for (size_t i = 0; i < holders_.size(); ++i) holders_[i].spider->setPosition((*places)[i]);
}

void TzMooncake::putWords(const FeedingRound::Words& words) {
    for (size_t i = 0; i < holders_.size(); ++i) {
        // A 0 means no word for this slot, and the holder keeps what it has.
        if (words[i] == 0) continue;
        Node* holder = holders_[i].holder;
        // The old word has to go first, or two pictures would lie on one cake. As a child of the
        // holder, the word moves with the cake.
        if (Node* old = holder->getChildByTag(kWordTag)) holder->removeChild(old, true);
        char frame[32];
        std::snprintf(frame, sizeof frame, "game_%d.png", words[i]);
        addRow({.picture = frame, .parent = holder, .anchor = {0, 0}, .z = kWordTag, .tag = kWordTag});
    }
}

void TzMooncake::showBoard() {
    for (const HolderView& view : holders_) {
        // This undoes the hiding done by cakeInMouth and steal, so it is needed before a board is
        // used again.
        view.holder->setVisible(true);
        view.spider->setVisible(true);
    }
}

void TzMooncake::showQuestionSigns(bool shown) {
    for (Sprite* sign : {bubble_, horn_, hornWaves_})
        if (sign) sign->setVisible(shown);
}

void TzMooncake::initLearn() {
    round_.initLearn();
}

void TzMooncake::initArry() {
    round_.initArry();
}

void TzMooncake::playVoiceById(int id) {
    const std::string_view sound = FeedingRound::wordSound(id);
    // An id without a sound is skipped, and the horn waves do not run either.
    if (sound.empty()) return;
    audio().playEffect(std::string(sound));
    if (hornWaves_) hornWaves_->runAction(repeat(animate(hornAnimation), 2));
}

// --- learning and quiz ---------------------------------------------------------------------

void TzMooncake::learnWord() {
    showQuestionSigns(false);
    // The rules advance before anything is laid out, because resetPos reads the new cake count
    // from them.
    const FeedingRound::Stage stage = round_.learnWord();
    if (stage.announce) {
        audio().playEffect("g1-mooncake.mp3");
        showBoard();
    }
    if (stage.cakes > 0) {
        resetPos();
        putWords(stage.words);
    } else if (stage.learningOver) {
        audio().playEffect("g1-pangbai.mp3");
        // The quiz starts 4 s after the closing line begins. A stage with neither cakes nor the
        // end of learning changes nothing further here.
        after(4s, [this] { playGame(); });
    }
}

void TzMooncake::playGame() {
    audio().playEffect("g1-mooncake.mp3");
    showQuestionSigns(true);
    showBoard();
    // The new question sets the cake count that resetPos uses, so the calls below must keep this
    // order. The answer is an index into the words, and its word is the one spoken.
    const FeedingRound::Question question = round_.playGame();
    resetPos();
    putWords(question.words);
    playVoiceById(question.words[size_t(question.answer)]);
}

Point TzMooncake::getSpiderPosByIndex(int index, bool up) const {
    const Places* places = placesFor(kSpiderHanging, round_.cakeCount());
    if (!places || index < 0 || index >= kHolders) return kOffLeft;
    const Point p = (*places)[size_t(index)];
    // The mark is returned before the 768 is added, so an unused spider gets the same point for up
    // and down.
    if (p == kOffLeft) return kOffLeft;
    // With 3 cakes, spider 2 hangs at (390, 407) and leaves to (390, 1175), which is also its
    // waiting place in kSpiderWaiting.
    return up ? Point{p.x, p.y + 768} : p;
}

// --- spiders -------------------------------------------------------------------------------

void TzMooncake::comeSpider() {
    const FeedingRound::Come come = round_.comeSpider();
    // The end of a stage brings no spider: the next stage is laid out and the method returns.
    if (come.kind == FeedingRound::Come::StageOver) learnWord();
    if (come.kind != FeedingRound::Come::Spider) return;
    Sprite* spider = holders_[size_t(come.spider)].spider;
    // The picture changes and the movement run side by side: five rounds of 7 frames last 7 s, the
    // descent with its three swings 5.4 s.
    spider->runAction(repeat(animate(spiderAnimations[kDrool]), 5));
    spider->runAction(hangDown(getSpiderPosByIndex(come.spider, false), 3));
    // The drool is the layer's: a chase or a steal stops the spider, not its four drools.
    runAction(repeat(sequence(delay(0.9s), callFunc([this] { playKoushui(); })), 4));
}

void TzMooncake::playSpider() {
    // Touches stay off while the spiders come down and steal; update switches them on again once
    // stealMove is done and the next question is asked.
    TzBaseScene::setTouchEnabled(false);
    const auto delays = round_.spidersCome();
    const int cakes = round_.cakeCount();
    if (cakes < 2 || cakes > kHolders) return;
    for (int index = 0; index < kHolders; ++index) {
        Sprite* spider = holders_[size_t(index)].spider;
        // Earlier moves are stopped because two moves on one sprite would pull it to different
        // places.
        spider->stopAllActions();
        // A spider beyond the cakes in play hangs from (-252, 0), off the left edge.
        spider->runAction(repeat(animate(spiderAnimations[kEyes]), 1));
        spider->runAction(
            sequence(delay(delays[size_t(index)]), hangDown(getSpiderPosByIndex(index, false), 1)));
    }
}

void TzMooncake::steal() {
    audio().playEffect("g1-thief.mp3");
    const FeedingRound::Steal stolen = round_.steal();
    auto sneakAway = [this](Sprite* spider) {
        spider->stopAllActions();
        spider->runAction(repeat(animate(spiderAnimations[kSneakAway]), 2));
    };
    // In learning a single spider leaves and takes its cake only if the rules say so; stealMove is
    // not set, so update does not ask a question because of it. In the quiz all spiders and cakes
    // go.
    if (stolen.learning) {
        if (stolen.spider >= 0 && stolen.spider < kHolders) {
            const HolderView& view = holders_[size_t(stolen.spider)];
            sneakAway(view.spider);
            view.spider->runAction(moveTo(1.5s, getSpiderPosByIndex(stolen.spider, true)));
            if (stolen.cakeTaken) view.holder->setVisible(false);
        }
    } else {
        for (const HolderView& view : holders_) {
            sneakAway(view.spider);
            // Each pass overwrites stealMove, so the last spider's move is the one that is
            // watched. That is enough, as all the moves last 1.5 s and start together.
            stealMove = Ptr<Action>(view.spider->runAction(moveBy(1.5s, {0, 768})));
            view.holder->setVisible(false);
        }
    }
    playAnimalAnimation(animalIndex(), kMiss);
}

void TzMooncake::chase() {
    audio().playEffect("g1-domn.mp3");
    const int index = round_.spiderOut();
    // An index outside the range means there is no spider to drive away, though the sound has been
    // played by then.
    if (index < 0 || index >= kHolders) return;
    Sprite* spider = holders_[size_t(index)].spider;
    // The hanging movement must end first, or it would pull against the move upwards.
    spider->stopAllActions();
    spider->runAction(moveTo(1s, getSpiderPosByIndex(index, true)));
    spider->runAction(repeat(animate(spiderAnimations[kFlee]), 2));
}

// --- touch ---------------------------------------------------------------------------------

bool TzMooncake::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    // The targets are tested in the order horn, cakes, spiders, animal, and a hit ends the search,
    // so a cake lying over a spider takes the touch.
    if (hits(Target::node(horn_), p)) {
        // In the quiz the horn repeats the word being asked for; in learning the touch is used up
        // without a sound.
        if (!round_.learnMode()) playVoiceById(round_.quizWords()[size_t(round_.answerIndex())]);
        return true;
    }
    for (int i = 0; i < kHolders; ++i) {
        Node* holder = holders_[size_t(i)].holder;
        // A hidden holder, eaten or stolen, is skipped, so the touch can reach what lies behind
        // it.
        if (!holder->isVisible() || !hits(Target::node(holder), p)) continue;
        const FeedingRound::Pick pick = round_.pickCake(i);
        // A cake the rules refuse still uses up the touch, and the spiders and the animal are not
        // tried.
        if (!pick.taken) return true;
        reorderChild(holder, kTouchedHolderZ);
        if (pick.word != 0) playVoiceById(pick.word);
        if (pick.chased) chase();
        return true;
    }
    for (int i = 0; i < kHolders; ++i) {
        if (!hits(Target::node(holders_[size_t(i)].spider), p)) continue;
        if (round_.touchSpider(i)) chase();
        return true;
    }
    if (hits(Target::node(animal_), p) && round_.animalTouchable()) {
        TzBaseScene::setTouchEnabled(false);
        // A second change is not started while the cloud is still playing; the end of the running
        // one switches touches on again.
        if (cloudAction && !cloudAction->isDone()) return true;
        if (cloud_) {
            cloud_->setVisible(true);
            cloudAction = animate(cloudAnimation);
            cloud_->stopAllActions();
            cloud_->runAction(cloudAction);
        }
        // The animal is exchanged 1 s into the 2.7 s of the cloud, which is drawn above it (z 5
        // over z 1) and covers the change.
        after(1s, [this] { randomAnimal(); });
    }
    return true;
}

void TzMooncake::onTouchMoved(const Touch& touch) {
    const int held = round_.held();
    if (held < 0) return;
    holders_[size_t(held)].holder->setPosition(touchPoint(touch));
    // The holder follows the finger in any case; the rules decide on which move the mouth opens.
    if (round_.moveCake()) playAnimalAnimation(animalIndex(), kOpenMouth);
}

void TzMooncake::onTouchEnded(const Touch& touch) {
    const Point p = touchPoint(touch);
    // The drop is settled before finishTouch, which moves the holder back and ends the touch in
    // the rules.
    if (round_.held() >= 0) dropHolder(p, hits(Target::node(animal_), p));
    finishTouch();
}

void TzMooncake::touchTakenAway() {
    // A cancelled touch counts as a drop beside the animal, so it does not feed it. The empty
    // point is not used in the branches for returning a cake or for a wrong answer.
    if (round_.held() >= 0) dropHolder({}, false);
    finishTouch();
}

void TzMooncake::dropHolder(Point p, bool onAnimal) {
    switch (round_.dropCake(onAnimal)) {
        case FeedingRound::Drop::Back:
            playAnimalAnimation(animalIndex(), kIdle);
            break;
        case FeedingRound::Drop::Eaten:
            cakeInMouth(p);
            break;
        case FeedingRound::Drop::Right:
            // Touches stay off until the eating has ended and update has asked the next question.
            TzBaseScene::setTouchEnabled(false);
            cakeInMouth(p);
            break;
        case FeedingRound::Drop::Wrong:
            playAnimalAnimation(animalIndex(), kIdle);
            // playSpider switches touches off itself, so this case does not need to.
            playSpider();
            audio().playEffect("g1-wrong.mp3");
            break;
    }
}

void TzMooncake::finishTouch() {
    // The held cake goes back to its place after each touch. An eaten one goes back too, but stays
    // hidden until showBoard.
    resetMooncake();
    round_.touchEnded();
}

// --- per frame -----------------------------------------------------------------------------

void TzMooncake::update(Seconds dt) {
    if (cloudAction && cloudAction->isDone()) {
        TzBaseScene::setTouchEnabled(true);
        if (cloud_) cloud_->setVisible(false);
        // Clearing the pointer makes this step run once for each cloud, not on every later frame.
        cloudAction = nullptr;
    }
    if (currentAnimalAction && currentAnimalAction->isDone()) {
        currentAnimalAction = nullptr;
        // Idle starts before the rules are asked, so the animal is moving again even when they
        // answer Nothing.
        playAnimalAnimation(animalIndex(), kIdle);
        switch (round_.animalDone()) {
            case FeedingRound::AfterAnimal::NextStage:
                learnWord();
                break;
            case FeedingRound::AfterAnimal::NextQuestion:
                playGame();
                TzBaseScene::setTouchEnabled(true);
                break;
            case FeedingRound::AfterAnimal::Nothing:
                break;
        }
    }
    // These three clocks belong to the rules, which count the frame time and return true when
    // something is due; the layer just shows it.
    if (round_.idleTick(dt)) playAnimalAnimation(animalIndex(), kWantToEat);
    if (round_.spiderWaitTick(dt)) comeSpider();
    if (round_.stealTick(dt)) steal();
    if (stealMove && stealMove->isDone()) {
        // The pointer is cleared before playGame so that the same theft does not bring up another
        // question on the next frame.
        stealMove = nullptr;
        playGame();
        TzBaseScene::setTouchEnabled(true);
    }
}
