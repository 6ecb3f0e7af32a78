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
constexpr Seconds kIdleLimit = 2.0s;
constexpr Seconds kSpiderWaitLimit = 1.5s;
constexpr Seconds kLearnStealLimit = 5.0s;
constexpr Seconds kQuizStealLimit = 1.8s;
constexpr int kNoSpider = -1;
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
    Point mouth;
};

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
constexpr std::array<const char*, 6> kActionWords{"chi",    "chibudao", "daiji",
                                                  "haochi", "xiangchi", "zhangzui"};

constexpr std::array<const char*, TzMooncake::kWords> kWordSounds{
    "mooncake-zhong.mp3", "mooncake-yue.mp3", "mooncake-xiao.mp3", "mooncake-kai.mp3", "mooncake-xin.mp3",
    "mooncake-gao.mp3",   "mooncake-jie.mp3", "mooncake-bing.mp3", "mooncake-duo.mp3", "mooncake-qiu.mp3",
};

// Rows by cake count 2, 3, 4.
using Places = std::array<Point, TzMooncake::kHolders>;
const std::array<Places, 3> kHolderPlaces{{
    {{{285, 220}, {525, 380}, kParked, kParked}},
    {{{272, 383}, {544, 364}, {390, 115}, kParked}},
    {{{264, 431}, {259, 120}, {548, 161}, {535, 471}}},
}};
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
const Places* placesFor(const std::array<Places, 3>& table, int cakeCount) {
    return cakeCount >= 2 && cakeCount <= 4 ? &table[size_t(cakeCount - 2)] : nullptr;
}

struct Stage {
    int cakes;
    int firstWord;  // entry of learnWords on holder 0
};
constexpr std::array<Stage, 3> kStages{{{3, 0}, {3, 3}, {4, 6}}};

// The holders: z-orders at set-up; each spider sits just below its holder.
constexpr std::array<int, TzMooncake::kHolders> kHolderZ{7, 9, 15, 13};
constexpr std::array<int, TzMooncake::kHolders> kSpiderZ{6, 8, 14, 12};
constexpr int kTouchedHolderZ = 10;
constexpr Size kHolderSize{204, 181};

// A sine-eased move down to just under the hanging point, then `swings` times up and down.
Ptr<Action> hangDown(Point p, unsigned swings) {
    const Point low{p.x, p.y - 10};
    auto swing = sequence(ease(Ease::SineInOut, moveTo(0.8s, p)), ease(Ease::SineInOut, moveTo(0.8s, low)));
    return sequence(ease(Ease::SineIn, moveTo(0.6s, low)), swings == 1 ? swing : repeat(swing, swings));
}
}  // namespace

const char* TzMooncake::wordSound(int id) {
    return id >= 1 && id <= kWords ? kWordSounds[size_t(id - 1)] : "";
}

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
        {.picture = "game1_home.png", .at = {976, 170}, .z = 1, .tag = kAnimalTag},
        {.picture = "yCloud1.png",
         .at = {912, 154},
         .z = 5,
         .tag = kCloudTag,
         .scale = 1.3f,
         .visible = false},
        {.picture = "game1_qipao.png", .at = {953, 537}, .z = 2, .tag = kBubbleTag},
        {.picture = "game1_laba.png", .at = {952, 570}, .z = 3, .tag = kHornTag},
        {.picture = "game1_laba_3.png", .at = {952, 570}, .z = 4, .tag = kHornWavesTag},
    });
    cloudAnimation =
        Animation::createWithFrameNames(Animation::frameNames("yCloud%d.png", 1, 18), kCloudFrame);
    hornAnimation =
        Animation::createWithFrameNames(Animation::frameNames("game1_laba_%d.png", 1, 3), kCloudFrame);

    voiceId = -1;
    initspiderAnimation();
    animalIndex = kPirou;
    playAnimalAnimation(kPirou, kIdle);
    idleRunning = true;

    // The holders are plain nodes positioned by their centre; the cake is drawn from the
    // holder's lower-left corner.
    for (int i = 0; i < kHolders; ++i) {
        auto node = Node::create();
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize(kHolderSize);
        node->setPosition(kHolderPlaces[2][size_t(i)]);
        addChild(node, kHolderZ[size_t(i)], kFirstHolderTag + i);
        addRow({.picture = "game1_yuebing.png",
                .parent = node.get(),
                .anchor = {0, 0},
                .z = 10,
                .tag = kCakeTag});
    }
    for (int i = 0; i < kHolders; ++i)
        addRow(
            {.picture = "game1_spider_koushui_1.png", .z = kSpiderZ[size_t(i)], .tag = kFirstSpiderTag + i});

    initLearn();
    learnStage = 0;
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
            break;
    }
    return pirouAnimations;
}

