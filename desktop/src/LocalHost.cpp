/*
 * Answers the core's calls to its host activity inside the process. The constructor registers a
 * lambda for each method name and signature on a bridge, then installs that bridge. From there a
 * call reads its arguments through textArg and intArg and either runs a hook, if the caller set
 * one, or answers from network_ and installed_. The lambdas read that state when called, so a
 * change made through the setters shows in the next query.
 */
#include "LocalHost.hpp"

#include <variant>

#include "HostBridge.hpp"
#include "JNItools.hpp"

namespace desk {

namespace {
// A missing argument, or one of another type, gives an empty string, so the handlers need no
// checks of their own.
std::string textArg(const std::vector<eng::HostArg>& args, size_t i) {
    if (i >= args.size()) return {};
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}
int intArg(const std::vector<eng::HostArg>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (auto* v = std::get_if<int>(&args[i])) return *v;
    return 0;
}
}  // namespace

LocalHost::LocalHost(Hooks hooks)
    : hooks_(std::move(hooks)), bridge_(std::make_shared<InProcessHostBridge>()) {
    const std::string activity = hostclass::kActivity;
    auto print = [this](const std::string& line) {
        if (hooks_.print) hooks_.print(line);
    };
    bridge_->registerMethod(activity, "sendMSG_PlayVedio", "()V", [this](const auto&) {
        if (hooks_.playMovie) hooks_.playMovie();
        return HostResult{};
    });
    bridge_->registerMethod(activity, "sendMSG_ColoseAPPDialog", "()V", [this](const auto&) {
        if (hooks_.quitDialog) hooks_.quitDialog();
        return HostResult{};
    });
    bridge_->registerMethod(activity, "sendMSG_toNetRuzador", "()V", [print](const auto&) {
        print("host: the more button opens the recommendations page");
        return HostResult{};
    });
    bridge_->registerMethod(
        activity, "sendMSG_UmengAnalytics", "(Ljava/lang/String;I)V", [this](const auto& args) {
            if (!hooks_.printAnalytics) return HostResult{};
            static const char* const kinds[] = {"event", "page begins", "page ends"};
            const int type = intArg(args, 1);
            // Types outside 0 to 2 must not index the table. A missing type reads as 0 and so
            // prints as "event".
            const char* kind = type >= 0 && type <= 2 ? kinds[type] : "unknown type";
            hooks_.printAnalytics("analytics: " + std::string(kind) + " \"" + textArg(args, 0) + "\"");
            return HostResult{};
        });
    bridge_->registerMethod(activity, "sendMSG_downApp", "(Ljava/lang/String;)V", [print](const auto& args) {
        print("host: download requested: " + textArg(args, 0));
        return HostResult{};
    });
    bridge_->registerMethod(activity, "isNetWork", "()Z",
                            [this](const auto&) { return HostResult{network_}; });
    bridge_->registerMethod(activity, "isAppInstalled", "(Ljava/lang/String;)Z",
                            [this](const auto& args) { return HostResult{isInstalled(textArg(args, 0))}; });
    setHostBridge(bridge_);
}

LocalHost::~LocalHost() {
    // The registered lambdas hold this object's address, so the bridge is uninstalled before the
    // members go.
    setHostBridge(nullptr);
}

void LocalHost::setInstalled(const std::string& package, bool installed) {
    if (installed)
        installed_.insert(package);
    else
        installed_.erase(package);
}

}  // namespace desk
