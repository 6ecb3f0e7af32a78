/*
 * Plays a picture-word quiz as a chain of timed scenes: a countdown, a walk along a street to an
 * animal, words with one blank piece, and an end board. The rules sit in quiz_, which picks words,
 * judges answers and counts the animals served; this code turns its replies into sprites, sounds
 * and delays. Each step starts the next through a callback at the end of an action or through
 * after(), so stopping a sprite's or the layer's actions also cuts the chain they carry. Street,
 * boy and end board move by relative amounts, so a move out needs its equal move back. Sprite
 * pointers into the words die when freshWords rebuilds them.
 */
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
using wordcake::kAnimals;
using wordcake::kPieces;

namespace {
constexpr const char* kMusic = "game3-bgmusic.mp3";
constexpr const char* kImageAtlas = "mooncaseImage.plist";
constexpr const char* kAnimalAtlas = "Y2animalAction.plist";
constexpr const char* kSticker = "sticker.plist";
constexpr Seconds kFrameTime = 0.2s;
// Boards and options wait here, off screen, until their word is chosen or their question is asked.
constexpr Point kParked{-400, -400};
constexpr unsigned kEndless = Node::kRepeatForever;

// The tags of the tree. Board N is 100 + N and option N 200 + N; animal k's ground sprite is
// 10 + k, its end-board sprite 600 + k and its gift there 500 + k; gift k on the boy is k.
constexpr int kBoardTags = 100;
constexpr int kOptionTags = 200;
constexpr int kGroundAnimalTags = 10;
constexpr int kBoardGiftTags = 500;
constexpr int kBoardAnimalTags = 600;
constexpr int kBloodBarTag = 888;
constexpr int kStickerTag = 999;
constexpr int kPieceTag = 1;       // a board's piece picture
constexpr int kCakeSignTag = 1;    // on the count-down cake
constexpr int kCakeNumberTag = 2;  // on the cake's sign
// Sees every touch before the frame's buttons (menus at -128) do.
constexpr int kTouchPriority = -2147483647;

// What differs from animal to animal. Adding one also needs an entry in kGiftPlaces and in
// kStreetShift, as all three have kAnimals entries.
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
const std::array<Animal, kAnimals> kAnimalTable{{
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

// Animals count from 1 and the table from 0. The clamp turns 0 into the first animal and a too
// large number into the last, so the index stays in range.
const Animal& animalAt(int k) {
    return kAnimalTable[size_t(std::clamp(k, 1, kAnimals) - 1)];
}

// The sound of each word, by the rules' word order.
constexpr std::array<const char*, wordcake::kWords> kWordSounds{
    "zhongqiujie.mp3", "yuebing.mp3",  "binggantu.mp3", "xiaomimi.mp3",
    "kaixin.mp3",      "yueliang.mp3", "nelo.mp3",      "gaoxing.mp3",
};

// The gifts on the boy, by animal 1-5, in his space.
constexpr std::array<Point, kAnimals> kGiftPlaces{{{54, 242}, {55, 198}, {61, 157}, {55, 117}, {64, 69}}};
// The street's shift on the way to the next animal, by animalIndex.
constexpr std::array<float, kAnimals> kStreetShift{-640, -684, -600, -800, -636};
// Where a word's boards stand, for two and for three pieces.
constexpr std::array<Point, 2> kTwoBoards{{{426, 292}, {676, 292}}};
constexpr std::array<Point, 3> kThreeBoards{{{402, 294}, {605, 291}, {808, 281}}};
// The options' slots below the screen (they rise by 200): left, middle, right.
constexpr std::array<Point, wordcake::kSlots> kSlots{{{379, -138}, {589, -147}, {806, -136}}};

Ptr<Action> animation(const char* format, int first, int last) {
    return animate(Animation::createWithFrameNames(Animation::frameNames(format, first, last), kFrameTime));
}

std::string idleFormat(const Animal& a) {
    return "Y2_" + std::string(a.name) + "%04d.png";
}

// Three frames of 0.2 s make one idle round of 0.6 s; animalFace counts on that length to match
// the gifts.
Ptr<Action> idleOf(const Animal& a) {
    return animation(idleFormat(a).c_str(), 1, 3);
}

// Keeps a sprite in one of the layer's lists (a sprite that could not be made is left out).
void keepIn(std::vector<Ptr<Sprite>>& list, Sprite* sprite) {
    if (sprite) list.emplace_back(sprite);
}

Ptr<Action> bounceTo(Seconds d, float scale) {
    return ease(Ease::BounceOut, scaleTo(d, scale));
}

// Shows an atlas frame on a sprite.
void showFrame(Sprite* sprite, const std::string& frame) {
    // A sprite that could not be made is null and is passed over, so callers needn't test it.
    if (sprite) sprite->setDisplayFrame(Engine::current().frames().spriteFrameByName(frame));
}
}  // namespace

// The quiz draws its numbers from the same engine source that manReaptAction uses for the gifts,
// so the two share one sequence.
MooncakeLayer::MooncakeLayer() : quiz_([] { return eng::random().arc4random(); }) {}

// gameThingHide counts the animal before the boy sets off, so during the delivery the index is the
// 1-based number of the animal just served. The clamp keeps it usable for the tables even at 0.
int MooncakeLayer::servedLast() const {
    return std::clamp(quiz_.animalIndex(), 1, kAnimals);
}

// The end board is laid out around the window's middle: x values in the table are relative to
// this. In a window 1024 wide it is 9, which puts the mouse at 211.
float MooncakeLayer::boardOffset() const {
    return director().visibleSize().width / 2 - 503;
}

// The view of the piece missing from the current word, or null when the blank is no piece number.
// Pieces count from 1, pieces_ from 0.
const MooncakeLayer::PieceView* MooncakeLayer::blankView() const {
    const int blank = quiz_.word().blank;
    return blank >= 1 && blank <= kPieces ? &pieces_[size_t(blank - 1)] : nullptr;
}

// The current word's boards in piece order, which is also left to right on the screen. Empty
// before there is a word (id below 0); a board that could not be made is left out, so the list may
// be shorter than the word.
std::vector<Sprite*> MooncakeLayer::wordBoards() const {
    std::vector<Sprite*> boards;
    const int word = quiz_.word().word;
    if (word < 0) return boards;
    const wordcake::WordPieces& pieces = wordcake::kWordPieces[size_t(word)];
    for (int n = pieces.first; n <= pieces.last; ++n)
        if (Sprite* board = pieces_[size_t(n - 1)].board) boards.push_back(board);
    return boards;
}

void MooncakeLayer::sayWord() {
    if (const int word = quiz_.word().word; word >= 0) audio().playEffect(kWordSounds[size_t(word)]);
}

// Makes a bar that fills along x only, from the side given by midpoint. The tree owns the bar and
// bloodBar merely points to it, so whoever removes it must also clear bloodBar. On failure
// bloodBar keeps its old value.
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
    // The particles take themselves out of the layer when they finish, so no pointer to them is
    // kept.
    sticker->setAutoRemoveOnFinish(true);
    sticker->setPosition(at);
    addChild(sticker, 101, kStickerTag);
}

// --- set-up --------------------------------------------------------------------------------

bool MooncakeLayer::init() {
    if (!TzBaseScene::init()) return false;
    reportPageView("MooncakeLayer");
    audio().preloadEffect(kMusic);

    // The atlases come first because the rows and animations below look up their frames by name.
    loadAtlas(kImageAtlas);
    loadAtlas(kAnimalAtlas);

    const Size win = director().visibleSize();
    addRow({.picture = "Y2_Bg0.png", .from = From::File, .fill = Fill::Window, .keep = &bgSprite});
    for (auto [picture, x] : {std::pair{"Y2_Bg1.png", 1024.0f},
                              {"Y2_Bg3.png", 5120.0f},
                              {"Y2_Bg2.png", 3072.0f},
                              {"Y2_Bg4.png", 6352.0f}})
        keepIn(backArray, addRow({.picture = picture, .from = From::File, .at = {x, 512}}));
    // Seven ground tiles 1024 apart, with centres from 512 to 6656, cover the whole walk. They
    // share backArray with the scenery so that moveStreet shifts both; bgSprite stays out of it
    // and stands still.
    for (int j = 0; j < 7; ++j)
        keepIn(
            backArray,
            addRow({.picture = "Y2_Bg6.png", .from = From::File, .at = {512.0f + 1024.0f * float(j), 384}}));

    addRow({.picture = "Y2_PeopleB.png", .at = {258, 546}, .z = 100, .keep = &manSprite});
    // The gifts are children of the boy, so they walk with him and their places are in his space.
    for (int k = kAnimals; k >= 1; --k)
        addRow({.picture = "Y2_Gift.png",
                .parent = manSprite,
                .at = kGiftPlaces[size_t(k - 1)],
                .z = -1,
                .tag = k,
                .keep = &animalView(k).gift});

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
    addRow({.picture = "Y2_no3.png",
            .parent = sign,
            .at = {145, 117},
            .tag = kCakeNumberTag,
            .scale = 0,
            .keep = &cakeNumber});

    if (cakeSprite) cakeSprite->runAction(repeatForever(animation("Y2_Cake%d.png", 1, 2)));
    // The narration plays even when the cake could not be made.
    audio().playEffect("g3-pangbai1.mp3");
    if (cakeSprite) {
        // From y -338 the jump of 500 brings the cake to 162. Delay and jump take 6.5 s together,
        // which is when the count-down starts.
        cakeSprite->runAction(sequence(delay(4.5s), ease(Ease::BounceOut, moveBy(2s, {0, 500})),
                                       callFunc([this] { cakejumpAduio(); })));
    }
    // Four steps: 6.5, 7.3, 8.1 and 8.9 s.
    schedule(
        TimerKey::of(&MooncakeLayer::startNumChange), [this](Seconds) { startNumChange(); }, 0.8s, 3, 6.5s);

    // No progress runs on this first bar. When a question starts the time, xuanxiangcomein removes
    // it and bloodchange builds the bar that grows.
    addBloodBar(Sprite::createWithSpriteFrameName("Y2_BloodB.png"), {0, 0}, {win.width / 2, 715});
    // The win overlay lies above everything else, the end board at 500 included, and stays hidden
    // until successScene.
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

// The quiz's panel, built in its hidden state: the clock at scale 0, bloodB at no width, the rest
// invisible. gameThingComeOut and gameThingHide undo and restore exactly these three ways of
// hiding, so a new part must start in the one they use for it.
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
    for (int k = 1; k <= kAnimals; ++k) {
        const float x = animalAt(k).gateX;
        AnimalView& view = animalView(k);
        // The anchor near the left end is the point the arm turns about when manSendToanimal
        // raises it.
        addRow({.picture = "Y2_Zha2.png", .at = {x, 485}, .anchor = {0.15f, 0.5f}, .keep = &view.arm});
        addRow({.picture = "Y2_Zha1.png", .at = {x + 4, 462}, .keep = &view.post});
    }
    for (int k = 1; k <= kAnimals; ++k) {
        const Animal& a = animalAt(k);
        // One idle round of 0.6 s and a pause of 1.5 s, over and over.
        addRow({.picture = Animation::frameName(idleFormat(a).c_str(), 1).c_str(),
                .at = a.ground,
                .tag = kGroundAnimalTags + k,
                .keep = &animalView(k).ground,
                .action = repeatForever(sequence(idleOf(a), delay(1.5s)))});
    }
}

// Builds a board and an option for each piece of each word, all parked. Board n and option n show
// the same piece, so the option that fills a blank has the blank's own number. The pointers go
// into pieces_, overwriting what was there, so old sprites must be removed first (freshWords).
void MooncakeLayer::addWordSprite() {
    for (const wordcake::WordPieces& word : wordcake::kWordPieces) {
        for (int n = word.first; n <= word.last; ++n) {
            PieceView& view = viewOf(n);
            view.piece = nullptr;
            view.board =
                addRow({.picture = "Y2_Gameboard1.png", .at = kParked, .tag = kBoardTags + n, .scale = 0});
            // Without a board there is nothing to hang the piece on; it stays null and the users
            // of the view test for that.
            if (!view.board) continue;
            const Size size = view.board->contentSize();
            addRow({.picture = "Y2_Gameboard2.png",
                    .parent = view.board,
                    .at = {size.width / 2, size.height / 2},
                    .z = -1});
            // The piece is kept apart from its board because chooseWordzu hides it to make the
            // blank and an answer brings it back.
            view.piece = addRow({.picture = Animation::frameName("game3_%d.png", n).c_str(),
                                 .parent = view.board,
                                 .at = {size.width / 2 - 20, size.height / 2},
                                 .tag = kPieceTag});
        }
        for (int n = word.first; n <= word.last; ++n) {
            Sprite* option = viewOf(n).option =
                addRow({.picture = "Y2_BoyB2.png", .at = kParked, .tag = kOptionTags + n});
            if (!option) continue;
            const Size size = option->contentSize();
            addRow({.picture = "Y2_BoyA2.png", .parent = option, .at = {size.width / 2, size.height / 2}});
            addRow(
                {.picture = "Y2_Cake2.png", .parent = option, .at = {79, 77}, .scale = 0.9f, .rotation = 6});
            Sprite* sign = addRow(
                {.picture = "Y2_Cake5.png", .parent = option, .at = {85, 173}, .scale = 0.6f, .rotation = 5});
            if (sign) {
                const Size signSize = sign->contentSize();
                addRow({.picture = Animation::frameName("game2_%d.png", n).c_str(),
                        .parent = sign,
                        .at = {signSize.width / 2, signSize.height / 2},
                        .scale = 1.5f});
            }
        }
    }
}

// Replaces all boards and options with new parked ones, which also brings back pieces hidden as
// blanks. Any board, piece or option pointer taken before this call is dead afterwards.
void MooncakeLayer::freshWords() {
    for (PieceView& view : pieces_)
        for (Sprite* sprite : {view.board, view.option})
            if (sprite) removeChild(sprite, true);
    // The removed sprites may already be destroyed, so the pointers are cleared before the
    // rebuild.
    pieces_ = {};
    addWordSprite();
}

// Builds the end board above the screen; failSpriteDown lowers it by 1000 and failSpriteUp lifts
// it by the same. Everything that must travel with it goes through add, which puts it in
// failSpriteArray.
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
    for (int k = 1; k <= kAnimals; ++k) {
        const Animal& a = animalAt(k);
        animalView(k).onBoard = add({.picture = Animation::frameName(a.happy, 1).c_str(),
                                     .at = {bo + a.board.x, a.board.y},
                                     .z = 500,
                                     .tag = kBoardAnimalTags + k,
                                     .scale = a.boardScale});
    }
    for (int k = 1; k <= kAnimals; ++k)
        animalView(k).boardGift = add({.picture = "Y2_Gift.png",
                                       .at = {bo + 204 + 143.0f * float(k - 1), 1450},
                                       .z = 500,
                                       .tag = kBoardGiftTags + k,
                                       .visible = false});
    // At scale 0 the buttons have a box without size, so they can't be hit in practice until
    // animalFace grows them.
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
    // The last argument leaves swallowing off: a touch seen here still reaches the buttons behind.
    Engine::current().touch().addTargetedDelegate(this, kTouchPriority, false);
}

