/*
 * Delivers events to subscribed handlers in the order they subscribed, and offers helpers that
 * collect events and search their log lines.
 */
#include "engine/base/EventBus.hpp"

#include <algorithm>

namespace eng {

int EventBus::subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void EventBus::unsubscribe(int id) {
    std::lock_guard lock(mutex_);
    // An unknown id removes nothing.
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void EventBus::publish(const Event& event) {
    std::lock_guard lock(mutex_);
    // A handler may subscribe or unsubscribe while we deliver: walk a copy.
    auto handlers = handlers_;
    for (auto& [id, handler] : handlers) handler(event);
}

std::vector<std::string> EventList::logLines() const {
    std::vector<std::string> out;
    for (const auto& e : all<LogEvent>()) out.push_back(e.text);
    return out;
}

bool EventList::logged(const std::string& needle) const {
    for (const auto& line : logLines())
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

EventRecorder::EventRecorder(EventBus& bus) : bus_(bus) {
    // The handler holds this, so the destructor has to unsubscribe it, and the bus must outlive
    // the recorder.
    id_ = bus_.subscribe([this](const Event& e) { add(e); });
}

EventRecorder::~EventRecorder() {
    bus_.unsubscribe(id_);
}

}  // namespace eng
