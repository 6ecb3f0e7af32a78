#include "MooncakeLayer.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Random.hpp"
#include "engine/widgets/ParticleSystem.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kMusic = "game3-bgmusic.mp3";
constexpr const char* kImageAtlas = "mooncaseImage.plist";
constexpr const char* kAnimalAtlas = "Y2animalAction.plist";
constexpr const char* kSticker = "sticker.plist";
constexpr Seconds kFrameTime = 0.2s;
constexpr Point kParked{-400, -400};
constexpr unsigned kEndless = Node::kRepeatForever;

struct Animal {
    const char* name;  // idle frames "Y2_<name>%04d.png"
    Point ground;
    float gateX;  // the arm; the post stands 4 to its right
    Point board;  // on the end board, x from boardOffset
    float boardScale;
    const char* happy;  // frames 1 to happyLast
    int happyLast;
    const char* cry;  // frames 3 to cryLast
    int cryLast;
    const char* given;     // the gift handed over
    const char* win;       // the win overlay
    bool liftedWhenHappy;  // its happy frames stand 10 higher on the end board
};
const std::array<Animal, MooncakeLayer::kAnimals> kAnimalTable{{
    {"Mouse",
     {1491, 496},
     1128,
     {202, 1267},
     0.38f,
     "Y2_Mousehappy%04d.png",
     14,
     "Y2_Mousecry%04d.png",
     13,
     "g3-mouse1.mp3",
     "g3-mouse2.mp3",
     false},
    {"Rabbit",
     {2575, 496},
     2212,
     {344, 1275},
     0.4f,
     "Y2_Rabbithappy%04d.png",
     12,
     "Y2_RabbitCry%04d.png",
     11,
     "g3-rabbit1.mp3",
     "g3-rabbit2.mp3",
     false},
    {"Elephant",
     {3575, 496},
     3212,
     {472, 1274},
     0.55f,
     "Y2_Elephanthappy%04d.png",
     13,
     "Y2_Elephantcry%04d.png",
     11,
     "g3-elephant1.mp3",
     "g3-elephant2.mp3",
     true},
    {"Lion",
     {4775, 496},
     4412,
     {650, 1274},
     0.45f,
     "Y2_Lionhappy%04d.png",
     12,
     "Y2_Lioncry%04d.png",
     10,
     "g3-nelo1.mp3",
     "g3-nelo2.mp3",
     true},
    {"Dog",
     {5811, 496},
     5448,
     {788, 1258},
     0.38f,
     "Y2_Doghappy%04d.png",
     16,
     "Y2_Dogcry%04d.png",
     12,
     "g3-dog1.mp3",
     "g3-dog2.mp3",
     true},
}};
const Animal& animalAt(int k) {
    return kAnimalTable[size_t(std::clamp(k, 1, MooncakeLayer::kAnimals) - 1)];
}

struct WordGroup {
    int first, last;  // pieces
    const char* sound;
};
constexpr std::array<WordGroup, 8> kWordGroups{{
    {1, 3, "zhongqiujie.mp3"},
    {4, 5, "yuebing.mp3"},
    {6, 8, "binggantu.mp3"},
    {9, 11, "xiaomimi.mp3"},
    {12, 13, "kaixin.mp3"},
    {14, 15, "yueliang.mp3"},
    {16, 17, "nelo.mp3"},
    {18, 19, "gaoxing.mp3"},
}};

// The gifts on the boy, by tag 1-5, in his space.
constexpr std::array<Point, MooncakeLayer::kAnimals> kGiftPlaces{
    {{54, 242}, {55, 198}, {61, 157}, {55, 117}, {64, 69}}};
// The street's shift on the way to the next animal, by animalIndex.
constexpr std::array<float, MooncakeLayer::kAnimals> kStreetShift{-640, -684, -600, -800, -636};
// Where a word's boards stand, for two and for three pieces.
constexpr std::array<Point, 2> kTwoBoards{{{426, 292}, {676, 292}}};
constexpr std::array<Point, 3> kThreeBoards{{{402, 294}, {605, 291}, {808, 281}}};
// The options' slots below the screen (they rise by 200): left, middle, right.
constexpr std::array<Point, 3> kSlots{{{379, -138}, {589, -147}, {806, -136}}};
// Options never offered as a wrong answer, and the one more left out for a word of four answers.
constexpr std::array<int, 3> kNeverWrong{206, 211, 214};
constexpr std::array<std::pair<int, int>, 4> kAlsoLeftOut{{{104, 214}, {105, 206}, {106, 205}, {114, 204}}};
// The right answers reached before each animal: where a retry starts its count again.
constexpr std::array<int, MooncakeLayer::kAnimals> kCountBefore{0, 2, 6, 12, 20};