void MooncakeLayer::cakejumpAduio() {
    audio().playEffect("g3-cakejump.mp3");
}

void MooncakeLayer::opentouch() {
    quiz_.openAnswers();
}

// Called when a button of the end board has grown. Until then a touch on retry is ignored; a
// second call changes nothing.
void MooncakeLayer::openfailjjudage() {
    failOpen = true;
}

void MooncakeLayer::leaveForMenu() {
    if (leaving) return;
    // The flag takes the result of the scene change, so touches during a change that is under way
    // are dropped while a refused one can be tried again.
    leaving = ScreenRegistry::replaceScene("TzGameMenuScene");
}

void MooncakeLayer::backmenuy() {
    leaveForMenu();
}

// --- journey and gift delivery -------------------------------------------------------------

void MooncakeLayer::startNumChange() {
    // Runs four times, and the start sound belongs to the first run.
    if (startNum == 0) audio().playEffect("g3-start.mp3");
    ++startNum;
    if (!cakeSprite) return;
    // The cake's two-frame loop has to stop, or it would draw over the still frame set next.
    cakeSprite->stopAllActions();
    showFrame(cakeSprite, "Y2_Cake2.png");
    if (!cakeNumber) return;
    cakeNumber->setScale(0);
    // Runs 1, 2 and 3 show the numbers 3, 2 and 1 (4 - startNum); the fourth shows the last
    // picture and starts the journey.
    if (startNum <= 3) {
        showFrame(cakeNumber, Animation::frameName("Y2_no%d.png", 4 - startNum));
        cakeNumber->runAction(bounceTo(0.5s, 1.2f));
        return;
    }
    cakeNumber->setPosition(143, 123);
    showFrame(cakeNumber, "Y2_Cake4.png");
    cakeNumber->runAction(
        sequence(bounceTo(0.5s, 1.0f), delay(0.5s), callFunc([this] { groundMoveDown(); })));
    // The cake drops after 1 s, the same moment the number's bounce and pause (0.5 s each) end and
    // the street begins to sink.
    cakeSprite->runAction(sequence(delay(1s), moveBy(1s, {0, -400})));
}

