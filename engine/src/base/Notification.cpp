/*
 * Calls observers registered under a posted name, in the order they were added.
 */
#include "engine/base/Notification.hpp"

#include <algorithm>

namespace eng {

int NotificationCenter::addObserver(const std::string& name, std::function<void()> fn) {
    observers_.push_back({nextId_, name, std::move(fn)});
    return nextId_++;
}

void NotificationCenter::removeObserver(int id) {
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void NotificationCenter::post(const std::string& name) {
    // An observer removed during the round is still called; one added waits for the next post.
    auto observers = observers_;  // observers may come and go while we notify
    for (auto& o : observers)
        if (o.name == name) o.fn();
}

}  // namespace eng
