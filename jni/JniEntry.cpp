// The shared library's JNI surface: the entry the JVM calls on load, the engine glue's natives
// (class com.quillora.engine.GameGlue: paths and ad server, renderer, touches, keys, pause and
// resume) and the three native callbacks of the host's tool class. Every native runs on the
// thread the host calls it on, which must be the engine's (GL) thread.
#include <jni.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "EngineGlue.hpp"
#include "HostBridge.hpp"
#include "JniHostBridge.hpp"
#include "Utf16.hpp"
#include "engine/base/Log.hpp"

namespace {

JavaVM* g_vm = nullptr;
std::chrono::steady_clock::time_point g_lastFrame;
bool g_haveLastFrame = false;
// The thread that gave the engine its first surface: the engine's main thread.
std::atomic<std::thread::id> g_engineThread{};

// The host may deliver its callbacks on another thread than the renderer's (an activity's UI
// thread). The core acts on the director without a lock, so such a call is handed to the
// engine's task queue and runs at the start of the next frame, on the engine's thread.
template <class F>
void onEngineThread(const char* what, F action) {
    eng::Engine* engine = glue::engine();
    if (engine && std::this_thread::get_id() != g_engineThread.load()) {
        eng::log("jni: %s arrived on another thread, it runs at the next frame", what);
        engine->tasks().post(std::move(action));
        return;
    }
    action();
}

std::string toUtf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string wide(size_t(n), u'\0');
    env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(wide.data()));
    return glue::utf16ToUtf8(wide);
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    g_vm = vm;
    setHostBridge(std::make_shared<JniHostBridge>(vm));
    return JNI_VERSION_1_4;
}

// --- the engine glue ---------------------------------------------------------------------

// Where the host's assets lie and where the app may write; before the first surface. The
// log goes to standard error (a device's log on Android).
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetPaths(JNIEnv* env, jclass,
                                                                        jstring assetRoot,
                                                                        jstring writablePath) {
    eng::EngineConfig config;
    config.assetRoot = toUtf8(env, assetRoot);
    config.writablePath = toUtf8(env, writablePath);
    config.logToConsole = true;
    glue::configure(std::move(config));
}

// The ad server's base address (e.g. "https://ads.example.org"); before the first surface.
// Without it the ad list is not fetched.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetAdServer(JNIEnv* env, jclass,
                                                                           jstring base) {
    glue::setAdServer(toUtf8(env, base));
}

// The renderer entry: a fresh surface of width x height pixels.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeInit(JNIEnv*, jclass, jint width,
                                                                    jint height) {
    // The renderer's thread may be a new one each time the surface is re-created.
    g_engineThread = std::this_thread::get_id();
    glue::surfaceCreated(width, height);
    g_haveLastFrame = false;
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeRender(JNIEnv*, jclass) {
    const auto now = std::chrono::steady_clock::now();
    const eng::Seconds since = g_haveLastFrame ? eng::Seconds(now - g_lastFrame) : eng::kFrame;
    g_lastFrame = now;
    g_haveLastFrame = true;
    glue::drawFrameWallClock(since);
}

// One frame of exactly `seconds`: automation and tests, which run on simulated time.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeStep(JNIEnv*, jclass, jdouble seconds) {
    glue::drawFrame(eng::Seconds(seconds));
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                            jfloat x, jfloat y) {
    glue::touchBegan(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesMove(JNIEnv*, jclass, jint id, jfloat x,
                                                                           jfloat y) {
    glue::touchMoved(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                          jfloat y) {
    glue::touchEnded(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesCancel(JNIEnv*, jclass, jint id,
                                                                             jfloat x, jfloat y) {
    glue::touchCancelled(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeKeyBack(JNIEnv*, jclass) {
    glue::backKey();
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeOnPause(JNIEnv*, jclass) {
    glue::enterBackground();
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeOnResume(JNIEnv*, jclass) {
    glue::enterForeground();
    g_haveLastFrame = false;
}

JNIEXPORT jboolean JNICALL Java_com_quillora_engine_GameGlue_nativeIsRunning(JNIEnv*, jclass) {
    return glue::running() ? JNI_TRUE : JNI_FALSE;
}

// The class name of the screen shown now ("" before the first scene).
JNIEXPORT jstring JNICALL Java_com_quillora_engine_GameGlue_nativeRunningScreen(JNIEnv* env, jclass) {
    const std::u16string wide = glue::utf8ToUtf16(glue::runningScreen());
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), jsize(wide.size()));
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeShutdown(JNIEnv*, jclass) {
    glue::shutdown();
}

// --- the host's tool class -----------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativeCloseApp(JNIEnv*, jclass) {
    onEngineThread("nativeCloseApp", [] { glue::nativeCloseApp(); });
}

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativeCancleCloseApp(JNIEnv*,
                                                                                                jclass) {
    onEngineThread("nativeCancleCloseApp", [] { glue::nativeCancleCloseApp(); });
}

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativePlayMovieEnd(JNIEnv*,
                                                                                              jclass) {
    onEngineThread("nativePlayMovieEnd", [] { glue::nativePlayMovieEnd(); });
}

}  // extern "C"