std::string formatted(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

Ptr<Action> animation(const char* format, int first, int last) {
    return animate(Animation::createWithFrameNames(Animation::frameNames(format, first, last), kFrameTime));
}

std::string idleFormat(const Animal& a) {
    return "Y2_" + std::string(a.name) + "%04d.png";
}

Ptr<Action> idleOf(const Animal& a) {
    return animation(idleFormat(a).c_str(), 1, 3);
}

// A list the layer owns takes the sprite (a sprite that could not be made is left out).
void keepIn(MooncakeLayer::Sprites& list, Sprite* sprite) {
    if (sprite) list.emplace_back(sprite);
}

// arc4random() % n from the engine's one random source.
size_t randomBelow(size_t n) {
    return size_t(eng::random().arc4random()) % n;
}

Ptr<Action> bounceTo(Seconds d, float scale) {
    return ease(Ease::BounceOut, scaleTo(d, scale));
}
}  // namespace

const char* MooncakeLayer::wordSoundOf(int boardTag) {
    for (const auto& group : kWordGroups)
        if (boardTag >= 100 + group.first && boardTag <= 100 + group.last) return group.sound;
    return nullptr;
}

Seconds MooncakeLayer::timeAllowed() const {
    return animalIndex == 4 ? 55s : 47s;
}

float MooncakeLayer::boardOffset() const {
    return director().visibleSize().width / 2 - 503;
}

Node* MooncakeLayer::pieceOf(Node* board) {
    return board ? board->getChildByTag(kPieceTag) : nullptr;
}

void MooncakeLayer::showFrame(Sprite* sprite, const std::string& frame) {
    if (sprite) sprite->setDisplayFrame(Engine::current().frames().spriteFrameByName(frame));
}

Sprite* MooncakeLayer::boardAnimal(int k) const {
    return getChildByTag<Sprite>(kFirstBoardAnimalTag + k - 1);
}

ProgressTimer* MooncakeLayer::addBloodBar(const Ptr<Sprite>& picture, Point midpoint, Point at) {
    auto bar = ProgressTimer::create(picture);
    if (!bar) return nullptr;
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(midpoint);
    bar->setBarChangeRate({1, 0});
    bar->setPosition(at);
    addChild(bar, 100, kBloodBarTag);
    bloodBar = bar.get();
    return bloodBar;
}

void MooncakeLayer::addSticker(Point at) {
    auto sticker = ParticleSystem::create(kSticker);
    sticker->setAutoRemoveOnFinish(true);
    sticker->setPosition(at);
    addChild(sticker, 101, kStickerTag);
}

void MooncakeLayer::allowPanel() {
    if (!panelShown()) stopOpen = true;
}

// --- set-up --------------------------------------------------------------------------------

bool MooncakeLayer::init() {
    if (!TzBaseScene::init()) return false;
    reportPageView("MooncakeLayer");
    audio().preloadEffect(kMusic);

    startNum = 0;
    animalIndex = 0;
    blankTag = 0;
    rightCount = 0;
    answerOpen = false;
    answerAllowed = true;
    failOpen = false;
    bloodRunning = 0;
    firstRound = true;
    leaving = false;

    loadAtlas(kImageAtlas);
    loadAtlas(kAnimalAtlas);

    const Size win = director().visibleSize();
    addRow({.picture = "Y2_Bg0.png", .from = From::File, .fill = Fill::Window, .keep = &bgSprite});
    for (auto [picture, x] : {std::pair{"Y2_Bg1.png", 1024.0f},
                              {"Y2_Bg3.png", 5120.0f},
                              {"Y2_Bg2.png", 3072.0f},
                              {"Y2_Bg4.png", 6352.0f}})
        keepIn(backArray, addRow({.picture = picture, .from = From::File, .at = {x, 512}}));
    for (int j = 0; j < 7; ++j)
        keepIn(
            backArray,
            addRow({.picture = "Y2_Bg6.png", .from = From::File, .at = {512.0f + 1024.0f * float(j), 384}}));

    addRow({.picture = "Y2_PeopleB.png", .at = {258, 546}, .z = 100, .keep = &manSprite});
    for (int tag = kAnimals; tag >= 1; --tag)
        addRow({.picture = "Y2_Gift.png",
                .parent = manSprite,
                .at = kGiftPlaces[size_t(tag - 1)],
                .z = -1,
                .tag = tag});

    addGameThingSprite();
    addONgroundSprite();
    addWordSprite();
    addfailSprite();

    addRow({.picture = "Y2_Cake1.png", .at = {win.width / 2, -338}, .keep = &cakeSprite});
    addRow({.picture = "Y2_Cake3.png", .parent = cakeSprite, .at = {40, 86}, .z = -10});
    Sprite* sign = addRow({.picture = "Y2_Cake5.png",
                           .parent = cakeSprite,
                           .at = {76, 193},
                           .z = 1,
                           .tag = kCakeSignTag,
                           .scale = 0.7f});
    addRow({.picture = "Y2_no3.png", .parent = sign, .at = {145, 117}, .tag = kCakeNumberTag, .scale = 0});

    if (cakeSprite) cakeSprite->runAction(repeatForever(animation("Y2_Cake%d.png", 1, 2)));
    // The narration plays even when the cake could not be made.
    audio().playEffect("g3-pangbai1.mp3");
    if (cakeSprite) {
        cakeSprite->runAction(sequence(delay(4.5s), ease(Ease::BounceOut, moveBy(2s, {0, 500})),
                                       callFunc([this] { cakejumpAduio(); })));
    }
    // Four steps: 6.5, 7.3, 8.1 and 8.9 s.
    schedule(
        TimerKey::of(&MooncakeLayer::startNumChange), [this](Seconds) { startNumChange(); }, 0.8s, 3, 6.5s);

    addBloodBar(Sprite::createWithSpriteFrameName("Y2_BloodB.png"), {0, 0}, {win.width / 2, 715});
    addRows({
        {.picture = "Y2_ShengLi.jpg",
         .from = From::File,
         .z = 2999,
         .visible = false,
         .fill = Fill::Window,
         .keep = &successBg},
        {.picture = "Y2_Mousehappy0001.png",
         .at = {win.width / 2, win.height / 2},
         .z = 2999,
         .visible = false,
         .keep = &successAnimal},
    });
    setTouchEnabled(true);
    return true;
}

