/*
 * Holds one process-wide record of the VM and of the classes and static method ids already looked
 * up. start() stores the VM before it asks env() for an environment and passes each class path to
 * findClass(). Later calls take their environment from env(), then go through findClass() and
 * staticMethod(), which consult the shared maps first and ask JNI on a miss. One mutex guards the
 * maps and the VM pointer, and is released around the JNI lookups.
 */
#include "JniRuntime.hpp"

#include <pthread.h>

#include <map>
#include <mutex>

#include "Utf16.hpp"

namespace jnirt {

namespace {

struct Runtime {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    std::map<std::string, jclass> classes;     // global references
    std::map<std::string, jmethodID> methods;  // "class.name signature"; null: missing
    pthread_key_t attached{};                  // set on the threads the core attached
};

Runtime& runtime() {
    static Runtime r;
    return r;
}

// Runs when a thread the core attached ends: the VM forgets it.
void detach(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

jclass lookUp(JNIEnv* env, const std::string& classPath) {
    jclass local = env->FindClass(classPath.c_str());
    if (clearException(env) || !local) {
        if (local) env->DeleteLocalRef(local);
        return nullptr;
    }
    // A local reference dies with the native call or thread that made it, so the cache can keep
    // only a global one.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jstring newString(JNIEnv* env, const std::string& text) {
    // Goes through UTF-16 because NewStringUTF expects modified UTF-8, which encodes U+0000 and
    // characters beyond U+FFFF differently.
    const std::u16string wide = glue::utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), jsize(wide.size()));
}

std::string readString(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string wide(size_t(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(wide.data()));
    return glue::utf16ToUtf8(wide);
}

// Clears an exception the host method threw and answers its toString() for the log line.
std::string takeException(JNIEnv* env) {
    // The throwable must be fetched before the clear, which forgets it, and the clear must precede
    // FindClass, which may not run with an exception pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!thrown) return "an exception";
    std::string text = "an exception";
    if (jclass object = env->FindClass("java/lang/Object")) {
        if (jmethodID toString = env->GetMethodID(object, "toString", "()Ljava/lang/String;")) {
            auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            // toString() may throw as well; the default text then stays, and the last clear below
            // removes that second exception.
            if (!env->ExceptionCheck()) text = readString(env, s);
            if (s) env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(object);
    }
    env->ExceptionClear();
    env->DeleteLocalRef(thrown);
    return text;
}

void start(JavaVM* vm, std::initializer_list<const char*> classPaths) {
    Runtime& r = runtime();
    {
        std::lock_guard lock(r.mutex);
        // Only the first start makes the key; a second key would lose track of threads marked
        // under the old one.
        if (!r.vm) pthread_key_create(&r.attached, detach);
        r.vm = vm;
    }
    // env() locks the same non-recursive mutex, so the block above has to end first.
    JNIEnv* e = env();
    if (!e) return;
    for (const char* path : classPaths) findClass(e, path);
}

JNIEnv* env() {
    Runtime& r = runtime();
    JavaVM* vm = nullptr;
    {
        std::lock_guard lock(r.mutex);
        vm = r.vm;
    }
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_4);
    if (rc == JNI_OK) return e;
    if (rc != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return nullptr;
    // A key's destructor runs only for non-null values, so the VM pointer is both the mark and
    // detach()'s argument. Threads that were already attached returned earlier and stay unmarked.
    pthread_setspecific(r.attached, vm);
    return e;
}

jclass findClass(JNIEnv* env, const std::string& classPath) {
    Runtime& r = runtime();
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.classes.find(classPath); it != r.classes.end()) return it->second;
    }
    jclass found = lookUp(env, classPath);
    // A failure is not stored, unlike a missing method, so the next call tries again.
    if (!found) return nullptr;
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.classes.emplace(classPath, found);
    if (!inserted) env->DeleteGlobalRef(found);  // another thread was quicker
    return it->second;
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const std::string& classPath, const std::string& name,
                       const std::string& signature) {
    Runtime& r = runtime();
    // Class "a/B", method "f" and signature "(I)V" give "a/B.f (I)V", so overloads get separate
    // entries.
    const std::string key = classPath + "." + name + " " + signature;
    {
        std::lock_guard lock(r.mutex);
        if (auto it = r.methods.find(key); it != r.methods.end()) return it->second;
    }
    jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (clearException(env)) method = nullptr;
    std::lock_guard lock(r.mutex);
    r.methods.emplace(key, method);
    return method;
}

}  // namespace jnirt
