#pragma once
// The scheduler's records: one entry per node with work, its action runs and its timers.
// Engine-private; a node keeps a pointer to its entry (Node::schedulerEntry).
#include <cstdint>
#include <functional>
#include <vector>

#include "base/EngineAccess.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Time.hpp"
#include "engine/core/Scheduler.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

struct Timer {
    TimerKey key;
    std::function<void(Seconds)> fn;
    double interval = 0;
    unsigned repeat = Node::kRepeatForever;  // remaining extra runs; kRepeatForever = endless
    double delay = 0;
    double elapsed = 0;   // accumulated towards the next run, lateness included
    double sinceRun = 0;  // handed to fn: seconds since the previous run (or the scheduling)
    bool usedDelay = false;
    bool alive = true;
    uint64_t addedStep = 0;   // counts from the step after this one
    unsigned generation = 0;  // bumped when rescheduled, so a running pass sees the change
};

struct ActionSlot {
    Ptr<Action> action;
    unsigned runId = 0;      // stale when the action has been run again since
    uint64_t addedStep = 0;  // first step in the step after this one
    bool live() const { return action && action->runId(engineKey()) == runId && !action->isDone(); }
};

struct SchedulerEntry {
    Scheduler* owner = nullptr;
    Node* target = nullptr;
    Ptr<Node> keepAlive;  // held while the entry has actions
    std::vector<ActionSlot> actions;
    std::vector<Timer> timers;
    bool update = false;
    uint64_t updateAddedStep = 0;
    bool paused = true;  // until the node enters the stage
    uint64_t pausedInStep = 0;
    uint64_t resumedInStep = 0;  // resumed during this step: starts in the next one
    bool alive = true;
    bool empty() const { return actions.empty() && timers.empty() && !update; }
};

}  // namespace eng
