#include "JniHostBridge.hpp"

#include <algorithm>

#include "JniRuntime.hpp"
#include "engine/base/Log.hpp"

namespace {

// A failed lookup leaves a NoSuchMethodError (or NoClassDefFoundError) behind: that is the
// "missing" case, which the caller reports in its own words, so it is cleared without a word.
using jnirt::clearException;

// The parameter kinds of a signature: 'I' and 'S' (java.lang.String); false for other types.
bool parameterKinds(const std::string& signature, std::string& kinds, std::string& ret) {
    if (signature.empty() || signature[0] != '(') return false;
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        if (signature[i] == 'I') {
            kinds.push_back('I');
            ++i;
        } else if (signature.compare(i, 18, "Ljava/lang/String;") == 0) {
            kinds.push_back('S');
            i += 18;
        } else {
            return false;
        }
    }
    if (i >= signature.size()) return false;
    ret = signature.substr(i + 1);
    return ret == "V" || ret == "Z" || ret == "Ljava/lang/String;";
}

}  // namespace

std::optional<HostResult> JniHostBridge::callStatic(const std::string& classPath, const std::string& name,
                                                    const std::string& signature,
                                                    const std::vector<eng::HostArg>& args) {
    std::string kinds, ret;
    if (!parameterKinds(signature, kinds, ret) || kinds.size() != args.size()) {
        eng::log("jni: cannot call %s with signature %s", name.c_str(), signature.c_str());
        return std::nullopt;
    }
    JNIEnv* e = jnirt::env();
    if (!e) {
        eng::log("jni: no JNI environment on this thread");
        return std::nullopt;
    }
    // JNI calls with an exception pending are undefined; one left by the host is dropped.
    clearException(e);
    jclass cls = jnirt::findClass(e, classPath);
    if (!cls) return std::nullopt;
    jmethodID method = jnirt::staticMethod(e, cls, classPath, name, signature);
    if (!method) return std::nullopt;

    std::vector<jvalue> values(args.size());
    std::vector<jobject> locals;
    for (size_t i = 0; i < args.size(); ++i) {
        if (kinds[i] == 'I') {
            const int* v = std::get_if<int>(&args[i]);
            values[i].i = v ? jint(*v) : 0;
        } else {
            const std::string* s = std::get_if<std::string>(&args[i]);
            jstring js = jnirt::newString(e, s ? *s : std::string{});
            values[i].l = js;
            if (js) locals.push_back(js);
        }
    }

    HostResult result;
    if (ret == "Z") result = false;
    if (ret == "Ljava/lang/String;") result = std::string{};
    // A text the JVM could not make (out of memory) leaves an exception pending, and no JNI
    // call may follow it: the method counts as found but failed.
    if (locals.size() != size_t(std::count(kinds.begin(), kinds.end(), 'S')) || e->ExceptionCheck()) {
        clearException(e);
        eng::log("jni: %s not called, its text arguments could not be made", name.c_str());
        for (jobject local : locals) e->DeleteLocalRef(local);
        return result;
    }
    if (ret == "V") {
        e->CallStaticVoidMethodA(cls, method, values.data());
    } else if (ret == "Z") {
        jboolean b = e->CallStaticBooleanMethodA(cls, method, values.data());
        result = bool(b == JNI_TRUE);
    } else {
        auto s = static_cast<jstring>(e->CallStaticObjectMethodA(cls, method, values.data()));
        std::string text = e->ExceptionCheck() ? std::string{} : jnirt::readString(e, s);
        if (s) e->DeleteLocalRef(s);
        result = std::move(text);
    }
    if (e->ExceptionCheck()) {
        const std::string what = jnirt::takeException(e);
        eng::log("jni: %s threw %s; cleared", name.c_str(), what.c_str());
        if (ret == "Z") result = false;
        if (ret != "Z" && ret != "V") result = std::string{};
    }
    for (jobject local : locals) e->DeleteLocalRef(local);
    return result;
}