void MooncakeLayer::addGameThingSprite() {
    addRows({
        {.picture = "Y2_Button2.png", .at = {362, 726}, .scale = 0, .keep = &clockSprite},
        {.picture = "Y2_Blooda.png", .at = {572, 715}, .visible = false, .keep = &bloodA},
        {.picture = "Y2_BloodB.png", .at = {422, 720}, .anchor = {0.05f, 0.6f}, .scaleX = 0, .keep = &bloodB},
    });
    Sprite* panelA2 = addRow({.picture = "Y2_GameA2.png", .at = {523, 157}, .visible = false});
    Sprite* panelA1 = addRow({.picture = "Y2_GameA1.png", .at = {523, 157}, .visible = false});
    for (Sprite* s : {clockSprite, bloodA, bloodB, panelA2, panelA1}) keepIn(gameThingArray, s);
}

void MooncakeLayer::addONgroundSprite() {
    for (const Animal& a : kAnimalTable) {
        keepIn(groundArray,
               addRow({.picture = "Y2_Zha2.png", .at = {a.gateX, 485}, .anchor = {0.15f, 0.5f}}));
        keepIn(groundArray, addRow({.picture = "Y2_Zha1.png", .at = {a.gateX + 4, 462}}));
    }
    int tag = kFirstGroundAnimalTag;
    for (const Animal& a : kAnimalTable)
        keepIn(groundArray, addRow({.picture = formatted(idleFormat(a).c_str(), 1).c_str(),
                                    .at = a.ground,
                                    .tag = tag++,
                                    .action = repeatForever(sequence(idleOf(a), delay(1.5s)))}));
}

void MooncakeLayer::addWordSprite() {
    for (const auto& group : kWordGroups) {
        Sprites boards;
        for (int n = group.first; n <= group.last; ++n) {
            Sprite* board =
                addRow({.picture = "Y2_Gameboard1.png", .at = kParked, .tag = 100 + n, .scale = 0});
            if (!board) continue;
            const Size size = board->contentSize();
            addRow({.picture = "Y2_Gameboard2.png",
                    .parent = board,
                    .at = {size.width / 2, size.height / 2},
                    .z = -1});
            addRow({.picture = formatted("game3_%d.png", n).c_str(),
                    .parent = board,
                    .at = {size.width / 2 - 20, size.height / 2},
                    .tag = kPieceTag});
            boards.emplace_back(board);
        }
        wordzuArray.push_back(std::move(boards));
        for (int n = group.first; n <= group.last; ++n) {
            Sprite* option = addRow({.picture = "Y2_BoyB2.png", .at = kParked, .tag = 200 + n});
            if (!option) continue;
            const Size size = option->contentSize();
            addRow({.picture = "Y2_BoyA2.png", .parent = option, .at = {size.width / 2, size.height / 2}});
            addRow(
                {.picture = "Y2_Cake2.png", .parent = option, .at = {79, 77}, .scale = 0.9f, .rotation = 6});
            Sprite* sign = addRow(
                {.picture = "Y2_Cake5.png", .parent = option, .at = {85, 173}, .scale = 0.6f, .rotation = 5});
            if (sign) {
                const Size signSize = sign->contentSize();
                addRow({.picture = formatted("game2_%d.png", n).c_str(),
                        .parent = sign,
                        .at = {signSize.width / 2, signSize.height / 2},
                        .scale = 1.5f});
            }
            optionArray.emplace_back(option);
        }
    }
}

