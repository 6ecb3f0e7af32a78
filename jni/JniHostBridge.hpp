#pragma once
// The HostBridge backend of a real JVM: FindClass and GetStaticMethodID at every call, pending
// exceptions always cleared (a missing class or method, or a host method that throws).
#include <jni.h>

#include "HostBridge.hpp"

class JniHostBridge : public HostBridge {
  public:
    explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}
    std::optional<HostResult> callStatic(const std::string& classPath, const std::string& name,
                                         const std::string& signature,
                                         const std::vector<eng::HostArg>& args) override;

  private:
    JNIEnv* env();
    JavaVM* vm_;
};