void TzMooncake::buildAnimal(ANIMAL_INDEX animal) {
    const AnimalData& data = kAnimalTable[size_t(animal)];
    auto& list = animationsOf(animal);
    list.clear();
    for (size_t action = 0; action < kActionWords.size(); ++action) {
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, "game1_%s_%s_%%d.png", data.word, kActionWords[action]);
        list.push_back(Animation::createWithFrameNames(Animation::frameNames(pattern, data.frames[action]),
                                                       kAnimalFrame));
    }
}

void TzMooncake::initpirouAnimation() {
    buildAnimal(kPirou);
}
void TzMooncake::initdogAnimation() {
    buildAnimal(kDog);
}
void TzMooncake::initelephantAnimation() {
    buildAnimal(kElephant);
}
void TzMooncake::initrabbitAnimation() {
    buildAnimal(kRabbit);
}
void TzMooncake::initmouseAnimation() {
    buildAnimal(kMouse);
}

void TzMooncake::initspiderAnimation() {
    spiderAnimations.clear();
    const std::array<std::pair<const char*, int>, 4> spiders{{{"game1_spider_koushui_%d.png", 7},
                                                              {"game1_spider_touzou_%d.png", 2},
                                                              {"game1_spider_taopao_%d.png", 2},
                                                              {"game1_spider_yanjing_%d.png", 11}}};
    for (const auto& [pattern, last] : spiders)
        spiderAnimations.push_back(
            Animation::createWithFrameNames(Animation::frameNames(pattern, 1, last), kAnimalFrame));
}

void TzMooncake::voice(const char* file) {
    if (voiceId >= 0) audio().stopEffect(voiceId);
    voiceId = audio().playEffect(file);
}

void TzMooncake::happy(ANIMAL_INDEX animal) {
    audio().playEffect(kAnimalTable[size_t(animal)].happy);
}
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
    droolIds_.push_back(audio().playEffect("g1-liukoushui.mp3"));
}

void TzMooncake::playAnimalAnimation(ANIMAL_INDEX which, ANIMAL_ACTION action) {
    Node* sprite = animal();
    if (!sprite || which < kPirou || which >= kAnimals) return;
    if (currentAnimalAction) {
        sprite->stopAction(currentAnimalAction.get());
        currentAnimalAction = nullptr;
    }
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
    const AnimalData& data = kAnimalTable[size_t(which)];
    const auto& animations = animationsOf(which);
    auto play = [&](ANIMAL_ACTION a) { return animate(animations[size_t(a)]); };
    Ptr<Action> next;
    switch (action) {
        case kEat: {
            voice(data.eat);
            constexpr std::array<void (TzMooncake::*)(), kAnimals> happies{
                &TzMooncake::pirouHappy, &TzMooncake::dogHappy, &TzMooncake::elephantHappy,
                &TzMooncake::rabbitHappy, &TzMooncake::mouseHappy};
            after(1s, [this, method = happies[size_t(which)]] { (this->*method)(); });
            next = sequence(repeat(play(kEat), 2), repeat(play(kYummy), 1));
            break;
        }
        case kMiss:
            voice(data.miss);
            next = repeat(play(kMiss), 5);
            break;
        case kIdle:
            next = repeatForever(play(kIdle));
            break;
        case kWantToEat:
            voice(data.want);
            next = repeat(play(kWantToEat), 1);
            break;
        case kOpenMouth:
            voice(data.openMouth);
            next = repeatForever(play(kOpenMouth));
            break;
        case kYummy:
            return;  // only the tail of eat
    }
    currentAnimalAction = next;
    sprite->runAction(next);
}