// Shifts scenery, gates and ground animals by the same amount so that they keep their places to
// each other. The boy is not included: callers move him themselves.
void MooncakeLayer::moveStreet(Seconds d, Point by) {
    for (const auto& strip : backArray) strip->runAction(moveBy(d, by));
    // In the order they were built: the gates, then the animals.
    for (const AnimalView& view : animals_)
        for (Sprite* s : {view.arm, view.post})
            if (s) s->runAction(moveBy(d, by));
    for (const AnimalView& view : animals_)
        if (view.ground) view.ground->runAction(moveBy(d, by));
}

void MooncakeLayer::groundMoveDown() {
    moveStreet(1s, {0, -200});
    if (!manSprite) return;
    // With nobody served this is the start of the game, so the boy walks to the first animal.
    // Later it follows a finished quiz, and he delivers the gift.
    if (quiz_.animalIndex() == 0)
        manSprite->runAction(sequence(moveBy(1s, {0, -200}), callFunc([this] { groundMoveLeftOne(); })));
    else
        manSprite->runAction(
            sequence(moveBy(1s, {0, -200}), delay(0.2s), callFunc([this] { manSendToanimal(); })));
}

// Walks to the next animal. It also switches touches and music back on, which successScene had
// turned off for its overlay.
void MooncakeLayer::groundMoveLeftOne() {
    stopOpen = true;
    setTouchEnabled(true);
    audio().resumeBackgroundMusic();
    const int served = quiz_.animalIndex();
    // The shifts bring each animal to the same stop. The first stands at 1491 - 640 = 851; the
    // second at 2575 - 640 - 400 - 684 = 851, where the 400 is successScene's jump. Changing a
    // ground x or a shift moves every later stop too. An index outside the table gives no shift.
    const float d = served >= 0 && served < kAnimals ? kStreetShift[size_t(served)] : 0.0f;
    moveStreet(2s, {d, 0});
    runAction(
        sequence(callFunc([this] { manReaptAction(); }), delay(2s), callFunc([this] { groundMoveUp(); })));
}

