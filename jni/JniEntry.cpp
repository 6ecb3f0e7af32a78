// The shared library's JNI surface: the entry the JVM calls on load, the engine glue's natives
// (class com.quillora.engine.GameGlue: paths, ad server and CA store, renderer, touches, keys,
// pause and resume, shutdown) and the three native callbacks of the host's tool class.
//
// Threads. A host calls these from its UI thread and from its GL thread. The GL thread is the
// one that called nativeInit last (a new context may come with a new thread); the engine runs
// on it. Every native takes the glue lock while it acts, so no two threads are ever inside the
// core at once, and a frame under way finishes before another thread's call goes on.
// - nativeInit, nativeSurfaceChanged, nativeRender and nativeStep need the GL thread: called
//   elsewhere they do nothing and say so once in the log (until the next nativeInit).
// - Touches, the back key, pause, resume and the tool class's callbacks act on the engine: on
//   the GL thread they run at once (after whatever other threads handed over before them), on
//   any other thread they are handed to the engine's task queue and run, in the order they
//   came, at the start of the GL thread's next frame.
// - nativeShutdown runs at once on the thread that calls it, after the hand-overs still queued:
//   when it comes from the UI thread (an activity's onDestroy) the GL thread may never draw
//   again. GL objects are deleted when their context is current there, dropped otherwise.
// - The queries (nativeIsRunning, nativeRunningScreen, nativeEngineTime) answer on any thread.
#include <jni.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "EngineGlue.hpp"
#include "HostBridge.hpp"
#include "JniAudio.hpp"
#include "JniHostBridge.hpp"
#include "JniRuntime.hpp"
#include "engine/base/Log.hpp"
#include "engine/render/GlesRenderer.hpp"

namespace {

// Held by every native while it acts on the glue. Recursive: a host method the core calls
// may call a native back on the same thread.
std::recursive_mutex g_lock;
using Hold = std::lock_guard<std::recursive_mutex>;

// Guarded by g_lock.
std::thread::id g_glThread;
std::chrono::steady_clock::time_point g_lastFrame;
bool g_haveLastFrame = false;
std::set<std::string> g_refused;  // GL-thread natives reported from another thread

bool onGlThread() {
    return std::this_thread::get_id() == g_glThread;
}

// Whether a native that needs the GL thread may run here (always before the first surface:
// the glue then says what it ignores).
bool glThreadOnly(const char* what) {
    if (!glue::engine() || onGlThread()) return true;
    if (g_refused.insert(what).second)
        eng::log("jni: %s must come from the GL thread (the one that called nativeInit); ignored", what);
    return false;
}

// Runs `action` on the engine's thread: at once on the GL thread (or before the first surface),
// otherwise at the start of the next frame through the engine's task queue.
template <class F>
void onEngineThread(F action) {
    Hold hold(g_lock);
    eng::Engine* engine = glue::engine();
    if (engine && !onGlThread()) {
        engine->tasks().post(std::move(action));
        return;
    }
    if (engine) engine->tasks().runPending();  // what other threads handed over comes first
    action();
}

// Where the host's assets and data lie, as it said (guarded by g_lock).
struct Paths {
    std::string assetRoot = ".";
    std::string writablePath = "./";
    std::string archive, archiveFolder;  // the APK and the folder of the assets in it
};
Paths g_paths;

// The engine configuration of libgame.so: the host's paths, the log to the device log
// (standard error off a device), sound through the engine's Java side.
eng::EngineConfig deviceConfig() {
    eng::EngineConfig config;
    config.assetRoot = g_paths.assetRoot;
    config.writablePath = g_paths.writablePath;
    if (!g_paths.archive.empty()) config.useAssetArchive(g_paths.archive, g_paths.archiveFolder);
    config.logToConsole = true;
    config.audio = std::make_unique<JniAudioBackend>();
    return config;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    // The classes the core calls are found here, with the app's class loader.
    jnirt::start(vm, {"com/quillora/story/orvale/PirouGameActivity", JniAudioBackend::kJavaClass});
    setHostBridge(std::make_shared<JniHostBridge>());
    Hold hold(g_lock);
    glue::configure(deviceConfig());  // a host that never sets paths still hears its sounds
    return JNI_VERSION_1_4;
}

// --- the engine glue ---------------------------------------------------------------------

// Where the host's assets lie (a folder) and where the app may write; before the first surface.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetPaths(JNIEnv* env, jclass,
                                                                        jstring assetRoot,
                                                                        jstring writablePath) {
    std::string root = jnirt::readString(env, assetRoot), writable = jnirt::readString(env, writablePath);
    Hold hold(g_lock);
    g_paths.assetRoot = std::move(root);
    g_paths.writablePath = std::move(writable);
    glue::configure(deviceConfig());
}

// The assets are read from the package itself: the entries under `innerFolder` ("assets") of
// the archive at `archivePath` (the APK's path), in place of the asset folder; "" for the
// archive goes back to the folder. Before the first surface.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetAssetArchive(JNIEnv* env, jclass,
                                                                               jstring archivePath,
                                                                               jstring innerFolder) {
    std::string archive = jnirt::readString(env, archivePath), folder = jnirt::readString(env, innerFolder);
    Hold hold(g_lock);
    g_paths.archive = std::move(archive);
    g_paths.archiveFolder = std::move(folder);
    glue::configure(deviceConfig());
}

