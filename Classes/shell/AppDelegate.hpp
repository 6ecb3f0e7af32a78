#pragma once
// The application object: created by the renderer entry on the first surface, it runs the
// launch and the background / foreground hooks, and holds what lasts for one run of the app
// (RunState): a new application object starts with it fresh. Its own state is whether the
// director ran when the app went to the background.
class AppDelegate {
  public:
    // What the screens remember for the rest of the run and no longer.
    struct RunState {
        // The card game's introductions: "g2-pangbai1.mp3" (words with words) and
        // "g2-pangbai2.mp3" (sounds with words) play once a run.
        bool cardWordsIntroPlayed = false;
        bool cardSoundsIntroPlayed = false;
    };

    AppDelegate();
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

    // The application object of this run; null before it is created and after it is gone.
    static AppDelegate* current();
    RunState& runState() { return runState_; }

  private:
    RunState runState_;
    bool inBackground_ = false;
    bool resumeOnReturn_ = false;
};
