#pragma once
// Runs every node's actions, per-frame updates and timers, in that order, once per frame.
// A target's actions run in the order they were started; targets in the order they first
// registered. Work added during a pass starts in the next pass; removals during a pass
// take effect at once (a removed action or timer never runs again) and are compacted after it.
#include <memory>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

struct Timer {
    TimerKey key;
    std::function<void(float)> fn;
    double interval = 0;
    unsigned repeat = Node::kRepeatForever;  // remaining extra runs; kRepeatForever = endless
    double delay = 0;
    double elapsed = 0;
    bool usedDelay = false;
    bool alive = true;
};

struct SchedulerEntry {
    Node* target = nullptr;
    Ptr<Node> keepAlive;  // held while the entry has actions
    std::vector<Ptr<Action>> actions;
    std::vector<Timer> timers;
    bool update = false;
    bool paused = true;  // until the node enters the stage
    bool alive = true;
    bool empty() const { return actions.empty() && timers.empty() && !update; }
};

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // One frame: actions, then per-frame updates, then timers.
    void step(Seconds dt);
    bool isStepping() const { return stepping_; }

    // The entry of a node, made on first use.
    SchedulerEntry& entryFor(Node* node);
    // Drops everything of a node (clean-up or destruction).
    void removeAll(Node* node);
    void setPaused(Node* node, bool paused);

    void addAction(Node* node, const Ptr<Action>& action);
    void removeAction(Node* node, Action* action);

    // Releases that must wait until the current step is over (a node removing itself).
    void releaseAfterStep(Ptr<Node> node);

    size_t targetCount() const { return entries_.size(); }

private:
    void compact();
    void sweepEntry(SchedulerEntry& e);

    std::vector<std::unique_ptr<SchedulerEntry>> entries_;
    std::vector<Ptr<Node>> deferredReleases_;
    bool stepping_ = false;
    bool needsCompact_ = false;
};

}  // namespace eng
