#pragma once
// The app harness: starts the whole app the way a host does (the engine glue, a surface, the
// launch), with a recording host, a recording audio backend and an event log, on the
// generated asset pack and a temporary writable folder. Time advances in fixed frames of
// 1/60 s; touches are given in design space and sent as surface pixels.
//
//     class StoryTest : public pbtest::AppTest {};
//     TEST_F(StoryTest, NextArrowTurnsThePage) {
//         startAt("YStoy_one");            // launch, movie over, page 1 running
//         tap({1230, 37});
//         run(1.5s);
//         EXPECT_EQ(screen(), "YStoy_two");
//     }
//
// Nothing is launched until launch() / launchToMenu() / startAt(): a test may first install
// an ad service, set the AppConfig or change the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "support/EngineFixture.hpp"
#include "support/RecordingHost.hpp"

namespace pbtest {

// Every event published on the app engine's bus, kept past the engine's end (so what the
// shutdown sends can be read too).
using EventLog = eng::EventList;

class AppTest : public ::testing::Test {
  protected:
    AppTest();
    ~AppTest() override;

    // The surface the launch gets, in pixels (default 1280 x 768). Before launch().
    void setSurface(int width, int height);

    // First surface: engine, application object, launch (the movie request). No scene runs.
    void launch();
    // The host reports the movie's end (nativePlayMovieEnd), then one frame runs.
    void finishMovie();
    // launch() + finishMovie(): the main menu runs.
    void launchToMenu();
    // launchToMenu(), then the named screen replaces the menu through the screen registry
    // and one frame runs (the menu's page-view end is sent then). Fails the test when the
    // screen is not registered.
    void startAt(const std::string& className);

    // Main-loop steps of exactly 1/60 s.
    void frames(int n = 1);
    void run(eng::Seconds seconds);  // whole frames, rounded to the nearest
    int frameCount() const { return frames_; }

    // Touches at design-space points, sent through the glue as surface pixels.
    void touchDown(eng::Point design, int id = 0);
    void touchMove(eng::Point design, int id = 0);
    void touchUp(eng::Point design, int id = 0);
    // Down and up at the same point, with no frame between.
    void tap(eng::Point design, int id = 0);
    void backKey();
    void enterBackground();
    void enterForeground();
    // The centre of a node's bounding box in design space (where tapping hits it).
    static eng::Point centreOf(const eng::Node& node);
    void tapNode(const eng::Node& node, int id = 0) { tap(centreOf(node), id); }
    // Surface pixels (origin top left) of a design-space point.
    eng::Point toSurface(eng::Point design) const;

    // The running scene's screen layer and its class name ("" when no scene runs).
    eng::Node* screenLayer() const;
    std::string screen() const;
    template <class T>
    T* screenAs() const {
        return dynamic_cast<T*>(screenLayer());
    }

    // Destroys the application object and the engine now (the test's end does it otherwise).
    void shutdownApp();

    eng::Engine& engine();
    RecordingHost& host() { return *host_; }
    eng::RecordingAudioBackend& audio() { return *audio_; }
    EventLog& events() { return *events_; }
    // Log lines so far, and whether one contains `needle`.
    std::vector<std::string> logLines() const;
    bool logged(const std::string& needle) const;
    // Analytics messages the core sent (also those a host without the method dropped).
    std::vector<RecordingHost::Analytics> analytics() const;
    // Scene changes as they took effect: the new screen's class name, in order.
    std::vector<std::string> sceneChanges() const;

    TempDir writable_;

  private:
    std::shared_ptr<RecordingHost> host_;
    std::shared_ptr<EventLog> events_;
    eng::RecordingAudioBackend* audio_ = nullptr;
    int width_ = 1280, height_ = 768;
    bool launched_ = false;
    int frames_ = 0;
};

}  // namespace pbtest
