// The JVM device host's GL side, a test-only library beside libgame.so: an OpenGL ES context
// on Mesa's surfaceless EGL with a framebuffer of the surface's size (what a GLSurfaceView's
// EGL helper makes on a device), and a count of the GL objects alive in the current context.
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/EglOffscreen.hpp"

namespace {

eng::EglOffscreen* context(jlong handle) {
    return reinterpret_cast<eng::EglOffscreen*>(handle);
}

}  // namespace

extern "C" {

// A new context, current on the calling thread, or 0 (the reason on standard error).
JNIEXPORT jlong JNICALL Java_com_quillora_hosttest_GlHelper_createContext(JNIEnv*, jclass, jint width,
                                                                          jint height) {
    std::string why;
    std::unique_ptr<eng::EglOffscreen> made = eng::EglOffscreen::create(width, height, why);
    if (!made) std::fprintf(stderr, "GlHelper: no GL ES context: %s\n", why.c_str());
    return reinterpret_cast<jlong>(made.release());
}

JNIEXPORT jboolean JNICALL Java_com_quillora_hosttest_GlHelper_resize(JNIEnv*, jclass, jlong handle,
                                                                      jint width, jint height) {
    return context(handle)->resize(width, height) ? JNI_TRUE : JNI_FALSE;
}

// The context is lost, with everything in it.
JNIEXPORT void JNICALL Java_com_quillora_hosttest_GlHelper_destroyContext(JNIEnv*, jclass, jlong handle) {
    delete context(handle);
}

// {textures, programs, buffers} alive in the current context (names 1 to 8192).
JNIEXPORT jintArray JNICALL Java_com_quillora_hosttest_GlHelper_countObjects(JNIEnv* env, jclass) {
    jint counts[3] = {0, 0, 0};
    for (GLuint name = 1; name <= 8192; ++name) {
        counts[0] += glIsTexture(name) ? 1 : 0;
        counts[1] += glIsProgram(name) ? 1 : 0;
        counts[2] += glIsBuffer(name) ? 1 : 0;
    }
    jintArray out = env->NewIntArray(3);
    if (out) env->SetIntArrayRegion(out, 0, 3, counts);
    return out;
}

}  // extern "C"
