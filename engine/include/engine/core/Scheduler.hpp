#pragma once
// Runs every node's actions, per-frame updates and timers, in that order, once per frame.
// A target's actions run in the order they were started; targets in the order they first
// registered. Work added during a step (an action, a timer, the update, a node entering the
// stage) starts in the next step, and its first run there consumes that step's dt. Removals
// during a step take effect at once (a removed action or timer never runs again) and are
// compacted after it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

struct SchedulerEntry;  // the engine's record of a node's work (engine/src/core)

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Drops every target's work and the references it holds, for good: later steps do
    // nothing. The engine calls it while it is still current, so that nodes kept alive only
    // by their actions are destroyed with every service there for their destructors.
    void shutDown();

    // One frame: actions, then per-frame updates, then timers. Not re-entrant.
    void step(Seconds dt);
    bool isStepping() const { return stepping_; }
    // Steps run so far.
    uint64_t stepCount() const { return step_; }

    // Drops everything of a node (clean-up or destruction): its actions stop for good,
    // its timers and update go. The reference held for its actions is dropped after the
    // current step (at once when none runs).
    void removeAll(Node* node);
    void setPaused(Node* node, bool paused);

    // The action gets the node as its target and starts afresh (a done action may be run
    // again); it takes its first step in the next step.
    void addAction(Node* node, const Ptr<Action>& action);
    // Stops the action(s); when no step runs, the node's reference for its actions goes at
    // once if it has none left.
    void removeAction(Node* node, Action* action);
    void removeAllActions(Node* node);
    size_t runningActionCount(const Node* node) const;

    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    // Scheduling a key that is scheduled already replaces its settings and restarts its count.
    void schedule(Node* node, TimerKey key, std::function<void(Seconds)> fn, Seconds interval,
                  unsigned repeat, Seconds delay);
    void unschedule(Node* node, TimerKey key);
    bool isScheduled(const Node* node, TimerKey key) const;
    void unscheduleAll(Node* node);

    // Releases that must wait until the current step (or hold) is over: a node removing
    // itself from one of its own call-backs stays alive until its call-back has returned.
    void releaseAfterStep(Ptr<Node> node);
    bool defersReleases() const { return stepping_ || holds_ > 0; }

    // While one lives, releases wait as they do during a step (touch dispatch uses it, so
    // a handler may remove its own node).
    class ReleaseHold {
      public:
        explicit ReleaseHold(Scheduler& s) : s_(s) { ++s_.holds_; }
        ~ReleaseHold() {
            if (--s_.holds_ == 0 && !s_.stepping_) s_.flushReleases();
        }
        ReleaseHold(const ReleaseHold&) = delete;
        ReleaseHold& operator=(const ReleaseHold&) = delete;

      private:
        Scheduler& s_;
    };

    // Nodes with any live work.
    size_t targetCount() const;

  private:
    // The entry of a node, made on first use (paused as the node is).
    SchedulerEntry& entryFor(Node* node);
    void runActions(SchedulerEntry& e, double dt);
    void runTimers(SchedulerEntry& e, double dt);
    bool active(const SchedulerEntry& e) const;
    void compact();
    // Drops finished actions of an entry and, once it has none, the reference they held.
    void sweepEntry(SchedulerEntry& e, std::vector<Ptr<Node>>& released);
    void flushReleases();
    void afterActionsStopped(SchedulerEntry& e);
    static SchedulerEntry* entryOf(const Node* node);

    std::vector<std::unique_ptr<SchedulerEntry>> entries_;
    std::vector<Ptr<Node>> deferredReleases_;
    uint64_t step_ = 0;
    int holds_ = 0;
    bool stepping_ = false;
    bool needsCompact_ = false;
    // Whether any entry may have a per-frame update / a timer: set when one is added, made
    // exact again by compact(). The passes for them are skipped when false.
    bool mayHaveUpdates_ = false, mayHaveTimers_ = false;
    bool destroying_ = false;
};

}  // namespace eng