void MooncakeLayer::freshWords() {
    wordzuArray.clear();
    for (int tag = kFirstBoardTag; tag < kFirstBoardTag + kPieces; ++tag) removeChildByTag(tag, true);
    for (int tag = kFirstOptionTag; tag < kFirstOptionTag + kPieces; ++tag) removeChildByTag(tag, true);
    std::erase_if(optionArray, [this](const Ptr<Sprite>& option) { return option->parent() != this; });
    addWordSprite();
}

void MooncakeLayer::addfailSprite() {
    const float bo = boardOffset();
    const Size win = director().visibleSize();
    auto add = [this](const Row& row) {
        Sprite* s = addRow(row);
        keepIn(failSpriteArray, s);
        return s;
    };
    add({.picture = "Y2_Bg7.png", .from = From::File, .at = {win.width / 2, 1388}, .z = 500});
    for (float x : {190.0f, 332.0f, 490.0f, 648.0f, 785.0f})
        add({.picture = "Y2_Shadow.png", .at = {bo + x, 1177}, .z = 500});
    int tag = kFirstBoardAnimalTag;
    for (const Animal& a : kAnimalTable)
        add({.picture = formatted(a.happy, 1).c_str(),
             .at = {bo + a.board.x, a.board.y},
             .z = 500,
             .tag = tag++,
             .scale = a.boardScale});
    for (int i = 0; i < kAnimals; ++i)
        add({.picture = "Y2_Gift.png",
             .at = {bo + 204 + 143.0f * float(i), 1450},
             .z = 500,
             .tag = kFirstBoardGiftTag + i,
             .visible = false});
    backButton =
        add({.picture = "gamehandbb.png", .from = From::File, .at = {bo + 327, 1488}, .z = 500, .scale = 0});
    retryButton = add({.picture = "g30003.png", .at = {bo + 674, 1484}, .z = 500, .scale = 0});
}

void MooncakeLayer::onEnter() {
    audio().playBackgroundMusic(kMusic, true);
    TzBaseScene::onEnter();
}

void MooncakeLayer::onExit() {
    TzBaseScene::onExit();
}

void MooncakeLayer::registerWithTouchDispatcher() {
    Engine::current().touch().addTargetedDelegate(this, kTouchPriority, false);
}

void MooncakeLayer::cakejumpAduio() {
    audio().playEffect("g3-cakejump.mp3");
}

void MooncakeLayer::opentouch() {
    answerOpen = true;
}

void MooncakeLayer::openfailjjudage() {
    failOpen = true;
}

void MooncakeLayer::leaveForMenu() {
    if (leaving) return;
    leaving = ScreenRegistry::replaceScene("TzGameMenuScene");
}

void MooncakeLayer::backmenuy() {
    leaveForMenu();
}

// --- journey and gift delivery -------------------------------------------------------------

void MooncakeLayer::startNumChange() {
    if (startNum == 0) audio().playEffect("g3-start.mp3");
    ++startNum;
    if (!cakeSprite) return;
    cakeSprite->stopAllActions();
    showFrame(cakeSprite, "Y2_Cake2.png");
    Node* sign = cakeSprite->getChildByTag(kCakeSignTag);
    auto* number = sign ? sign->getChildByTag<Sprite>(kCakeNumberTag) : nullptr;
    if (!number) return;
    number->setScale(0);
    if (startNum <= 3) {
        showFrame(number, formatted("Y2_no%d.png", 4 - startNum));
        number->runAction(bounceTo(0.5s, 1.2f));
        return;
    }
    number->setPosition(143, 123);
    showFrame(number, "Y2_Cake4.png");
    number->runAction(sequence(bounceTo(0.5s, 1.0f), delay(0.5s), callFunc([this] { groundMoveDown(); })));
    cakeSprite->runAction(sequence(delay(1s), moveBy(1s, {0, -400})));
}

void MooncakeLayer::moveStreet(Seconds d, Point by) {
    for (const auto* list : {&backArray, &groundArray})
        for (const auto& sprite : *list) sprite->runAction(moveBy(d, by));
}

