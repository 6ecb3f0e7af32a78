#pragma once
// The host activity played locally: the methods the core calls on
// "com/quillora/story/orvale/PirouGameActivity", registered on an in-process bridge. What the
// movie, the quit dialog and the printed messages do is the caller's (window or headless);
// the two boolean queries answer from settings that the options and the script change.
#include <functional>
#include <memory>
#include <set>
#include <string>

class InProcessHostBridge;

namespace desk {

class LocalHost {
  public:
    struct Hooks {
        std::function<void()> playMovie;   // sendMSG_PlayVedio
        std::function<void()> quitDialog;  // sendMSG_ColoseAPPDialog
        // The more button and the download request, as one human-readable line.
        std::function<void(const std::string&)> print;
        // Analytics, likewise: the app's debug output, for a verbose console.
        std::function<void(const std::string&)> printAnalytics;
    };
    // Installs a fresh in-process bridge holding the activity's methods.
    explicit LocalHost(Hooks hooks);
    // Restores the empty bridge (every host method missing).
    ~LocalHost();
    LocalHost(const LocalHost&) = delete;
    LocalHost& operator=(const LocalHost&) = delete;

    void setNetwork(bool up) { network_ = up; }
    bool network() const { return network_; }
    void setInstalled(const std::string& package, bool installed);
    bool isInstalled(const std::string& package) const { return installed_.count(package) != 0; }

  private:
    Hooks hooks_;
    bool network_ = true;
    std::set<std::string> installed_;
    std::shared_ptr<InProcessHostBridge> bridge_;
};

}  // namespace desk
