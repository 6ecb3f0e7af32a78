#pragma once
// The HostBridge backend of a real JVM: the host's classes and methods looked up once (see
// JniRuntime.hpp), pending exceptions always cleared (a missing class or method, or a host
// method that throws). Callable from any thread; a native thread is attached for the call
// and detached when it ends.
#include <jni.h>

#include "HostBridge.hpp"

class JniHostBridge : public HostBridge {
  public:
    JniHostBridge() = default;
    std::optional<HostResult> callStatic(const std::string& classPath, const std::string& name,
                                         const std::string& signature,
                                         const std::vector<eng::HostArg>& args) override;
};
