#include "engine/core/Scheduler.hpp"

#include <algorithm>

#include "SchedulerEntry.hpp"
#include "engine/base/Log.hpp"

namespace eng {

namespace {
// A timer catching up after a long frame runs at most this many times in one step; the
// surplus lateness is dropped rather than replayed.
constexpr int kMaxTimerRunsPerStep = 100;
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    shutDown();
}

void Scheduler::shutDown() {
    if (destroying_) return;
    destroying_ = true;
    std::vector<Ptr<Node>> released;
    for (auto& e : entries_) {
        if (e->target) e->target->setSchedulerEntry(nullptr, engineKey());
        e->target = nullptr;
        e->alive = false;
        if (e->keepAlive) released.push_back(std::move(e->keepAlive));
    }
    for (auto& p : deferredReleases_) released.push_back(std::move(p));
    deferredReleases_.clear();
    // Actions may hold the last references to nodes (call-backs capturing them); drop them
    // while the entries still exist so that those nodes' destructors find nothing to do.
    for (auto& e : entries_) {
        e->actions.clear();
        e->timers.clear();
    }
    released.clear();
    entries_.clear();
}

SchedulerEntry* Scheduler::entryOf(const Node* node) {
    SchedulerEntry* e = node ? node->schedulerEntry(engineKey()) : nullptr;
    return e && e->alive ? e : nullptr;
}

SchedulerEntry& Scheduler::entryFor(Node* node) {
    if (SchedulerEntry* e = entryOf(node)) return *e;
    auto e = std::make_unique<SchedulerEntry>();
    e->owner = this;
    e->target = node;
    e->paused = node->isSchedulerPaused();
    e->pausedInStep = e->resumedInStep = step_;
    node->setSchedulerEntry(e.get(), engineKey());
    entries_.push_back(std::move(e));
    return *entries_.back();
}

bool Scheduler::active(const SchedulerEntry& e) const {
    return e.alive && !e.paused && e.resumedInStep != step_;
}

void Scheduler::step(Seconds dtSeconds) {
    if (stepping_ || destroying_) return;
    const double dt = dtSeconds.count();
    stepping_ = true;
    ++step_;

    // Entries made during the step are appended and skipped by the step counters.
    for (size_t i = 0; i < entries_.size(); ++i) {
        SchedulerEntry& e = *entries_[i];
        if (active(e) && !e.actions.empty()) runActions(e, dt);
    }
    for (size_t i = 0; mayHaveUpdates_ && i < entries_.size(); ++i) {
        SchedulerEntry& e = *entries_[i];
        if (active(e) && e.update && e.updateAddedStep != step_) e.target->update(Seconds{dt});
    }
    for (size_t i = 0; mayHaveTimers_ && i < entries_.size(); ++i) {
        SchedulerEntry& e = *entries_[i];
        if (active(e) && !e.timers.empty()) runTimers(e, dt);
    }

    stepping_ = false;
    compact();
    if (holds_ == 0) flushReleases();
}

void Scheduler::runActions(SchedulerEntry& e, double dt) {
    // Indices, not iterators: call-backs may add actions to this very entry.
    for (size_t j = 0; j < e.actions.size(); ++j) {
        if (e.actions[j].addedStep == step_ || !e.actions[j].live()) continue;
        Ptr<Action> action = e.actions[j].action;  // alive even if a call-back drops the slot's
        action->step(Seconds{dt});
        if (action->isDone()) needsCompact_ = true;
        if (!active(e)) return;  // paused or removed by a call-back
    }
}

void Scheduler::runTimers(SchedulerEntry& e, double dt) {
    for (size_t j = 0; j < e.timers.size(); ++j) {
        {
            Timer& t = e.timers[j];
            if (!t.alive || t.addedStep == step_) continue;
            t.elapsed += dt;
            t.sinceRun += dt;
        }
        for (int runs = 0; runs < kMaxTimerRunsPerStep; ++runs) {
            Timer& t = e.timers[j];
            const bool first = !t.usedDelay && t.delay > 0;
            const double threshold = first ? t.delay : t.interval;
            if (t.elapsed + kTimeEpsilon < threshold) break;
            // Lateness carries into the next run, so runs keep their rhythm exactly.
            t.elapsed = std::max(0.0, t.elapsed - threshold);
            t.usedDelay = true;
            const Seconds since{t.sinceRun};
            t.sinceRun = 0;
            const bool last = t.repeat != Node::kRepeatForever && t.repeat == 0;
            if (t.repeat != Node::kRepeatForever && t.repeat > 0) --t.repeat;
            if (last) {
                t.alive = false;
                needsCompact_ = true;
            }
            const unsigned generation = t.generation;
            // A copy: the call-back may reschedule (replace) itself or add timers.
            std::function<void(Seconds)> fn = t.fn;
            fn(since);
            if (!active(e)) return;
            Timer& after = e.timers[j];
            if (last || !after.alive || after.generation != generation) break;
            // Every-frame timers run once a step, also in the step their first delay ends.
            if (after.interval < kTimeEpsilon) {
                after.elapsed = 0;
                break;
            }
            if (runs + 1 == kMaxTimerRunsPerStep) after.elapsed = 0;
        }
    }
}

void Scheduler::removeAll(Node* node) {
    SchedulerEntry* e = entryOf(node);
    if (!e) return;
    for (auto& slot : e->actions)
        if (slot.live()) slot.action->stop();
    e->timers.clear();  // safe during a step: runTimers re-checks the entry after each call-back
    e->update = false;
    e->alive = false;
    e->target = nullptr;
    node->setSchedulerEntry(nullptr, engineKey());
    // During a step the actions are kept until it is over: one of them may be the caller.
    if (!stepping_) e->actions.clear();
    if (e->keepAlive) releaseAfterStep(std::move(e->keepAlive));
    needsCompact_ = true;
    if (!stepping_) flushReleases();
}

void Scheduler::setPaused(Node* node, bool paused) {
    SchedulerEntry* e = entryOf(node);
    if (!e || e->paused == paused) return;
    e->paused = paused;
    if (paused) {
        e->pausedInStep = step_;
    } else if (!(stepping_ && e->pausedInStep == step_)) {
        // Resumed during a step (a node entering the stage from a call-back): it starts with
        // the next step, like work added now. Paused and resumed within one step (moved to
        // another parent) it keeps its place in this one.
        e->resumedInStep = stepping_ ? step_ : 0;
    }
}

void Scheduler::addAction(Node* node, const Ptr<Action>& action) {
    if (!node || !action || destroying_) return;
    if (action->isStepping()) {
        log("runAction: the action is in its own step and cannot start again there; run a new action");
        return;
    }
    SchedulerEntry& e = entryFor(node);
    action->setTarget(node);
    action->setParent(nullptr, engineKey());
    action->beginRun(engineKey());
    if (action->runId(engineKey()) > 1) needsCompact_ = true;  // an earlier record of it may be stale now
    e.actions.push_back(ActionSlot{action, action->runId(engineKey()), step_});
    if (!e.keepAlive) e.keepAlive = Ptr<Node>(node);
}

void Scheduler::removeAction(Node* node, Action* action) {
    SchedulerEntry* e = entryOf(node);
    if (!e || !action) return;
    for (auto& slot : e->actions) {
        if (slot.action.get() == action && slot.live()) {
            action->stop();
            needsCompact_ = true;
        }
    }
    afterActionsStopped(*e);
}

void Scheduler::removeAllActions(Node* node) {
    SchedulerEntry* e = entryOf(node);
    if (!e) return;
    for (auto& slot : e->actions)
        if (slot.live()) slot.action->stop();
    needsCompact_ = true;
    afterActionsStopped(*e);
}

void Scheduler::afterActionsStopped(SchedulerEntry& e) {
    if (!stepping_) {
        std::vector<Ptr<Node>> released;
        sweepEntry(e, released);
        for (auto& p : released) releaseAfterStep(std::move(p));
        if (holds_ == 0) flushReleases();
    }
}

size_t Scheduler::runningActionCount(const Node* node) const {
    const SchedulerEntry* e = entryOf(node);
    if (!e) return 0;
    return size_t(
        std::count_if(e->actions.begin(), e->actions.end(), [](const ActionSlot& s) { return s.live(); }));
}

void Scheduler::scheduleUpdate(Node* node) {
    if (!node || destroying_) return;
    SchedulerEntry& e = entryFor(node);
    if (e.update) return;
    e.update = true;
    mayHaveUpdates_ = true;
    e.updateAddedStep = step_;
}

void Scheduler::unscheduleUpdate(Node* node) {
    if (SchedulerEntry* e = entryOf(node)) {
        e->update = false;
        needsCompact_ = true;
    }
}

void Scheduler::schedule(Node* node, TimerKey key, std::function<void(Seconds)> fn, Seconds interval,
                         unsigned repeat, Seconds delay) {
    if (!node || !fn || destroying_) return;
    SchedulerEntry& e = entryFor(node);
    Timer* timer = nullptr;
    for (auto& t : e.timers)
        if (t.alive && t.key == key) timer = &t;
    if (!timer) {
        e.timers.emplace_back();
        timer = &e.timers.back();
        timer->key = key;
    }
    mayHaveTimers_ = true;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.0, interval.count());
    timer->repeat = repeat;
    timer->delay = std::max(0.0, delay.count());
    timer->elapsed = timer->sinceRun = 0;
    timer->usedDelay = false;
    timer->alive = true;
    timer->addedStep = step_;
    ++timer->generation;
}

