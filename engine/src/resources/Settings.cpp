// Placeholder until the stored-settings work lands: keeps values in memory only.
#include "engine/resources/Settings.hpp"

namespace eng {

Settings::Settings(std::string path) : path_(std::move(path)) {}
void Settings::loadOnce() { loaded_ = true; }
bool Settings::getBool(const std::string& key, bool def) {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}
void Settings::setBool(const std::string& key, bool value) { values_[key] = value; }
bool Settings::flush() { return true; }

}  // namespace eng