void MooncakeLayer::groundMoveDown() {
    moveStreet(1s, {0, -200});
    if (!manSprite) return;
    if (animalIndex == 0)
        manSprite->runAction(sequence(moveBy(1s, {0, -200}), callFunc([this] { groundMoveLeftOne(); })));
    else
        manSprite->runAction(
            sequence(moveBy(1s, {0, -200}), delay(0.2s), callFunc([this] { manSendToanimal(); })));
}

void MooncakeLayer::groundMoveLeftOne() {
    allowPanel();
    setTouchEnabled(true);
    audio().resumeBackgroundMusic();
    const float d = animalIndex >= 0 && animalIndex < kAnimals ? kStreetShift[size_t(animalIndex)] : 0.0f;
    moveStreet(2s, {d, 0});
    runAction(
        sequence(callFunc([this] { manReaptAction(); }), delay(2s), callFunc([this] { groundMoveUp(); })));
}

void MooncakeLayer::manReaptAction() {
    if (!manSprite) return;
    manSprite->runAction(repeatForever(animation("Y2_PeopleA%d.png", 1, 2)));
    for (const auto& gift : manSprite->children()) {
        const Seconds phase(double(randomBelow(10)) / 40);
        gift->runAction(sequence(delay(phase),
                                 repeat(sequence(moveBy(0.2s, {0, 5}), moveBy(0.2s, {0, -5})), kEndless),
                                 delay(0.4s - phase)));
    }
}

void MooncakeLayer::stopBoy() {
    if (!manSprite) return;
    manSprite->stopAllActions();
    // A bob stopped halfway would leave the gift up to 5 higher, more with every walk.
    for (const auto& gift : manSprite->children()) {
        gift->stopAllActions();
        gift->setRotation(0);
        if (gift->tag() >= 1 && gift->tag() <= kAnimals)
            gift->setPosition(kGiftPlaces[size_t(gift->tag() - 1)]);
    }
    showFrame(manSprite, "Y2_PeopleB.png");
}

void MooncakeLayer::groundMoveUp() {
    moveStreet(1s, {0, 200});
    stopBoy();
    if (manSprite)
        manSprite->runAction(sequence(moveBy(1s, {0, 200}), callFunc([this] { gameThingComeOut(); })));
}

void MooncakeLayer::gameThingComeOut() {
    for (size_t i = 0; i < gameThingArray.size(); ++i) {
        Sprite* s = gameThingArray[i].get();
        if (i == 0)
            s->runAction(bounceTo(0.5s, 1.0f));
        else if (i == 2)
            s->runAction(ease(Ease::BounceOut, scaleTo(0.5s, 1.0f, 1.0f)));
        else
            s->setVisible(true);
    }
    if (firstRound) {
        firstRound = false;
        audio().playEffect("g3-pangbai2.mp3");
        after(5.5s, [this] { chooseWordzu(); });
    } else {
        chooseWordzu();
    }
}

void MooncakeLayer::gameThingHide() {
    freshWords();
    for (size_t i = 0; i < gameThingArray.size(); ++i) {
        Sprite* s = gameThingArray[i].get();
        s->stopAllActions();
        if (i == 0)
            s->setScale(0);
        else if (i == 2)
            s->runAction(scaleTo(0s, 0.0f, 1.0f));
        else
            s->setVisible(false);
    }
    ++animalIndex;
    if (bloodBar) {
        bloodBar->stopAllActions();
        bloodBar->setVisible(false);
    }
    if (clockSprite) {
        clockSprite->setScale(0);
        clockSprite->stopAllActions();
        clockSprite->setRotation(0);
    }
    after(0.2s, [this] { groundMoveDown(); });
}

void MooncakeLayer::manSendToanimal() {
    const size_t arm = size_t(2 * (std::clamp(animalIndex, 1, kAnimals) - 1));
    if (arm < groundArray.size()) groundArray[arm]->runAction(rotateTo(0.5s, -30));
    audio().playEffect("g3-yangqi.mp3");
    if (manSprite)
        manSprite->runAction(sequence(callFunc([this] { manReaptAction(); }), moveBy(2s, {400, 0}),
                                      callFunc([this] { Giftchange(); })));
}

void MooncakeLayer::Giftchange() {
    const int k = animalIndex;
    Node* gift = manSprite ? manSprite->getChildByTag(k) : nullptr;
    audio().playEffect(animalAt(k).given);
    if (!gift) {
        successScene();
        return;
    }
    // The lion cub's and the dog's gifts are shown off in front of the boy.
    if (k == 4 || k == 5) manSprite->reorderChild(gift, 1);
    gift->runAction(sequence(rotateTo(0.2s, 10), rotateTo(0.2s, 0), rotateTo(0.2s, 10), rotateTo(0.2s, 0)));
    gift->runAction(sequence(scaleTo(0.2s, 1.5f), scaleTo(0.2s, 1.0f), scaleTo(0.2s, 1.5f),
                             scaleTo(0.2s, 1.0f), hide(), delay(1s), callFunc([this] { successScene(); })));
}