void MooncakeLayer::manReaptAction() {
    if (!manSprite) return;
    manSprite->runAction(repeatForever(animation("Y2_PeopleA%d.png", 1, 2)));
    for (const auto& gift : manSprite->children()) {
        // A random start between 0 and 0.225 s (0 to 9 fortieths) keeps the gifts from bobbing in
        // step.
        const Seconds phase(double(eng::random().arc4random() % 10) / 40);
        gift->runAction(sequence(delay(phase),
                                 repeat(sequence(moveBy(0.2s, {0, 5}), moveBy(0.2s, {0, -5})), kEndless),
                                 delay(0.4s - phase)));
    }
}

// Ends what manReaptAction started. It stops all of the boy's actions, moves included, so it has
// to come before a new move is given to him.
void MooncakeLayer::stopBoy() {
    if (!manSprite) return;
    manSprite->stopAllActions();
    for (const auto& gift : manSprite->children()) {
        gift->stopAllActions();
        gift->setRotation(0);
    }
    // A bob stopped halfway would leave the gift up to 5 higher, more with every walk.
    for (int k = 1; k <= kAnimals; ++k)
        if (Sprite* gift = animalView(k).gift) gift->setPosition(kGiftPlaces[size_t(k - 1)]);
    showFrame(manSprite, "Y2_PeopleB.png");
}

