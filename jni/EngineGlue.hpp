#pragma once
// The engine's host glue: what a host (the Android activity through JNI, the desktop player,
// the headless driver, the tests) drives the core with. Plain C++, no JNI types. Every
// function runs on the engine's main thread; none of them throws.
//
// Lifecycle, in the order a host calls it:
//   configure()            optional, before the first surface; a device uses the defaults
//   surfaceCreated(w, h)   first call: engine, frame size, application object, launch;
//                          later calls: a NEW graphics context after the old one was lost
//                          (textures reloaded, "event_come_to_foreground" posted; nothing of
//                          the old context is freed, it is gone); 0 x 0 is refused with a log
//                          line. With a GL ES context current on the calling thread, and no
//                          renderer set by the host, the director draws with a GlesRenderer in it
//   surfaceChanged(w, h)   the same context, a new size (a rotation): the design space is
//                          stretched over the new size; no GL object is made or freed
//   drawFrame(dt) ...      one main-loop step each; touches, back key, pause/resume in between
//   shutdown()             destroys the application object, then the engine; GL objects are
//                          deleted when the renderer's context is current, dropped otherwise
#include <functional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/base/Time.hpp"

namespace eng {
class GlesRenderer;
}

namespace glue {

// The engine configuration used when the first surface arrives (asset root, writable path,
// audio backend, console log). The frame size is always the surface's. Ignored once the
// engine exists (with a log line).
void configure(eng::EngineConfig config);

// The base address of the ad server the launch fetches the ad list from (AppConfig's
// adServerBase; "" switches the fetch off). Trailing slashes are dropped, since the list's
// path starts with one. Before the first surface; ignored with a log line afterwards.
void setAdServer(std::string base);

// Called right after the engine is created and before the application launches, so a host
// can subscribe to the event bus, seed the random source or set a renderer. One hook; a new
// one replaces the old; an empty function removes it.
void onEngineCreated(std::function<void(eng::Engine&)> hook);

// The renderer entry: a fresh drawing surface of width x height pixels.
void surfaceCreated(int width, int height);

// The surface has a new size in the same graphics context (the host's surface-changed step,
// also right after surfaceCreated with the same size, which changes nothing). 0 x 0 is
// refused with a log line; before the first surface it is ignored with one.
void surfaceChanged(int width, int height);

// The folder of trusted CA certificates for HTTPS, or a bundle file (what the host's platform
// store holds; the engine's default is the platform store on Android, the system's elsewhere).
// "" keeps the default. Before the first surface; ignored with a log line afterwards.
void setCaPath(std::string path);

// One main-loop step of exactly `dt` (tests and the driver pass eng::kFrame).
void drawFrame(eng::Seconds dt);
// One main-loop step on a device: `sinceLastFrame` is the wall-clock time since the previous
// frame; long frames are clamped by the director.
void drawFrameWallClock(eng::Seconds sinceLastFrame);

// Touches in SURFACE pixels, origin top left; converted to the design space with independent
// x and y scale (exact fit). A touch-began outside the surface is dropped with a log line;
// moved/ended/cancelled of an id that is not down are ignored (ended/cancelled with a log
// line); moved/ended points of a known touch outside the surface are clamped to its edges.
void touchBegan(int id, float x, float y);
void touchMoved(int id, float x, float y);
void touchEnded(int id, float x, float y);
void touchCancelled(int id, float x, float y);

// The hardware back key; a back key before any scene runs is logged and dropped.
void backKey();

// The host's pause / resume of the app (the application object's background hooks).
void enterBackground();
void enterForeground();

// What the three exported native callbacks of the host's tool class do.
void nativeCloseApp();        // the director ends; running() turns false after the next step
void nativeCancleCloseApp();  // the director resumes (harmless when it was not paused)
void nativePlayMovieEnd();    // the intro movie is over: the held first scene runs

// Destroys the application object and the engine (scenes first). Safe to call twice, or
// before any surface; a later surfaceCreated() starts afresh.
void shutdown();

// True from the first surface until the director was asked to end and has torn down.
bool running();
// The class name of the running scene's screen layer ("" when no scene runs), for hosts
// that check where the app is (the driver, the JVM host test).
std::string runningScreen();
// The engine made by the first surface, or null.
eng::Engine* engine();
// The GL ES renderer of the current surface (see surfaceCreated()), or null.
eng::GlesRenderer* glesRenderer();

}  // namespace glue
