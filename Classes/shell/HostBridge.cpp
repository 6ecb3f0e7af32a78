/*
 * Routes calls by class path, name and signature to the installed bridge, and implements the
 * in-process bridge as a map of handlers. hostBridge() fills an empty slot on demand, so its
 * callers need no null check. callStatic() keeps two outcomes apart: nullopt for a method not
 * found, and the signature's default for one that was found but threw or answered the wrong kind.
 */
#include "HostBridge.hpp"

#include <exception>

#include "engine/base/Log.hpp"

namespace {
std::shared_ptr<HostBridge>& installed() {
    static std::shared_ptr<HostBridge> bridge;
    return bridge;
}

// The default answer of a method that failed, by the return type of its signature.
HostResult defaultFor(const std::string& signature) {
    // The return type is what follows the last ')': "(I)Z" gives "Z" and so false, "()V" gives
    // monostate. A signature without ')' is treated as void.
    auto close = signature.rfind(')');
    std::string ret = close == std::string::npos ? "V" : signature.substr(close + 1);
    if (ret == "Z") return false;
    if (ret == "Ljava/lang/String;") return std::string{};
    return std::monostate{};
}
}  // namespace

HostBridge& hostBridge() {
    auto& bridge = installed();
    // Also reached after setHostBridge(nullptr): the next use makes a new bridge with no handlers
    // registered.
    if (!bridge) bridge = std::make_shared<InProcessHostBridge>();
    return *bridge;
}

void setHostBridge(std::shared_ptr<HostBridge> bridge) {
    installed() = std::move(bridge);
}

void InProcessHostBridge::registerMethod(const std::string& classPath, const std::string& name,
                                         const std::string& signature, Handler handler) {
    methods_[{classPath, name, signature}] = std::move(handler);
}

void InProcessHostBridge::unregisterMethod(const std::string& classPath, const std::string& name,
                                           const std::string& signature) {
    methods_.erase({classPath, name, signature});
}

bool InProcessHostBridge::hasMethod(const std::string& classPath, const std::string& name,
                                    const std::string& signature) const {
    return methods_.count({classPath, name, signature}) != 0;
}

std::optional<HostResult> InProcessHostBridge::callStatic(const std::string& classPath,
                                                          const std::string& name,
                                                          const std::string& signature,
                                                          const std::vector<eng::HostArg>& args) {
    auto it = methods_.find({classPath, name, signature});
    // An empty std::function counts as missing too; calling it would throw std::bad_function_call.
    if (it == methods_.end() || !it->second) return std::nullopt;
    // Copied: the handler may re-register methods (and so replace itself) while it runs.
    Handler handler = it->second;
    try {
        HostResult result = handler(args);
        // A handler answering the wrong kind counts as a failed call of the declared type.
        HostResult expected = defaultFor(signature);
        // Compares which alternative the variants hold, not their values: a text answered for a
        // "()Z" method becomes false.
        if (result.index() != expected.index()) return expected;
        return result;
    } catch (const std::exception& e) {
        eng::log("host method %s threw: %s", name.c_str(), e.what());
    } catch (...) {
        eng::log("host method %s threw", name.c_str());
    }
    return defaultFor(signature);
}