void MooncakeLayer::groundMoveUp() {
    // Undoes the 200 that groundMoveDown took away; the boy gets the same below, after stopBoy,
    // and his move carries the chain on to the quiz.
    moveStreet(1s, {0, 200});
    stopBoy();
    if (manSprite)
        manSprite->runAction(sequence(moveBy(1s, {0, 200}), callFunc([this] { gameThingComeOut(); })));
}

void MooncakeLayer::gameThingComeOut() {
    for (const auto& sprite : gameThingArray) {
        Sprite* s = sprite.get();
        if (s == clockSprite)
            s->runAction(bounceTo(0.5s, 1.0f));
        else if (s == bloodB)
            s->runAction(ease(Ease::BounceOut, scaleTo(0.5s, 1.0f, 1.0f)));
        else
            s->setVisible(true);
    }
    // The first quiz waits 5.5 s for its narration; later ones begin at once.
    if (firstRound) {
        firstRound = false;
        audio().playEffect("g3-pangbai2.mp3");
        after(5.5s, [this] { chooseWordzu(); });
    } else {
        chooseWordzu();
    }
}

void MooncakeLayer::gameThingHide() {
    // Counting the animal comes first: groundMoveDown and servedLast read the index to choose the
    // delivery and the right animal.
    quiz_.animalServed();
    freshWords();
    for (const auto& sprite : gameThingArray) {
        Sprite* s = sprite.get();
        // This also ends the clock's rocking from watchRock, which repeats until it is stopped.
        s->stopAllActions();
        if (s == clockSprite)
            s->setScale(0);
        else if (s == bloodB)
            s->runAction(scaleTo(0s, 0.0f, 1.0f));
        else
            s->setVisible(false);
    }
    if (bloodBar) {
        bloodBar->stopAllActions();
        // The bar is just hidden here; the next question that starts the time removes it.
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
    // The negative angle turns the arm anticlockwise about its left end, which opens the gate.
    if (Sprite* arm = animalView(servedLast()).arm) arm->runAction(rotateTo(0.5s, -30));
    audio().playEffect("g3-yangqi.mp3");
    // He walks 400 to the animal; successScene takes the 400 back for all but the last animal.
    if (manSprite)
        manSprite->runAction(sequence(callFunc([this] { manReaptAction(); }), moveBy(2s, {400, 0}),
                                      callFunc([this] { Giftchange(); })));
}

void MooncakeLayer::Giftchange() {
    const int k = servedLast();
    Sprite* gift = animalView(k).gift;
    audio().playEffect(animalAt(k).given);
    if (!gift) {
        successScene();
        return;
    }
    // The lion cub's and the dog's gifts are shown off in front of the boy.
    if (k == 4 || k == 5) manSprite->reorderChild(gift, 1);
    gift->runAction(sequence(rotateTo(0.2s, 10), rotateTo(0.2s, 0), rotateTo(0.2s, 10), rotateTo(0.2s, 0)));
    // Runs alongside the wobble above, 0.8 s for both. The gift then stays hidden for good, so the
    // boy carries one fewer, and a second later the win overlay comes.
    gift->runAction(sequence(scaleTo(0.2s, 1.5f), scaleTo(0.2s, 1.0f), scaleTo(0.2s, 1.5f),
                             scaleTo(0.2s, 1.0f), hide(), delay(1s), callFunc([this] { successScene(); })));
}

void MooncakeLayer::successScene() {
    const int k = servedLast();
    const Animal& a = animalAt(k);
    // After the last animal there is no next stop: street and boy stay where they are and the end
    // board comes down.
    const bool walksOn = k < kAnimals;
    // Touches stay off until groundMoveLeftOne. After the last animal they stay off, as the end
    // board then leaves by itself.
    setTouchEnabled(false);
    stopOpen = false;
    audio().playEffect(a.win);
    showFrame(successAnimal, Animation::frameName(a.happy, 1));
    for (Sprite* s : {successBg, successAnimal})
        if (s) s->setVisible(true);
    audio().pauseBackgroundMusic();
    audio().playEffect("game3-guoguan.mp3");
    if (successAnimal) successAnimal->runAction(animation(a.happy, 1, a.happyLast));
    if (Sprite* ground = animalView(k).ground) ground->setVisible(false);
    // Behind the full-window overlay, street and boy jump 400 to the left together. That puts the
    // boy back at his starting x without the jump being seen.
    if (walksOn) moveStreet(0s, {-400, 0});
    stopBoy();
    // Given after stopBoy, which would otherwise cancel it.
    if (walksOn && manSprite) manSprite->runAction(moveBy(0s, {-400, 0}));
    if (successBg) successBg->runAction(sequence(delay(3.5s), hide()));
    // The overlay's animal carries the way on; without it the way goes on at once.
    auto next = [this, walksOn] {
        if (walksOn)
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
    // On a retry gameThingComeOut is not run again, so the parts failScene hid are shown here.
    for (Sprite* s : {clockSprite, bloodB, bloodA})
        if (s) s->setVisible(true);
    stopOpen = true;
    const wordcake::Word word = quiz_.nextWord();
    // A fresh batch rebuilds all sprites, so this must happen before any view of the word is
    // looked up.
    if (word.freshBatch) freshWords();

    PieceView& blank = viewOf(word.blank);
    if (blank.piece) blank.piece->setVisible(false);
    sayWord();
    // The 0.5 s wait lets the board finish its bounce to full size before the two pulses; both act
    // on the scale.
    if (blank.board)
        blank.board->runAction(sequence(delay(0.5s), scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f),
                                        scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f)));

    const std::vector<Sprite*> boards = wordBoards();
    // The places depend on how many boards there are: two stand at x 426 and 676, otherwise the
    // row of three is used.
    const Point* places = boards.size() == 2 ? kTwoBoards.data() : kThreeBoards.data();
    for (size_t i = 0; i < boards.size() && i < kThreeBoards.size(); ++i) {
        boards[i]->setPosition(places[i]);
        boards[i]->runAction(bounceTo(0.5s, 1.0f));
    }
    after(1s, [this] { xuanxiangcomein(); });
}

