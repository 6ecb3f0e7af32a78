#include "FeedingRound.hpp"

namespace {
constexpr int kNone = -1;
// Timers count in doubles; a frame of exactly 1/60 s adds up to 1.5 s only within rounding.
constexpr double kTimeEpsilon = 1e-9;
// The spider's cake is drawn again until it can be taken; after this many draws the first
// such cake is taken instead, so the choice always ends.
constexpr int kMaxSpiderDraws = 64;

constexpr std::array<std::string_view, FeedingRound::kWords> kWordSounds{
    "mooncake-zhong.mp3", "mooncake-yue.mp3", "mooncake-xiao.mp3", "mooncake-kai.mp3", "mooncake-xin.mp3",
    "mooncake-gao.mp3",   "mooncake-jie.mp3", "mooncake-bing.mp3", "mooncake-duo.mp3", "mooncake-qiu.mp3",
};

// The learning stages: their cakes, and the entry of the learning order on holder 0.
struct StageRow {
    int cakes;
    int firstWord;
};
constexpr std::array<StageRow, FeedingRound::kStages> kStageRows{{{3, 0}, {3, 3}, {4, 6}}};
}  // namespace

bool FeedingRound::Timer::tick(Seconds dt, Seconds limit) {
    if (!running_) return false;
    elapsed_ += dt.count();
    return elapsed_ > limit.count() + kTimeEpsilon;
}

FeedingRound::FeedingRound(Draws& draws) : draws_(draws) {
    idle_.run(true);
    spiderWait_.run(true);
}

std::string_view FeedingRound::wordSound(int id) {
    return id >= 1 && id <= kWords ? kWordSounds[size_t(id - 1)] : "";
}

// --- words and stages ---------------------------------------------------------------------

template <size_t N>
void FeedingRound::drawDistinct(std::array<int, N>& out) {
    out.fill(0);
    for (size_t i = 0; i < N; ++i) {
        int id = 0;
        bool fresh = false;
        while (!fresh) {
            id = int(draws_.arc4random() % kWords) + 1;
            fresh = true;
            for (size_t j = 0; j < i; ++j) fresh = fresh && out[j] != id;
        }
        out[i] = id;
    }
}

void FeedingRound::initLearn() {
    learnMode_ = true;
    drawDistinct(learnWords_);
}

void FeedingRound::initArry() {
    learnMode_ = false;
    drawDistinct(quizWords_);
}

void FeedingRound::boardFull() {
    onBoard_.fill(true);
}

FeedingRound::Stage FeedingRound::learnWord() {
    if (stageClean_) ++learnStage_;
    stageClean_ = true;
    Stage stage;
    stage.number = learnStage_;
    stage.announce = learnStage_ <= kStages;
    if (stage.announce) boardFull();
    if (learnStage_ >= 1 && learnStage_ <= kStages) {
        const StageRow& row = kStageRows[size_t(learnStage_ - 1)];
        cakeCount_ = cakesLeft_ = stage.cakes = row.cakes;
        for (int i = 0; i < row.cakes; ++i) stage.words[size_t(i)] = learnWords_[size_t(row.firstWord + i)];
    } else if (learnStage_ == kStages + 1) {
        learnMode_ = false;
        stage.learningOver = true;
    }
    return stage;
}

FeedingRound::Question FeedingRound::playGame() {
    cakeCount_ = cakesLeft_ = int(draws_.arc4random() % 3) + 2;
    boardFull();
    initArry();
    const uint32_t draw = draws_.arc4random();
    answerIndex_ = cakeCount_ == 2 ? int(draw & 1) : cakeCount_ == 3 ? int(draw % 3) : int(draw & 3);
    answered_ = false;
    return {cakeCount_, quizWords_, answerIndex_};
}

bool FeedingRound::onBoard(int holder) const {
    return holder >= 0 && holder < kHolders && onBoard_[size_t(holder)];
}

// --- touches -------------------------------------------------------------------------------

FeedingRound::Pick FeedingRound::pickCake(int holder) {
    if (holder < 0 || holder >= kHolders || (!learnMode_ && answered_)) return {};
    spiderWait_.run(false);
    spiderWait_.reset();
    held_ = holder;
    Pick pick{.taken = true};
    if (!learnMode_) return pick;
    const int firstWord =
        learnStage_ >= 1 && learnStage_ <= kStages ? kStageRows[size_t(learnStage_ - 1)].firstWord : 0;
    if (firstWord + holder < kWords) pick.word = learnWords_[size_t(firstWord + holder)];
    // A chased spider keeps its cake until the next one comes, so touching that cake again
    // sends it up once more.
    if (spiderIndex_ != kNone && holder == spiderIndex_) {
        chase();
        pick.chased = true;
    }
    return pick;
}

bool FeedingRound::touchSpider(int index) {
    held_ = kNone;
    if (!learnMode_ || spiderIndex_ == kNone || index != spiderIndex_) return false;
    chase();
    return true;
}

bool FeedingRound::animalTouchable() const {
    // While a quiz answer plays out the animal stays: a new animal would cut the eating short
    // and the next question would never come.
    return learnMode_ || !answered_;
}

