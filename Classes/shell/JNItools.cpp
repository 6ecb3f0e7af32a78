/*
 * Wraps the host bridge in helpers that fix the JNI signature for one shape of argument and
 * answer, and mirrors their calls as events on the engine's bus. Helpers without an answer publish
 * before they call the host; those that return something publish afterwards. A missing method is
 * logged, and the caller gets false or empty text.
 */
#include "JNItools.hpp"

#include <optional>

#include "HostBridge.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace {

constexpr const char* kMissing = "jni:此方法不存在";

void publish(eng::HostEvent event) {
    // Without a current engine the event is dropped, but the host call still goes ahead.
    if (auto* engine = eng::Engine::currentOrNull()) engine->events().publish(event);
}

std::optional<HostResult> call(const char* name, const char* signature, std::vector<eng::HostArg> args) {
    return hostBridge().callStatic(hostclass::kActivity, name ? name : "", signature, args);
}

bool asBool(const std::optional<HostResult>& r) {
    // A missing method and an answer of another kind both collapse to false, so callers test the
    // optional themselves to log the missing case.
    if (!r) return false;
    const bool* b = std::get_if<bool>(&*r);
    return b && *b;
}

}  // namespace

void JNItools::callJavaStaticVoidMathod(const char* name) {
    // Published first, so the event precedes whatever the host method sets off, and goes out even
    // when the method is missing.
    publish({name ? name : "", {}, std::nullopt});
    if (!call(name, "()V", {})) eng::log("%s", kMissing);
}

void JNItools::callJavaPaseKeyBack() {
    callJavaStaticVoidMathod("sendMSG_ColoseAPPDialog");
}

void JNItools::callJavaStaticIntegerMathod(const char* name, int value) {
    publish({name ? name : "", {value}, std::nullopt});
    if (!call(name, "(I)V", {value})) eng::log("jni:没有执行");
    eng::log("jni:callJavaStaticIntegerMathod %s(%d) done", name ? name : "", value);
}

void JNItools::callJavaStaticStringMathod(const char* name, const char* text) {
    std::string arg = text ? text : "";
    publish({name ? name : "", {arg}, std::nullopt});
    if (!call(name, "(Ljava/lang/String;)V", {arg})) eng::log("%s", kMissing);
}

bool JNItools::callJavaStaticVoidMathodgetbool(const char* name) {
    auto r = call(name, "()Z", {});
    if (!r) eng::log("%s", kMissing);
    bool answer = asBool(r);
    // Has to follow the call, because the event carries the answer; a missing method is published
    // as false.
    publish({name ? name : "", {}, answer});
    return answer;
}

bool JNItools::callJavaStaticStringMathodgetbool(const char* name, const char* text) {
    std::string arg = text ? text : "";
    auto r = call(name, "(Ljava/lang/String;)Z", {arg});
    if (!r) eng::log("%s", kMissing);
    bool answer = asBool(r);
    publish({name ? name : "", {arg}, answer});
    return answer;
}

std::string JNItools::callJavaStaticStringMathodgetstring(const char* name) {
    auto r = call(name, "()Ljava/lang/String;", {});
    std::string answer;
    if (!r) {
        eng::log("%s", kMissing);
    } else {
        eng::log("jni:此方法存在");
        if (const auto* s = std::get_if<std::string>(&*r)) answer = *s;
    }
    // The event's answer stays empty here: the text goes to the caller alone.
    publish({name ? name : "", {}, std::nullopt});
    return answer;
}
