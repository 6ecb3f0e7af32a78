#pragma once
// The application object: created by the renderer entry on the first surface, it runs the
// launch and the background / foreground hooks. It has no state of its own.
class AppDelegate {
  public:
    AppDelegate() = default;
    // Releases the ad service and a movie controller whose movie never ended.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Runs the launch hook once; answers its result.
    bool run() { return applicationDidFinishLaunching(); }

    // Design space, frame interval, ad fetch, the main menu held back until the intro movie
    // ends, and the movie request. Answers true.
    bool applicationDidFinishLaunching();
    // The director pauses, the music pauses, every effect stops.
    void applicationDidEnterBackground();
    // The director and the music resume; stopped effects stay stopped.
    void applicationWillEnterForeground();
};