// Brings the question's three options up from below the screen and, when the quiz says so, starts
// the time.
void MooncakeLayer::xuanxiangcomein() {
    const wordcake::Question question = quiz_.question();
    for (int slot = 0; slot < wordcake::kSlots; ++slot) {
        Sprite* option = viewOf(question.pieces[size_t(slot)]).option;
        if (!option) continue;
        // The place is set outright, so it doesn't matter how far earlier moves had carried the
        // option. The rise of 200 lifts the left one from y -138 to 62.
        option->setPosition(kSlots[size_t(slot)]);
        option->setVisible(true);
        // Answers open when the right option has arrived. All rise in the same 0.2 s, so no option
        // can be chosen while still on its way.
        if (slot == question.rightSlot)
            option->runAction(sequence(moveBy(0.2s, {0, 200}), callFunc([this] { opentouch(); })));
        else
            option->runAction(moveBy(0.2s, {0, 200}));
    }

    // The old bar goes at once; the new one begins 0.2 s later, when the options are up.
    if (quiz_.startsTimeBar()) {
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
        // Closed at once, so a second touch within the half second can't send the board up twice.
        failOpen = false;
        after(0.5s, [this] { failSpriteUp(); });
    }
    if (!quiz_.takesAnswers()) return true;
    // All options are tested, but those not in play are parked or below the screen, where no touch
    // lands. The break below makes a touch count for one option at most.
    for (int n = 1; n <= kPieces; ++n) {
        const Sprite* option = viewOf(n).option;
        if (!option || !option->boundingBox().containsPoint(p)) continue;
        if (quiz_.answer(n) == wordcake::Answer::Right)
            showRight();
        else
            showWrong();
        // Right or wrong, the answer has 1.5 s to play out; the steps in showRight and showWrong
        // fit into that.
        after(1.5s, [this] { xuanxiangOut(); });
        break;
    }
    return true;
}

