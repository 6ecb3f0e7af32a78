#pragma once
// Static calls from the core into static methods of the host activity
// "com/quillora/story/orvale/PirouGameActivity", over the installed HostBridge. Each call is
// published on the engine's event bus as an eng::HostEvent (void calls before they are made,
// so a trace reads in causal order; value-returning calls after, with their result). A missing
// method writes its log line and does nothing else.
#include <string>

namespace hostclass {
inline constexpr const char* kActivity = "com/quillora/story/orvale/PirouGameActivity";
inline constexpr const char* kNativeTools = "com/quillora/nativetools/AndroidToolsForNative";
}  // namespace hostclass

class JNItools {
  public:
    // "()V"
    static void callJavaStaticVoidMathod(const char* name);
    // The host's quit dialog: callJavaStaticVoidMathod("sendMSG_ColoseAPPDialog").
    static void callJavaPaseKeyBack();
    // "(I)V"
    static void callJavaStaticIntegerMathod(const char* name, int value);
    // "(Ljava/lang/String;)V"
    static void callJavaStaticStringMathod(const char* name, const char* text);
    // "()Z"; false when the method is missing
    static bool callJavaStaticVoidMathodgetbool(const char* name);
    // "(Ljava/lang/String;)Z"; false when the method is missing
    static bool callJavaStaticStringMathodgetbool(const char* name, const char* text);
    // "()Ljava/lang/String;"; empty when the method is missing
    static std::string callJavaStaticStringMathodgetstring(const char* name);
};
