/*
 * Plays the activity by registering lambdas on the in-process bridge and logging what they are
 * called with. The constructor passes each method to add(), which wraps its answer in a closure
 * that logs the call, works out the result and then runs the test's onCall hook. The query helpers
 * read that one log, and analytics() and count() build on callsOf(). remove() works from a table
 * of its own, so a method added to the constructor needs a row there too.
 */
#include "support/RecordingHost.hpp"

#include <algorithm>

#include "JNItools.hpp"

namespace pbtest {

std::string HostCall::text(size_t i) const {
    if (i >= args.size()) return {};
    // get_if gives null when the argument holds another type, so a wrong kind reads as empty
    // instead of throwing.
    const auto* s = std::get_if<std::string>(&args[i]);
    return s ? *s : std::string{};
}

int HostCall::integer(size_t i) const {
    if (i >= args.size()) return 0;
    const auto* v = std::get_if<int>(&args[i]);
    return v ? *v : 0;
}

namespace {
constexpr const char* kAnalytics = "sendMSG_UmengAnalytics";
// Every method of the host contract with its signature, for remove().
const std::pair<const char*, const char*> kMethods[] = {
    {"sendMSG_PlayVedio", "()V"},
    {"sendMSG_ColoseAPPDialog", "()V"},
    {"sendMSG_toNetRuzador", "()V"},
    {kAnalytics, "(Ljava/lang/String;I)V"},
    {"sendMSG_downApp", "(Ljava/lang/String;)V"},
    {"isNetWork", "()Z"},
    {"isAppInstalled", "(Ljava/lang/String;)Z"},
};
}  // namespace

RecordingHost::RecordingHost() {
    auto none = [](const HostCall&) -> HostResult { return std::monostate{}; };
    add("sendMSG_PlayVedio", "()V", none);
    add("sendMSG_ColoseAPPDialog", "()V", none);
    add("sendMSG_toNetRuzador", "()V", none);
    add(kAnalytics, "(Ljava/lang/String;I)V", none);
    add("sendMSG_downApp", "(Ljava/lang/String;)V", none);
    // The field is read at call time through this, so a test can flip networkUp after the host is
    // installed.
    add("isNetWork", "()Z", [this](const HostCall&) -> HostResult { return networkUp; });
    add("isAppInstalled", "(Ljava/lang/String;)Z",
        [this](const HostCall& call) -> HostResult { return installedPackages.count(call.text()) != 0; });
}

std::shared_ptr<RecordingHost> RecordingHost::install() {
    auto host = std::make_shared<RecordingHost>();
    setHostBridge(host);
    return host;
}

void RecordingHost::add(const char* name, const char* signature,
                        std::function<HostResult(const HostCall&)> answer) {
    registerMethod(hostclass::kActivity, name, signature,
                   [this, name = std::string(name), answer](const std::vector<eng::HostArg>& args) {
                       HostCall call{name, args};
                       // The log gets its own copy before the hook runs, so onCall finds this call
                       // in calls() and may even clear() them.
                       calls_.push_back(call);
                       // Worked out before onCall, so a field the hook changes counts from the
                       // next call on.
                       HostResult result = answer(call);
                       if (onCall) onCall(call);
                       return result;
                   });
}

void RecordingHost::remove(const std::string& method) {
    for (const auto& [name, signature] : kMethods)
        if (method == name) unregisterMethod(hostclass::kActivity, name, signature);
}

std::vector<std::string> RecordingHost::methods(bool withAnalytics) const {
    std::vector<std::string> out;
    for (const auto& call : calls_)
        if (withAnalytics || call.method != kAnalytics) out.push_back(call.method);
    return out;
}

std::vector<HostCall> RecordingHost::callsOf(const std::string& method) const {
    std::vector<HostCall> out;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
                 [&](const HostCall& c) { return c.method == method; });
    return out;
}

int RecordingHost::count(const std::string& method) const {
    return int(callsOf(method).size());
}

std::vector<RecordingHost::Analytics> RecordingHost::analytics() const {
    std::vector<Analytics> out;
    for (const auto& call : callsOf(kAnalytics)) out.push_back({call.text(0), call.integer(1)});
    return out;
}

}  // namespace pbtest