void MooncakeLayer::showRight() {
    audio().playEffect("g3-right.mp3");
    if (const PieceView* blank = blankView(); blank && blank->board) {
        addSticker(blank->board->position());
        if (Sprite* piece = blank->piece) {
            piece->setScale(1);
            piece->stopAllActions();
            piece->setVisible(true);
            // In front of the board's other children.
            blank->board->reorderChild(piece, 100);
        }
    }
    sayWord();
    const std::vector<Sprite*> boards = wordBoards();
    // The boards pulse one after another: each takes 0.4 s and the next waits 0.4 s longer, so
    // three start at 0, 0.4 and 0.8 s and end at 1.2 s.
    for (size_t i = 0; i < boards.size(); ++i)
        boards[i]->runAction(sequence(delay(Seconds(0.4 * double(i))),
                                      repeat(sequence(scaleTo(0.1s, 1.2f), scaleTo(0.1s, 1.0f)), 2)));
}

void MooncakeLayer::showWrong() {
    // The right option goes and its piece appears in the word a second later.
    if (const PieceView* blank = blankView()) {
        // Hidden after 1 s, half a second before xuanxiangOut lowers the options; xuanxiangcomein
        // makes it visible again if it is used later.
        if (blank->option) blank->option->runAction(sequence(delay(1s), hide()));
        if (blank->piece)
            blank->piece->runAction(sequence(delay(1s), show(), callFunc([this] { soundAudio(); })));
        if (blank->option) addSticker(blank->option->position() + Point{0, 50});
    }
    audio().playEffect("g3-wrong.mp3");
}

void MooncakeLayer::soundAudio() {
    sayWord();
}

// Clears the answered word away and asks the quiz what follows.
void MooncakeLayer::xuanxiangOut() {
    // Options that never rose are lowered too. That does no harm, as xuanxiangcomein sets their
    // place afresh.
    for (const PieceView& view : pieces_)
        if (view.option) view.option->runAction(moveBy(0.5s, {0, -200}));
    for (Sprite* board : wordBoards()) board->runAction(scaleTo(0.5s, 0.0f));

    switch (quiz_.afterAnswer()) {
        case wordcake::Next::Word:
            after(1s, [this] { chooseWordzu(); });
            break;
        case wordcake::Next::AnimalDone:
            // The time bar and its pending clock warning stop.
            if (bloodBar) bloodBar->stopAllActions();
            // This drops everything the layer has pending, so the step to gameThingHide is added
            // after it; the other way round the game would stand still.
            stopAllActions();
            after(1.5s, [this] { gameThingHide(); });
            break;
        case wordcake::Next::Nothing:
            break;
    }
}

void MooncakeLayer::bloodchange() {
    if (bloodBar) removeChild(bloodBar, true);
    // Cleared before the new bar is made, because addBloodBar leaves the pointer alone when it
    // fails and it would then point to a removed bar.
    bloodBar = nullptr;
    // It grows from its right edge towards the left.
    if (!addBloodBar(Sprite::create("Y2_Blooda0.png"), {1, 0}, {572, 715})) return;

    // The bar is the clock: it fills over the time allowed, and a full bar ends the game. Stopping
    // its actions is therefore what stops the time. The warning below hangs on the layer instead
    // and has to be stopped there.
    bloodBar->runAction(sequence(progressTo(quiz_.timeAllowed(), 100), callFunc([this] { failScene(); })));
    after(quiz_.warningAfter(), [this] { watchRock(); });
}

void MooncakeLayer::watchRock() {
    audio().playEffect("g3-timeout.mp3");
    if (clockSprite) clockSprite->runAction(repeatForever(sequence(rotateTo(0.1s, 10), rotateTo(0.1s, 0))));
}

// --- end board -----------------------------------------------------------------------------

void MooncakeLayer::failScene() {
    // Drops the steps still due, such as the next word or the clock's warning. It must come before
    // failSpriteDown, which schedules a step of its own.
    stopAllActions();
    for (const PieceView& view : pieces_)
        if (view.option) view.option->runAction(moveBy(0.5s, {0, -200}));
    // A wrong answer's replay of the word, still due, would play over the end board.
    if (const PieceView* blank = blankView(); blank && blank->piece) blank->piece->stopAllActions();
    // Shrunk first, then parked, so that the boards don't vanish at once.
    for (Sprite* board : wordBoards()) board->runAction(sequence(scaleTo(0.5s, 0.0f), moveTo(0s, kParked)));
    if (clockSprite) {
        clockSprite->stopAllActions();
        clockSprite->setRotation(0);
        clockSprite->setVisible(false);
    }
    for (Node* n : {static_cast<Node*>(bloodBar), static_cast<Node*>(bloodA), static_cast<Node*>(bloodB)})
        if (n) n->setVisible(false);
    failSpriteDown();
    // animalFace reads the quiz 2 s from now, so it sees the state after this call.
    quiz_.timeOut();
}