void MooncakeLayer::successScene() {
    const int k = animalIndex;
    const Animal& a = animalAt(k);
    bloodRunning = 0;
    setTouchEnabled(false);
    stopOpen = false;
    audio().playEffect(a.win);
    showFrame(successAnimal, formatted(a.happy, 1));
    for (Sprite* s : {successBg, successAnimal})
        if (s) s->setVisible(true);
    audio().pauseBackgroundMusic();
    audio().playEffect("game3-guoguan.mp3");
    if (successAnimal) successAnimal->runAction(animation(a.happy, 1, a.happyLast));
    if (Node* ground = getChildByTag(kFirstGroundAnimalTag + k - 1)) ground->setVisible(false);
    if (k <= 4) moveStreet(0s, {-400, 0});
    stopBoy();
    if (k <= 4 && manSprite) manSprite->runAction(moveBy(0s, {-400, 0}));
    if (successBg) successBg->runAction(sequence(delay(3.5s), hide()));
    // The overlay's animal carries the way on; without it the way goes on at once.
    auto next = [this, k] {
        if (k <= 4)
            groundMoveLeftOne();
        else
            failSpriteDown();
    };
    if (!successAnimal) {
        next();
        return;
    }
    successAnimal->runAction(sequence(delay(3.5s), hide(), callFunc(next)));
}

// --- word quiz and time bar ----------------------------------------------------------------

void MooncakeLayer::chooseWordzu() {
    for (Sprite* s : {clockSprite, bloodB, bloodA})
        if (s) s->setVisible(true);
    allowPanel();
    // No tap counts before this word's options have risen (a rise cut short by a time-out
    // still ends in opentouch).
    answerOpen = false;
    if (wordzuArray.empty() || rightCount == 28) freshWords();

    currentWordArray.clear();
    if (wordzuArray.empty()) return;
    const size_t a = randomBelow(wordzuArray.size());
    currentWordArray = wordzuArray[a];
    if (currentWordArray.empty()) return;
    Node* p = currentWordArray[randomBelow(currentWordArray.size())].get();
    if (p->tag() == 110 || p->tag() == 111) p = getChildByTag(109);
    if (p && p->tag() == 117) p = getChildByTag(116);
    if (!p) return;

    if (Node* piece = pieceOf(p)) piece->setVisible(false);
    if (const char* sound = wordSoundOf(p->tag())) audio().playEffect(sound);
    blankTag = p->tag();
    p->runAction(sequence(delay(0.5s), scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f), scaleTo(0.2s, 1.2f),
                          scaleTo(0.2s, 1.0f)));

    const Point* places = currentWordArray.size() == 2 ? kTwoBoards.data() : kThreeBoards.data();
    for (size_t i = 0; i < currentWordArray.size() && i < 3; ++i) {
        currentWordArray[i]->setPosition(places[i]);
        currentWordArray[i]->runAction(bounceTo(0.5s, 1.0f));
    }
    wordzuArray.erase(wordzuArray.begin() + std::ptrdiff_t(a));
    after(1s, [this] { xuanxiangcomein(); });
}

void MooncakeLayer::xuanxiangcomein() {
    const int rightTag = blankTag + 100;
    Node* right = getChildByTag(rightTag);

    std::vector<int> pool;
    int alsoOut = 0;
    for (auto [blank, out] : kAlsoLeftOut)
        if (blank == blankTag) alsoOut = out;
    for (int tag = kFirstOptionTag; tag < kFirstOptionTag + kPieces; ++tag) {
        if (tag == rightTag || tag == alsoOut) continue;
        if (std::find(kNeverWrong.begin(), kNeverWrong.end(), tag) != kNeverWrong.end()) continue;
        pool.push_back(tag);
    }
    const size_t i1 = randomBelow(pool.size());
    Node* wrong1 = getChildByTag(pool[i1]);
    const size_t s = randomBelow(3);
    pool.erase(pool.begin() + std::ptrdiff_t(i1));
    const size_t i2 = randomBelow(pool.size());
    Node* wrong2 = getChildByTag(pool[i2]);
    pool.erase(pool.begin() + std::ptrdiff_t(i2));

    // The slot of the right option is uniform over the three.
    const std::array<std::array<Node*, 3>, 3> bySlot{
        {{right, wrong1, wrong2}, {wrong1, right, wrong2}, {wrong1, wrong2, right}}};
    for (size_t slot = 0; slot < 3; ++slot) {
        Node* option = bySlot[s][slot];
        if (!option) continue;
        option->setPosition(kSlots[slot]);
        option->setVisible(true);
        if (option == right)
            option->runAction(sequence(moveBy(0.2s, {0, 200}), callFunc([this] { opentouch(); })));
        else
            option->runAction(moveBy(0.2s, {0, 200}));
    }

    const bool firstWordOfAnimal =
        rightCount == 0 || rightCount == 2 || rightCount == 6 || rightCount == 12 || rightCount == 20;
    if (firstWordOfAnimal && bloodRunning == 0) {
        bloodRunning = 1;
        if (bloodBar) {
            removeChild(bloodBar, true);
            bloodBar = nullptr;
        }
        if (bgSprite) bgSprite->runAction(sequence(delay(0.2s), callFunc([this] { bloodchange(); })));
    }
}

