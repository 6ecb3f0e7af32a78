#pragma once
// What the outside world sees, as events: analytics, host calls, music and effect
// operations, scene changes, log lines, HTTP requests and the director's pauses. Tests subscribe to it,
// the headless driver writes it as JSON Lines, the desktop player prints it.
// Events are published on the main thread, except LogEvents written from other threads.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Log.hpp"

namespace eng {

struct AnalyticsEvent {
    std::string text;
    int type = 0;  // 0 event, 1 page view begins, 2 page view ends
};

using HostArg = std::variant<std::string, int>;
struct HostEvent {
    std::string method;
    std::vector<HostArg> args;
    std::optional<bool> result;  // for the boolean queries
};

struct MusicEvent {
    std::string op;  // play, stop, pause, resume, volume, preload
    std::string file;
    std::optional<bool> loop;
    std::optional<float> volume;
};

struct EffectEvent {
    std::string op;  // play, stop, stopAll, preload
    std::string file;
    std::optional<bool> loop;
    std::optional<int> id;
};

struct SceneEvent {
    std::string op;          // run, replace
    std::string layer;       // class name of the new scene's screen layer
    std::string transition;  // none, pageTurn, slideInB
    double duration = 0;
    bool backwards = false;
};

struct LogEvent {
    std::string text;
    LogLevel level = LogLevel::Debug;
};

struct HttpEvent {
    std::string method, url, tag;
};

// The director was paused or resumed (the app in the background, a game frozen); published on
// the change only, not for a pause while paused or a resume while running.
struct DirectorEvent {
    std::string op;  // pause, resume
};

using Event = std::variant<AnalyticsEvent, HostEvent, MusicEvent, EffectEvent, SceneEvent, LogEvent,
                           HttpEvent, DirectorEvent>;

class EventBus {
  public:
    using Handler = std::function<void(const Event&)>;
    // Returns an id for unsubscribe().
    int subscribe(Handler handler);
    void unsubscribe(int id);
    void publish(const Event& event);

  private:
    std::recursive_mutex mutex_;
    int nextId_ = 1;
    std::vector<std::pair<int, Handler>> handlers_;
};

// A thread-safe list of events (log lines may arrive from other threads), in the order they came.
class EventList {
  public:
    void add(const Event& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    // A snapshot of what was kept so far.
    std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    // All kept events of one kind, in order.
    template <class E>
    std::vector<E> all() const {
        std::lock_guard lock(mutex_);
        std::vector<E> out;
        for (const auto& e : events_)
            if (auto* p = std::get_if<E>(&e)) out.push_back(*p);
        return out;
    }
    // The texts of the kept log lines, and whether one of them contains `needle`.
    std::vector<std::string> logLines() const;
    bool logged(const std::string& needle) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// Collects every event of a bus while it lives; the tests' and driver's recorder.
class EventRecorder : public EventList {
  public:
    explicit EventRecorder(EventBus& bus);
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

  private:
    EventBus& bus_;
    int id_;
};

}  // namespace eng