// The ad server's base address (e.g. "https://ads.example.org"); before the first surface.
// Without it the ad list is not fetched.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetAdServer(JNIEnv* env, jclass,
                                                                           jstring base) {
    std::string text = jnirt::readString(env, base);
    Hold hold(g_lock);
    glue::setAdServer(std::move(text));
}

// The trusted CA certificates for HTTPS (a folder or a bundle file), in place of the platform
// store; before the first surface. "" keeps the platform store.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSetCaPath(JNIEnv* env, jclass, jstring path) {
    std::string text = jnirt::readString(env, path);
    Hold hold(g_lock);
    glue::setCaPath(std::move(text));
}

// The renderer entry: the first surface, or a new GL context after the old one was lost.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeInit(JNIEnv*, jclass, jint width,
                                                                    jint height) {
    Hold hold(g_lock);
    // Once the engine draws with GL, a context comes only with the GL thread.
    if (glue::glesRenderer() && !eng::GlesRenderer::contextCurrent()) {
        eng::log("jni: nativeInit must come from the GL thread with its context current; ignored");
        return;
    }
    g_glThread = std::this_thread::get_id();  // a new context may come with a new thread
    g_refused.clear();
    glue::surfaceCreated(width, height);
    g_haveLastFrame = false;
}

// The surface has a new size in the same context (a rotation); also after every nativeInit.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                              jint height) {
    Hold hold(g_lock);
    if (!glThreadOnly("nativeSurfaceChanged")) return;
    glue::surfaceChanged(width, height);
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeRender(JNIEnv*, jclass) {
    Hold hold(g_lock);
    if (!glThreadOnly("nativeRender")) return;
    const auto now = std::chrono::steady_clock::now();
    const eng::Seconds since = g_haveLastFrame ? eng::Seconds(now - g_lastFrame) : eng::kFrame;
    g_lastFrame = now;
    g_haveLastFrame = true;
    glue::drawFrameWallClock(since);
}

// One frame of exactly `seconds`: automation and tests, which run on simulated time.
JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeStep(JNIEnv*, jclass, jdouble seconds) {
    Hold hold(g_lock);
    if (!glThreadOnly("nativeStep")) return;
    glue::drawFrame(eng::Seconds(seconds));
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                            jfloat x, jfloat y) {
    onEngineThread([=] { glue::touchBegan(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesMove(JNIEnv*, jclass, jint id, jfloat x,
                                                                           jfloat y) {
    onEngineThread([=] { glue::touchMoved(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                          jfloat y) {
    onEngineThread([=] { glue::touchEnded(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeTouchesCancel(JNIEnv*, jclass, jint id,
                                                                             jfloat x, jfloat y) {
    onEngineThread([=] { glue::touchCancelled(id, x, y); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeKeyBack(JNIEnv*, jclass) {
    onEngineThread([] { glue::backKey(); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeOnPause(JNIEnv*, jclass) {
    onEngineThread([] { glue::enterBackground(); });
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeOnResume(JNIEnv*, jclass) {
    onEngineThread([] {
        glue::enterForeground();
        g_haveLastFrame = false;  // the time away is not a frame
    });
}

JNIEXPORT jboolean JNICALL Java_com_quillora_engine_GameGlue_nativeIsRunning(JNIEnv*, jclass) {
    Hold hold(g_lock);
    return glue::running() ? JNI_TRUE : JNI_FALSE;
}

// The class name of the screen shown now ("" before the first scene).
JNIEXPORT jstring JNICALL Java_com_quillora_engine_GameGlue_nativeRunningScreen(JNIEnv* env, jclass) {
    std::string screen;
    {
        Hold hold(g_lock);
        screen = glue::runningScreen();
    }
    return jnirt::newString(env, screen);
}

// The app's own time in seconds: the frames' time run so far (0 before the first surface).
JNIEXPORT jdouble JNICALL Java_com_quillora_engine_GameGlue_nativeEngineTime(JNIEnv*, jclass) {
    Hold hold(g_lock);
    eng::Engine* engine = glue::engine();
    return engine ? engine->director().totalTime().count() : 0.0;
}

JNIEXPORT void JNICALL Java_com_quillora_engine_GameGlue_nativeShutdown(JNIEnv*, jclass) {
    Hold hold(g_lock);
    if (eng::Engine* engine = glue::engine()) engine->tasks().runPending();
    glue::shutdown();
    glue::configure(deviceConfig());  // a later first surface starts with the same paths
    g_glThread = {};
    g_refused.clear();
}

// --- the host's tool class -----------------------------------------------------------------

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativeCloseApp(JNIEnv*, jclass) {
    onEngineThread([] { glue::nativeCloseApp(); });
}

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativeCancleCloseApp(JNIEnv*,
                                                                                                jclass) {
    onEngineThread([] { glue::nativeCancleCloseApp(); });
}

JNIEXPORT void JNICALL Java_com_quillora_nativetools_AndroidToolsForNative_nativePlayMovieEnd(JNIEnv*,
                                                                                              jclass) {
    onEngineThread([] { glue::nativePlayMovieEnd(); });
}

}  // extern "C"