// Resets the end board and lowers it, both when the time runs out and after the last animal.
// Places are set before the relative move of 1000, so leftovers of an earlier showing don't add
// up.
void MooncakeLayer::failSpriteDown() {
    stopOpen = false;
    audio().resumeBackgroundMusic();
    audio().playEffect("g3-boarddown.mp3");
    const float bo = boardOffset();
    // animalFace lowered these gifts by 200; they go back to where addfailSprite put them.
    for (int k = 1; k <= kAnimals; ++k)
        if (Sprite* gift = animalView(k).boardGift) gift->setPosition(bo + 204 + 143.0f * float(k - 1), 1450);
    for (Sprite* button : {backButton, retryButton})
        if (button) button->setScale(0);
    for (int k = 1; k <= kAnimals; ++k) {
        Sprite* e = animalView(k).onBoard;
        if (!e) continue;
        const Animal& a = animalAt(k);
        // The happy and crying faces repeat without end, so they are still running from the last
        // showing.
        e->stopAllActions();
        showFrame(e, Animation::frameName(a.happy, 1));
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
    // Kept between 0 and 5, as it serves both as a count and as a bound for the animals.
    const int served = std::clamp(quiz_.animalIndex(), 0, kAnimals);
    auto buttonsIn = [this](Seconds wait) {
        for (Sprite* button : {backButton, retryButton}) {
            if (!button) continue;
            auto in = sequence(bounceTo(0.5s, 1.0f), callFunc([this] { openfailjjudage(); }));
            // Without a wait the growth starts directly; retry opens once a button is fully grown.
            button->runAction(wait > 0s ? sequence(delay(wait), in) : in);
        }
    };
    // With nobody served there are no gifts to hand out: all animals cry at once and the buttons
    // come without delay.
    if (served == 0) {
        for (int k = 1; k <= kAnimals; ++k)
            if (Sprite* e = animalView(k).onBoard)
                e->runAction(repeatForever(animation(animalAt(k).cry, 3, animalAt(k).cryLast)));
        buttonsIn(0s);
        return;
    }
    // The gifts appear 0.6 s apart but fall together, because what a gift doesn't wait before its
    // pulses it waits after them. With three served they appear at 0, 0.6 and 1.2 s, and all fall
    // from 2.0 to 2.4 s.
    for (int j = 0; j < served; ++j) {
        Sprite* gift = animals_[size_t(j)].boardGift;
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
        Sprite* e = animalView(k).onBoard;
        if (!e) continue;
        const Animal& a = animalAt(k);
        // The idle frames are shown at full size; boardScale belongs to the happy and crying
        // frames and is set before those begin.
        std::vector<Ptr<Action>> steps{scaleTo(0s, 1.0f)};
        if (k <= served) {
            // Served + 1 idle rounds of 0.6 s end just as the gifts land: with three served, 4
            // times 0.6 is 2.4 s.
            steps.push_back(repeat(idleOf(a), unsigned(served + 1)));
            steps.push_back(scaleTo(0s, a.boardScale));
            // failSpriteDown sets the place again, so the lift doesn't grow from one end board to
            // the next.
            if (a.liftedWhenHappy) steps.push_back(moveBy(0s, {0, 10}));
            steps.push_back(repeat(animation(a.happy, 3, a.happyLast), kEndless));
        } else {
            // Animals without a gift wait two idle rounds, 1.2 s, and then cry.
            steps.push_back(repeat(idleOf(a), 2));
            steps.push_back(scaleTo(0s, a.boardScale));
            steps.push_back(repeat(animation(a.cry, 3, a.cryLast), kEndless));
        }
        e->runAction(sequence(std::move(steps)));
    }
    if (served < kAnimals) {
        // 0.8 s after the gifts have landed: with three served the buttons come at 3.2 s.
        buttonsIn(Seconds(1.4 + 0.6 * served));
    } else if (retryButton) {
        // With all animals served no buttons appear. The retry button, still at scale 0, merely
        // carries the 5 s wait before the menu.
        retryButton->runAction(sequence(delay(5s), callFunc([this] { backmenuy(); })));
    }
}

// Lifts the board by the 1000 it came down. The faces go on playing out of sight until
// failSpriteDown stops them.
void MooncakeLayer::failSpriteUp() {
    for (const auto& sprite : failSpriteArray)
        sprite->runAction(ease(Ease::BounceOut, moveBy(2s, {0, 1000})));
    // The quiz is set for the retry before chooseWordzu asks it for a word, 2 s later when the
    // board is up.
    quiz_.retry();
    after(2s, [this] { chooseWordzu(); });
}