void Scheduler::unschedule(Node* node, TimerKey key) {
    SchedulerEntry* e = entryOf(node);
    if (!e) return;
    for (auto& t : e->timers)
        if (t.alive && t.key == key) {
            t.alive = false;
            needsCompact_ = true;
        }
}

bool Scheduler::isScheduled(const Node* node, TimerKey key) const {
    const SchedulerEntry* e = entryOf(node);
    if (!e) return false;
    return std::any_of(e->timers.begin(), e->timers.end(),
                       [&](const Timer& t) { return t.alive && t.key == key; });
}

void Scheduler::unscheduleAll(Node* node) {
    SchedulerEntry* e = entryOf(node);
    if (!e) return;
    for (auto& t : e->timers) t.alive = false;
    e->update = false;
    needsCompact_ = true;
}

void Scheduler::releaseAfterStep(Ptr<Node> node) {
    if (!node) return;
    deferredReleases_.push_back(std::move(node));
    if (!defersReleases()) flushReleases();
}

void Scheduler::flushReleases() {
    // Releasing may destroy nodes whose destructors come back here; take the list first.
    while (!deferredReleases_.empty()) {
        std::vector<Ptr<Node>> now;
        now.swap(deferredReleases_);
        now.clear();
    }
}

void Scheduler::sweepEntry(SchedulerEntry& e, std::vector<Ptr<Node>>& released) {
    std::erase_if(e.actions, [](const ActionSlot& s) { return !s.live(); });
    std::erase_if(e.timers, [](const Timer& t) { return !t.alive; });
    if (e.actions.empty() && e.keepAlive) released.push_back(std::move(e.keepAlive));
}

void Scheduler::compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    std::vector<Ptr<Node>> released;
    mayHaveUpdates_ = mayHaveTimers_ = false;
    for (auto& e : entries_) {
        if (!e->alive) {
            e->actions.clear();
            continue;
        }
        sweepEntry(*e, released);
        mayHaveUpdates_ = mayHaveUpdates_ || e->update;
        mayHaveTimers_ = mayHaveTimers_ || !e->timers.empty();
        if (e->empty()) {
            e->target->setSchedulerEntry(nullptr, engineKey());
            e->alive = false;
        }
    }
    std::erase_if(entries_, [](const std::unique_ptr<SchedulerEntry>& e) { return !e->alive; });
    for (auto& p : released) deferredReleases_.push_back(std::move(p));
}

size_t Scheduler::targetCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive; }));
}

}  // namespace eng