bool MooncakeLayer::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    if (backButton && backButton->boundingBox().containsPoint(p)) leaveForMenu();
    if (retryButton && failOpen && retryButton->boundingBox().containsPoint(p)) {
        failOpen = false;
        after(0.5s, [this] { failSpriteUp(); });
    }
    if (!answerOpen || !answerAllowed) return true;
    for (const auto& option : optionArray) {
        if (!option->boundingBox().containsPoint(p)) continue;
        answerOpen = false;
        Node* board = getChildByTag(blankTag);
        Node* piece = pieceOf(board);
        if (option->tag() == blankTag + 100) {
            audio().playEffect("g3-right.mp3");
            if (board) addSticker(board->position());
            if (piece) {
                piece->setScale(1);
                piece->stopAllActions();
                piece->setVisible(true);
                board->reorderChild(piece, 100);
            }
            if (const char* sound = wordSoundOf(blankTag)) audio().playEffect(sound);
            for (size_t i = 0; i < currentWordArray.size(); ++i)
                currentWordArray[i]->runAction(
                    sequence(delay(Seconds(0.4 * double(i))),
                             repeat(sequence(scaleTo(0.1s, 1.2f), scaleTo(0.1s, 1.0f)), 2)));
            ++rightCount;
        } else {
            Node* right = getChildByTag(blankTag + 100);
            if (right) right->runAction(sequence(delay(1s), hide()));
            if (piece) piece->runAction(sequence(delay(1s), show(), callFunc([this] { soundAudio(); })));
            if (right) addSticker(right->position() + Point{0, 50});
            audio().playEffect("g3-wrong.mp3");
        }
        after(1.5s, [this] { xuanxiangOut(); });
        break;
    }
    return true;
}

void MooncakeLayer::soundAudio() {
    if (const char* sound = wordSoundOf(blankTag)) audio().playEffect(sound);
}

void MooncakeLayer::xuanxiangOut() {
    for (const auto& option : optionArray) option->runAction(moveBy(0.5s, {0, -200}));
    for (const auto& board : currentWordArray) board->runAction(scaleTo(0.5s, 0.0f));

    const int c = rightCount;
    const int k = animalIndex;
    const auto reached = std::find(kThresholds.begin(), kThresholds.end(), c);
    if (reached != kThresholds.end()) {
        const int j = int(reached - kThresholds.begin());
        if (k == j + 1) {
            // This threshold was passed before: the next animal has had only wrong answers.
            after(1s, [this] { chooseWordzu(); });
        } else if (k == j) {
            // The animal's quiz is complete: the time bar and its pending clock warning stop.
            if (bloodBar) bloodBar->stopAllActions();
            stopAllActions();
            after(1.5s, [this] { gameThingHide(); });
        }
        return;
    }
    if (c > kThresholds.back()) return;
    after(1s, [this] { chooseWordzu(); });
}

void MooncakeLayer::bloodchange() {
    if (bloodBar) removeChild(bloodBar, true);
    bloodBar = nullptr;
    // It grows from its right edge towards the left.
    if (!addBloodBar(Sprite::create("Y2_Blooda0.png"), {1, 0}, {572, 715})) return;

    const Seconds allowed = timeAllowed();
    bloodBar->runAction(sequence(progressTo(allowed, 100), callFunc([this] { failScene(); })));
    after(allowed - 3s, [this] { watchRock(); });
}

void MooncakeLayer::watchRock() {
    audio().playEffect("g3-timeout.mp3");
    if (clockSprite) clockSprite->runAction(repeatForever(sequence(rotateTo(0.1s, 10), rotateTo(0.1s, 0))));
}

// --- end board -----------------------------------------------------------------------------