void TzMooncake::randomAnimal() {
    ANIMAL_INDEX next = animalIndex;
    while (next == animalIndex) next = ANIMAL_INDEX(eng::random().arc4random() % kAnimals);
    animalIndex = next;
    playAnimalAnimation(animalIndex, kIdle);
    idleRunning = true;
}

Point TzMooncake::getMouthPos() const {
    if (animalIndex < kPirou || animalIndex >= kAnimals) return {800, 173};
    return kAnimalTable[size_t(animalIndex)].mouth;
}

void TzMooncake::cakeInMouth(Point p) {
    if (touchNode) touchNode->setVisible(false);
    if (flyingCake) {
        flyingCake->stopAllActions();
        removeChild(flyingCake, true);
        flyingCake = nullptr;
    }
    flyingCake =
        addRow({.picture = "game1_yuebing.png", .at = p, .z = kFlyingCakeTag, .tag = kFlyingCakeTag});
    if (flyingCake) flyingCake->runAction(spawn(moveTo(0.2s, getMouthPos()), scaleTo(0.2s, 0.0f)));
    playAnimalAnimation(animalIndex, kEat);
}

// --- cakes and words -----------------------------------------------------------------------

void TzMooncake::resetMooncake() {
    const Places* places = placesFor(kHolderPlaces, cakeCount);
    if (!places) return;
    for (int i = 0; i < kHolders; ++i)
        if (Node* h = holder(i)) h->setPosition((*places)[size_t(i)]);
}

void TzMooncake::resetPos() {
    const Places* places = placesFor(kSpiderWaiting, cakeCount);
    if (!places) return;
    resetMooncake();
    for (int i = 0; i < kHolders; ++i)
        if (Node* s = spider(i)) s->setPosition((*places)[size_t(i)]);
}

void TzMooncake::putWord(int holderIndex, int wordId) {
    Node* h = holder(holderIndex);
    if (!h) return;
    if (Node* old = h->getChildByTag(kWordTag)) h->removeChild(old, true);
    char frame[32];
    std::snprintf(frame, sizeof frame, "game_%d.png", wordId);
    addRow({.picture = frame, .parent = h, .anchor = {0, 0}, .z = kWordTag, .tag = kWordTag});
}

template <size_t N>
void TzMooncake::drawDistinct(std::array<int, N>& out) {
    out.fill(0);
    for (size_t i = 0; i < N; ++i) {
        int id = 0;
        bool fresh = false;
        while (!fresh) {
            id = int(eng::random().arc4random() % kWords) + 1;
            fresh = true;
            for (size_t j = 0; j < i; ++j) fresh = fresh && out[j] != id;
        }
        out[i] = id;
    }
}

void TzMooncake::initLearn() {
    learnMode = true;
    drawDistinct(learnWords);
}

void TzMooncake::initArry() {
    learnMode = false;
    drawDistinct(quizWords);
}

void TzMooncake::playVoiceById(int id) {
    if (id < 1 || id > kWords) return;
    audio().playEffect(wordSound(id));
    if (Node* waves = getChildByTag(kHornWavesTag)) waves->runAction(repeat(animate(hornAnimation), 2));
}

// --- learning and quiz ---------------------------------------------------------------------

