#pragma once
// A host activity made of plain functions: every method the core may call on
// "com/quillora/story/orvale/PirouGameActivity" is registered on an in-process bridge and
// records its calls, in order. The two boolean queries answer from settable fields. Tests
// remove methods to play a host that lacks them.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostBridge.hpp"

namespace pbtest {

struct HostCall {
    std::string method;
    std::vector<eng::HostArg> args;  // as handed to the host (texts, ints)

    // The i-th argument as text / int ("" / 0 when it is not of that kind).
    std::string text(size_t i = 0) const;
    int integer(size_t i = 0) const;
};

class RecordingHost : public InProcessHostBridge {
  public:
    // Registers sendMSG_PlayVedio, sendMSG_ColoseAPPDialog, sendMSG_toNetRuzador,
    // sendMSG_UmengAnalytics, sendMSG_downApp, isNetWork and isAppInstalled with their JNI
    // signatures.
    RecordingHost();

    // Makes a new host and installs it as the core's bridge; the core keeps it until
    // setHostBridge(nullptr) (AppTest does that when a test ends).
    static std::shared_ptr<RecordingHost> install();

    // Every call so far, in order (the analytics messages included).
    const std::vector<HostCall>& calls() const { return calls_; }
    // The method names of calls(), in order; `withAnalytics` false leaves the analytics out.
    std::vector<std::string> methods(bool withAnalytics = false) const;
    // Calls of one method.
    std::vector<HostCall> callsOf(const std::string& method) const;
    int count(const std::string& method) const;
    // Analytics as the host got them: (text, type) in order.
    struct Analytics {
        std::string text;
        int type;
        bool operator==(const Analytics&) const = default;
    };
    std::vector<Analytics> analytics() const;
    void clear() { calls_.clear(); }

    // Unregisters every signature of `method`: the host lacks it from now on.
    void remove(const std::string& method);

    // Answers of the queries: isNetWork, and isAppInstalled(package).
    bool networkUp = true;
    std::set<std::string> installedPackages;

    // Runs after a call was recorded (e.g. to answer the movie request at once).
    std::function<void(const HostCall&)> onCall;

  private:
    void add(const char* name, const char* signature, std::function<HostResult(const HostCall&)> answer);
    std::vector<HostCall> calls_;
};

}  // namespace pbtest
