/*
 * Turns each audio operation into one static Java call: the public methods choose a method name
 * and JNI signature, and call() finds the method, converts the arguments and invokes it. The music
 * methods also set music_ before calling, whatever the outcome, so isMusicPlaying() reports what
 * was last asked for without a call into Java.
 */
#include "JniAudio.hpp"

#include <vector>

#include "JniRuntime.hpp"
#include "engine/base/Log.hpp"

void JniAudioBackend::call(const char* method, const char* signature, std::initializer_list<Arg> args) {
    JNIEnv* env = jnirt::env();
    if (!env) {
        eng::log("jni: no JNI environment on this thread, %s not called", method);
        return;
    }
    jnirt::clearException(env);  // no JNI call may run with one pending
    jclass cls = jnirt::findClass(env, kJavaClass);
    jmethodID id = cls ? jnirt::staticMethod(env, cls, kJavaClass, method, signature) : nullptr;
    // A class that was not found ends here too, since id is then null.
    if (!id) {
        if (missing_.insert(method).second) eng::log("jni: audio method %s %s is missing", method, signature);
        return;
    }
    std::vector<jvalue> values;
    std::vector<jstring> texts;
    for (const Arg& arg : args) {
        // The variant holds one alternative, so one branch fills v. The order must match the
        // signature: playEffect(3, "p1.mp3", true) gives i = 3, l = the string, z = JNI_TRUE for
        // (ILjava/lang/String;Z)V.
        jvalue v{};
        if (const int* i = std::get_if<int>(&arg)) v.i = jint(*i);
        if (const bool* b = std::get_if<bool>(&arg)) v.z = *b ? JNI_TRUE : JNI_FALSE;
        if (const float* f = std::get_if<float>(&arg)) v.f = jfloat(*f);
        if (const std::string* s = std::get_if<std::string>(&arg)) {
            v.l = jnirt::newString(env, *s);
            if (!v.l) {
                jnirt::clearException(env);
                eng::log("jni: %s not called, its text argument could not be made", method);
                for (jstring t : texts) env->DeleteLocalRef(t);
                return;
            }
            texts.push_back(static_cast<jstring>(v.l));
        }
        values.push_back(v);
    }
    env->CallStaticVoidMethodA(cls, id, values.data());
    if (env->ExceptionCheck()) {
        const std::string what = jnirt::takeException(env);
        eng::log("jni: %s threw %s; cleared", method, what.c_str());
    }
    // Local references otherwise last until the thread returns to Java, so one frame with many
    // sounds would pile them up.
    for (jstring t : texts) env->DeleteLocalRef(t);
}

void JniAudioBackend::preloadMusic(const std::string& name) {
    call("audioPreloadMusic", "(Ljava/lang/String;)V", {name});
}

void JniAudioBackend::playMusic(const std::string& name, bool loop) {
    music_ = Music::Playing;
    call("audioPlayMusic", "(Ljava/lang/String;Z)V", {name, loop});
}

void JniAudioBackend::stopMusic() {
    music_ = Music::Stopped;
    call("audioStopMusic", "()V", {});
}

void JniAudioBackend::pauseMusic() {
    // Only playing music becomes paused: after stop, pause, resume the state is still Stopped,
    // though Java gets all three calls.
    if (music_ == Music::Playing) music_ = Music::Paused;
    call("audioPauseMusic", "()V", {});
}

void JniAudioBackend::resumeMusic() {
    if (music_ == Music::Paused) music_ = Music::Playing;
    call("audioResumeMusic", "()V", {});
}

void JniAudioBackend::setMusicVolume(float volume) {
    call("audioSetMusicVolume", "(F)V", {volume});
}

void JniAudioBackend::preloadEffect(const std::string& name) {
    call("audioPreloadEffect", "(Ljava/lang/String;)V", {name});
}

void JniAudioBackend::playEffect(int id, const std::string& name, bool loop) {
    call("audioPlayEffect", "(ILjava/lang/String;Z)V", {id, name, loop});
}

void JniAudioBackend::stopEffect(int id) {
    call("audioStopEffect", "(I)V", {id});
}

void JniAudioBackend::stopAllEffects() {
    call("audioStopAllEffects", "()V", {});
}