void TzMooncake::learnWord() {
    for (int tag : {kBubbleTag, kHornTag, kHornWavesTag})
        if (Node* n = getChildByTag(tag)) n->setVisible(false);
    if (stageClean) ++learnStage;
    stageClean = true;
    if (learnStage <= 3) {
        audio().playEffect("g1-mooncake.mp3");
        for (int i = 0; i < kHolders; ++i) {
            if (Node* h = holder(i)) h->setVisible(true);
            if (Node* s = spider(i)) s->setVisible(true);
        }
    }
    if (learnStage >= 1 && learnStage <= 3) {
        const Stage& stage = kStages[size_t(learnStage - 1)];
        cakeCount = cakesLeft = stage.cakes;
        resetPos();
        for (int i = 0; i < stage.cakes; ++i) putWord(i, learnWords[size_t(stage.firstWord + i)]);
    } else if (learnStage == 4) {
        learnMode = false;
        audio().playEffect("g1-pangbai.mp3");
        after(4s, [this] { playGame(); });
    }
}

void TzMooncake::playGame() {
    audio().playEffect("g1-mooncake.mp3");
    for (int tag : {kBubbleTag, kHornTag, kHornWavesTag})
        if (Node* n = getChildByTag(tag)) n->setVisible(true);
    for (int i = 0; i < kHolders; ++i) {
        if (Node* h = holder(i)) h->setVisible(true);
        if (Node* s = spider(i)) s->setVisible(true);
    }
    const int r = int(eng::random().arc4random() % 3);
    cakeCount = cakesLeft = r + 2;
    resetPos();
    initArry();
    for (int i = 0; i < kHolders; ++i) putWord(i, quizWords[size_t(i)]);
    const uint32_t draw = eng::random().arc4random();
    answerIndex = cakeCount == 2 ? int(draw & 1) : cakeCount == 3 ? int(draw % 3) : int(draw & 3);
    answered = false;
    playVoiceById(quizWords[size_t(answerIndex)]);
}

Point TzMooncake::getSpiderPosByIndex(int index, bool up) const {
    const Places* places = placesFor(kSpiderHanging, cakeCount);
    if (!places || index < 0 || index >= kHolders) return kOffLeft;
    const Point p = (*places)[size_t(index)];
    if (p == kOffLeft) return kOffLeft;
    return up ? Point{p.x, p.y + 768} : p;
}

// --- spiders -------------------------------------------------------------------------------

bool TzMooncake::spiderCanTake(int index) const {
    const Node* h = holder(index);
    return index >= 0 && index < cakeCount && h && h->isVisible() && h != touchNode;
}

void TzMooncake::comeSpider() {
    spiderWaitRunning = false;
    spiderWait.reset();
    if (cakesLeft == 0) {
        learnWord();
        spiderWaitRunning = true;
        return;
    }
    bool anyInPlay = false;
    for (int i = 0; i < cakeCount && i < kHolders; ++i)
        anyInPlay = anyInPlay || (holder(i) && holder(i)->isVisible());
    if (!anyInPlay) {
        learnWord();
        return;
    }
    // One spider at a time; and none for the cake in the child's hand.
    if (stealRunning) return;
    bool anyFree = false;
    for (int i = 0; i < cakeCount && i < kHolders; ++i) anyFree = anyFree || spiderCanTake(i);
    if (!anyFree) return;
    // Drawn again until the cake can be taken; bounded, then the first such cake.
    constexpr int kMaxDraws = 64;
    int choice = kNoSpider;
    for (int draws = 0; draws < kMaxDraws && choice == kNoSpider; ++draws) {
        const int drawn = int(eng::random().arc4random() % uint32_t(cakeCount));
        if (spiderCanTake(drawn)) choice = drawn;
    }
    for (int i = 0; choice == kNoSpider && i < cakeCount; ++i)
        if (spiderCanTake(i)) choice = i;
    spiderIndex = choice;

    const Point p = getSpiderPosByIndex(spiderIndex, false);
    Node* s = spider(spiderIndex);
    s->runAction(repeat(animate(spiderAnimations[kDrool]), 5));
    s->runAction(hangDown(p, 3));
    stealRunning = true;
    stopDrool();
    droolAction_ =
        Ptr<Action>(runAction(repeat(sequence(delay(0.9s), callFunc([this] { playKoushui(); })), 4)));
}

void TzMooncake::stopDrool() {
    if (droolAction_) {
        stopAction(droolAction_.get());
        droolAction_ = nullptr;
    }
    for (int id : droolIds_)
        if (id >= 0) audio().stopEffect(id);
    droolIds_.clear();
}