bool FeedingRound::moveCake() {
    if (held_ == kNone || dragStarted_) return false;
    dragStarted_ = true;
    idle_.run(false);
    return true;
}

FeedingRound::Drop FeedingRound::dropCake(bool onAnimal) {
    if (held_ == kNone || !onAnimal) {
        idle_.run(true);
        return Drop::Back;
    }
    if (learnMode_) {
        onBoard_[size_t(held_)] = false;
        idle_.run(false);
        if (cakesLeft_ > 0) --cakesLeft_;
        return Drop::Eaten;
    }
    answered_ = true;
    if (held_ == answerIndex_) {
        onBoard_[size_t(held_)] = false;
        idle_.run(false);
        nextPending_ = true;
        return Drop::Right;
    }
    idle_.run(true);
    steal_.run(true);
    return Drop::Wrong;
}

void FeedingRound::touchEnded() {
    held_ = kNone;
    dragStarted_ = false;
    spiderWait_.run(true);
    spiderWait_.reset();
}

// --- spiders -------------------------------------------------------------------------------

bool FeedingRound::spiderCanTake(int holder) const {
    return holder >= 0 && holder < cakeCount_ && onBoard(holder) && holder != held_;
}

FeedingRound::Come FeedingRound::comeSpider() {
    spiderWait_.run(false);
    spiderWait_.reset();
    if (cakesLeft_ == 0) {
        spiderWait_.run(true);
        return {Come::StageOver};
    }
    // Only the cakes in play count: a parked holder stays on the board but out of reach.
    bool anyInPlay = false;
    for (int i = 0; i < cakeCount_ && i < kHolders; ++i) anyInPlay = anyInPlay || onBoard(i);
    if (!anyInPlay) return {Come::StageOver};
    // One spider at a time; and none for the cake in the child's hand.
    if (steal_.running()) return {};
    bool anyFree = false;
    for (int i = 0; i < cakeCount_; ++i) anyFree = anyFree || spiderCanTake(i);
    if (!anyFree) return {};
    int choice = kNone;
    for (int draws = 0; draws < kMaxSpiderDraws && choice == kNone; ++draws) {
        const int drawn = int(draws_.arc4random() % uint32_t(cakeCount_));
        if (spiderCanTake(drawn)) choice = drawn;
    }
    for (int i = 0; choice == kNone && i < cakeCount_; ++i)
        if (spiderCanTake(i)) choice = i;
    spiderIndex_ = choice;
    // A steal timer already counting goes on counting.
    steal_.run(true);
    return {Come::Spider, choice};
}

std::array<FeedingRound::Seconds, FeedingRound::kHolders> FeedingRound::spidersCome() {
    std::array<Seconds, kHolders> delays{};
    // A spider beyond the cakes in play draws its delay like the others, so the draws after
    // it stay in order.
    if (cakeCount_ >= 2 && cakeCount_ <= kHolders)
        for (auto& delay : delays) delay = Seconds(double(draws_.lrand48()) * (1.0 / 2147483648.0) * 0.5);
    steal_.run(true);
    idle_.reset();
    return delays;
}

void FeedingRound::chase() {
    steal_.run(false);
    steal_.reset();
}

FeedingRound::Steal FeedingRound::steal() {
    Steal out;
    out.learning = learnMode_;
    if (learnMode_) {
        out.spider = spiderIndex_;
        // Only a cake still on the board is taken (one fed meanwhile has gone already).
        if (onBoard(spiderIndex_)) {
            onBoard_[size_t(spiderIndex_)] = false;
            out.cakeTaken = true;
            if (cakesLeft_ > 0) --cakesLeft_;
            stageClean_ = false;
        }
        spiderIndex_ = kNone;
    } else {
        onBoard_.fill(false);
    }
    idle_.run(false);
    steal_.reset();
    steal_.run(false);
    spiderWait_.run(true);
    return out;
}

// --- frames and animations -----------------------------------------------------------------

bool FeedingRound::idleTick(Seconds dt) {
    if (!idle_.tick(dt, kIdleLimit)) return false;
    idle_.reset();
    idle_.run(false);
    return true;
}

bool FeedingRound::spiderWaitTick(Seconds dt) {
    if (!spiderWait_.tick(dt, kSpiderWaitLimit)) return false;
    spiderWait_.reset();
    return learnMode_;
}

bool FeedingRound::stealTick(Seconds dt) {
    return steal_.tick(dt, learnMode_ ? kLearnStealLimit : kQuizStealLimit);
}

FeedingRound::AfterAnimal FeedingRound::animalDone() {
    idle_.run(true);
    if (learnMode_) return cakesLeft_ == 0 ? AfterAnimal::NextStage : AfterAnimal::Nothing;
    if (!nextPending_) return AfterAnimal::Nothing;
    nextPending_ = false;
    return AfterAnimal::NextQuestion;
}

int FeedingRound::nextAnimal() {
    int next = animal_;
    while (next == animal_) next = int(draws_.arc4random() % kAnimals);
    animal_ = next;
    idle_.run(true);
    return animal_;
}
