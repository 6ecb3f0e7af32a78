#pragma once
// The bridge from the core to the host's static methods, named at every call by class path,
// method name and JNI signature (the JNI backend looks each up once and keeps it, a missing
// one too, so every call behaves as a fresh lookup would). Two backends implement it: the
// JNI one (jni/, when a JVM loaded the library) and the in-process one below (desktop player,
// driver, tests). A method that is missing behaves the same in both: call() answers nullopt.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/base/EventBus.hpp"

// What a host method gave back: nothing (a void method), a Java boolean or a Java string.
using HostResult = std::variant<std::monostate, bool, std::string>;

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // Looks the static method up and calls it with `args` (ints for "I", texts for
    // "Ljava/lang/String;"). nullopt when the class or the method cannot be found. A host
    // method that fails (a Java exception, a throwing handler) still counts as found and
    // answers its type's default (false, empty text); the failure is cleared and logged.
    virtual std::optional<HostResult> callStatic(const std::string& classPath, const std::string& name,
                                                 const std::string& signature,
                                                 const std::vector<eng::HostArg>& args) = 0;
};

// The bridge the core uses. Until one is installed, an empty in-process bridge (every method
// missing). Installing null restores that.
HostBridge& hostBridge();
void setHostBridge(std::shared_ptr<HostBridge> bridge);

// Host methods as plain functions, registered by class path, name and JNI signature.
class InProcessHostBridge : public HostBridge {
  public:
    using Handler = std::function<HostResult(const std::vector<eng::HostArg>& args)>;
    // Registering the same (class, name, signature) again replaces the handler.
    void registerMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                        Handler handler);
    void unregisterMethod(const std::string& classPath, const std::string& name,
                          const std::string& signature);
    bool hasMethod(const std::string& classPath, const std::string& name, const std::string& signature) const;

    std::optional<HostResult> callStatic(const std::string& classPath, const std::string& name,
                                         const std::string& signature,
                                         const std::vector<eng::HostArg>& args) override;

  private:
    std::map<std::tuple<std::string, std::string, std::string>, Handler> methods_;
};