void TzMooncake::playSpider() {
    TzBaseScene::setTouchEnabled(false);
    if (cakeCount >= 2 && cakeCount <= 4) {
        for (int index = 0; index < kHolders; ++index) {
            Node* s = spider(index);
            if (!s) continue;
            s->stopAllActions();
            // A spider beyond the cakes in play hangs from (-252, 0), off the left edge; it
            // draws its delay like the others, so the draws after it stay in order.
            const Point p = getSpiderPosByIndex(index, false);
            const double d = double(eng::random().lrand48()) * (1.0 / 2147483648.0) * 0.5;
            s->runAction(repeat(animate(spiderAnimations[kEyes]), 1));
            s->runAction(sequence(delay(Seconds(d)), hangDown(p, 1)));
        }
    }
    stealRunning = true;
    idleTime.reset();
}

void TzMooncake::steal() {
    audio().playEffect("g1-thief.mp3");
    if (learnMode) {
        stopDrool();
        if (Node* s = spider(spiderIndex)) {
            s->stopAllActions();
            s->runAction(repeat(animate(spiderAnimations[kSneakAway]), 2));
            s->runAction(moveTo(1.5s, getSpiderPosByIndex(spiderIndex, true)));
        }
        // Only a cake still on the board is taken (one fed meanwhile has gone already).
        if (Node* h = holder(spiderIndex); h && h->isVisible()) {
            h->setVisible(false);
            if (cakesLeft > 0) --cakesLeft;
            stageClean = false;
        }
        spiderIndex = kNoSpider;
    } else {
        for (int i = 0; i < kHolders; ++i) {
            if (Node* s = spider(i)) {
                s->stopAllActions();
                s->runAction(repeat(animate(spiderAnimations[kSneakAway]), 2));
                Action* move = s->runAction(moveBy(1.5s, {0, 768}));
                if (i == kHolders - 1) stealMove = Ptr<Action>(move);
            }
            if (Node* h = holder(i)) h->setVisible(false);
        }
    }
    playAnimalAnimation(animalIndex, kMiss);
    idleRunning = false;
    stealTime.reset();
    stealRunning = false;
    spiderWaitRunning = true;
}

void TzMooncake::chase() {
    audio().playEffect("g1-domn.mp3");
    stopDrool();
    if (Node* s = spider(spiderIndex)) {
        s->stopAllActions();
        s->runAction(moveTo(1s, getSpiderPosByIndex(spiderIndex, true)));
        s->runAction(repeat(animate(spiderAnimations[kFlee]), 2));
    }
    stealRunning = false;
    stealTime.reset();
}

// --- touch ---------------------------------------------------------------------------------

bool TzMooncake::isHolder(const Node* node) const {
    return node && node->tag() >= kFirstHolderTag && node->tag() < kFirstHolderTag + kHolders &&
           node->parent() == this;
}

bool TzMooncake::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    // The spider of the last cake chosen, in learning mode. A chased spider keeps its index
    // until the next one comes, so touching its cake again sends it up once more.
    auto spiderOut = [this] { return learnMode && spiderIndex != kNoSpider; };
    if (hitsTag(kHornTag, p)) {
        if (!learnMode) playVoiceById(quizWords[size_t(answerIndex)]);
        return true;
    }
    for (int i = 0; i < kHolders; ++i) {
        Node* h = holder(i);
        if (!h || !h->isVisible() || !hits(Target::node(h), p)) continue;
        // The quiz takes one drop a question.
        if (!learnMode && answered) return true;
        spiderWaitRunning = false;
        spiderWait.reset();
        touchNode = h;
        reorderChild(h, kTouchedHolderZ);
        if (learnMode) {
            const int firstWord =
                learnStage >= 1 && learnStage <= 3 ? kStages[size_t(learnStage - 1)].firstWord : 0;
            if (firstWord + i < kWords) playVoiceById(learnWords[size_t(firstWord + i)]);
            if (spiderOut() && i == spiderIndex) chase();
        }
        return true;
    }
    for (int i = 0; i < kHolders; ++i) {
        Node* s = spider(i);
        if (!s || !hits(Target::node(s), p)) continue;
        touchNode = s;
        if (spiderOut() && i == spiderIndex) chase();
        return true;
    }
    // While a quiz answer plays out the animal stays: a new animal would cut the eating short
    // and the next question would never come.
    if (hitsTag(kAnimalTag, p) && (learnMode || !answered)) {
        TzBaseScene::setTouchEnabled(false);
        if (cloudAction && !cloudAction->isDone()) return true;
        touchNode = animal();
        Node* cloud = getChildByTag(kCloudTag);
        if (cloud) {
            cloud->setVisible(true);
            cloudAction = animate(cloudAnimation);
            cloud->stopAllActions();
            cloud->runAction(cloudAction);
        }
        after(1s, [this] { randomAnimal(); });
    }
    return true;
}