void MooncakeLayer::failScene() {
    bloodRunning = 0;
    stopAllActions();
    for (const auto& option : optionArray) option->runAction(moveBy(0.5s, {0, -200}));
    for (const auto& board : currentWordArray) {
        // A wrong answer's replay of the word, still due, would play over the end board.
        if (Node* piece = pieceOf(board.get())) piece->stopAllActions();
        board->runAction(sequence(scaleTo(0.5s, 0.0f), moveTo(0s, kParked)));
    }
    if (clockSprite) {
        clockSprite->stopAllActions();
        clockSprite->setRotation(0);
        clockSprite->setVisible(false);
    }
    for (Node* n : {static_cast<Node*>(bloodBar), static_cast<Node*>(bloodA), static_cast<Node*>(bloodB)})
        if (n) n->setVisible(false);
    failSpriteDown();
    answerAllowed = false;
    answerOpen = false;
}

void MooncakeLayer::failSpriteDown() {
    stopOpen = false;
    audio().resumeBackgroundMusic();
    audio().playEffect("g3-boarddown.mp3");
    const float bo = boardOffset();
    for (int i = 0; i < kAnimals; ++i)
        if (Node* gift = getChildByTag(kFirstBoardGiftTag + i))
            gift->setPosition(bo + 204 + 143.0f * float(i), 1450);
    for (Sprite* button : {backButton, retryButton})
        if (button) button->setScale(0);
    for (int k = 1; k <= kAnimals; ++k) {
        Sprite* e = boardAnimal(k);
        if (!e) continue;
        const Animal& a = animalAt(k);
        e->stopAllActions();
        showFrame(e, formatted(a.happy, 1));
        // Back where it was built: a happy animal of the last end board stood 10 higher.
        e->setPosition(bo + a.board.x, a.board.y);
    }
    for (const auto& sprite : failSpriteArray) {
        sprite->stopAllActions();
        sprite->runAction(ease(Ease::BounceOut, moveBy(2s, {0, -1000})));
    }
    after(2s, [this] { animalFace(); });
}

void MooncakeLayer::animalFace() {
    const int n = animalIndex;
    auto buttonsIn = [this](Seconds wait) {
        for (Sprite* button : {backButton, retryButton}) {
            if (!button) continue;
            auto in = sequence(bounceTo(0.5s, 1.0f), callFunc([this] { openfailjjudage(); }));
            button->runAction(wait > 0s ? sequence(delay(wait), in) : in);
        }
    };
    if (n <= 0) {
        for (int k = 1; k <= kAnimals; ++k)
            if (Sprite* e = boardAnimal(k))
                e->runAction(repeatForever(animation(animalAt(k).cry, 3, animalAt(k).cryLast)));
        buttonsIn(0s);
        return;
    }
    const int served = std::min(n, kAnimals);
    for (int j = 0; j < served; ++j) {
        Node* gift = getChildByTag(kFirstBoardGiftTag + j);
        if (!gift) continue;
        std::vector<Ptr<Action>> steps;
        if (j > 0) steps.push_back(delay(Seconds(0.6 * j)));
        steps.push_back(show());
        steps.push_back(repeat(sequence(scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f)), 2));
        if (served - 1 - j > 0) steps.push_back(delay(Seconds(0.6 * (served - 1 - j))));
        steps.push_back(moveBy(0.4s, {0, -200}));
        steps.push_back(hide());
        gift->runAction(sequence(std::move(steps)));
    }
    for (int k = 1; k <= kAnimals; ++k) {
        Sprite* e = boardAnimal(k);
        if (!e) continue;
        const Animal& a = animalAt(k);
        std::vector<Ptr<Action>> steps{scaleTo(0s, 1.0f)};
        if (k <= served) {
            steps.push_back(repeat(idleOf(a), unsigned(served + 1)));
            steps.push_back(scaleTo(0s, a.boardScale));
            if (a.liftedWhenHappy) steps.push_back(moveBy(0s, {0, 10}));
            steps.push_back(repeat(animation(a.happy, 3, a.happyLast), kEndless));
        } else {
            steps.push_back(repeat(idleOf(a), 2));
            steps.push_back(scaleTo(0s, a.boardScale));
            steps.push_back(repeat(animation(a.cry, 3, a.cryLast), kEndless));
        }
        e->runAction(sequence(std::move(steps)));
    }
    if (served <= 4) {
        buttonsIn(Seconds(1.4 + 0.6 * served));
    } else if (retryButton) {
        retryButton->runAction(sequence(delay(5s), callFunc([this] { backmenuy(); })));
    }
}

void MooncakeLayer::failSpriteUp() {
    for (const auto& sprite : failSpriteArray)
        sprite->runAction(ease(Ease::BounceOut, moveBy(2s, {0, 1000})));
    if (animalIndex >= 0 && animalIndex < kAnimals) rightCount = kCountBefore[size_t(animalIndex)];
    answerAllowed = true;
    after(2s, [this] { chooseWordzu(); });
}
