#pragma once
// A small notification centre: named notifications posted on the main thread to observers.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
  public:
    int addObserver(const std::string& name, std::function<void()> fn);
    void removeObserver(int id);
    void post(const std::string& name);

  private:
    struct Observer {
        int id;
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Observer> observers_;
    int nextId_ = 1;
};

}  // namespace eng