void TzMooncake::onTouchMoved(const Touch& touch) {
    if (!isHolder(touchNode)) return;
    touchNode->setPosition(touchPoint(touch));
    if (!dragStarted) {
        playAnimalAnimation(animalIndex, kOpenMouth);
        idleRunning = false;
        dragStarted = true;
    }
}

void TzMooncake::onTouchEnded(const Touch& touch) {
    const Point p = touchPoint(touch);
    if (isHolder(touchNode)) dropHolder(p, hitsTag(kAnimalTag, p));
    finishTouch();
}

void TzMooncake::touchTakenAway() {
    if (isHolder(touchNode)) dropHolder({}, false);
    finishTouch();
}

void TzMooncake::dropHolder(Point p, bool onAnimal) {
    if (!onAnimal) {
        playAnimalAnimation(animalIndex, kIdle);
        idleRunning = true;
        return;
    }
    if (learnMode) {
        cakeInMouth(p);
        idleRunning = false;
        if (cakesLeft > 0) --cakesLeft;
    } else if (touchNode->tag() == answerIndex + kFirstHolderTag) {
        answered = true;
        TzBaseScene::setTouchEnabled(false);
        cakeInMouth(p);
        idleRunning = false;
        nextPending = true;
    } else {
        answered = true;
        playAnimalAnimation(animalIndex, kIdle);
        idleRunning = true;
        playSpider();
        stealRunning = true;
        audio().playEffect("g1-wrong.mp3");
    }
}

void TzMooncake::finishTouch() {
    resetMooncake();
    touchNode = nullptr;
    dragStarted = false;
    spiderWaitRunning = true;
    spiderWait.reset();
}

// --- per frame -----------------------------------------------------------------------------

void TzMooncake::update(Seconds dt) {
    if (cloudAction && cloudAction->isDone()) {
        TzBaseScene::setTouchEnabled(true);
        if (Node* cloud = getChildByTag(kCloudTag)) cloud->setVisible(false);
        cloudAction = nullptr;
    }
    if (currentAnimalAction && currentAnimalAction->isDone()) {
        currentAnimalAction = nullptr;
        playAnimalAnimation(animalIndex, kIdle);
        idleRunning = true;
        if (learnMode) {
            if (cakesLeft == 0) learnWord();
        } else if (nextPending) {
            playGame();
            TzBaseScene::setTouchEnabled(true);
            nextPending = false;
        }
    }
    if (idleRunning && idleTime.advance(dt, kIdleLimit)) {
        playAnimalAnimation(animalIndex, kWantToEat);
        idleTime.reset();
        idleRunning = false;
    }
    if (spiderWaitRunning && spiderWait.advance(dt, kSpiderWaitLimit)) {
        spiderWait.reset();
        if (learnMode) comeSpider();
    }
    const Seconds limit = learnMode ? kLearnStealLimit : kQuizStealLimit;
    if (stealRunning && stealTime.advance(dt, limit)) steal();
    if (stealMove && stealMove->isDone()) {
        stealMove = nullptr;
        playGame();
        TzBaseScene::setTouchEnabled(true);
    }
}
