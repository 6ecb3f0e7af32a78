#pragma once
// The application object: created by the renderer entry on the first surface, it runs the
// launch and the background / foreground hooks. Its only state is whether the director ran
// when the app went to the background.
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
    // The music resumes, and the director when it was running as the app went to the
    // background; stopped effects stay stopped.
    void applicationWillEnterForeground();

  private:
    bool inBackground_ = false;
    bool resumeOnReturn_ = false;
};
