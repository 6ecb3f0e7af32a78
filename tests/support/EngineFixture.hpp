#pragma once
// The fixture most tests build on: a fresh engine per test with a recording audio
// backend, an event recorder, a temporary writable folder and the generated asset pack
// as its asset root. Time advances in fixed frames of 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.hpp"

namespace pbtest {

// A fresh folder under the system's temp directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }  // ends with '/'

  private:
    std::string path_;
};

// A readable test-case name from a description: "press on the item, release elsewhere" ->
// "PressOnTheItemReleaseElsewhere".
std::string caseName(const char* what);

// The placeholder asset pack the build generates (build tree), or PB_ASSETS when set.
std::string assetDir();

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;

    // One main-loop step of exactly 1/60 s, `n` times.
    void frames(int n = 1);
    // Whole frames for `seconds` (rounded to the nearest frame).
    void run(eng::Seconds seconds);
    // Frames run so far by this fixture, and the simulated time they make.
    int frameCount() const { return frames_; }
    double now() const { return frames_ / 60.0; }

    eng::Engine& engine() { return *engine_; }
    eng::RecordingAudioBackend& audio() { return *audio_; }
    eng::EventRecorder& recorder() { return *recorder_; }
    // Log lines recorded so far, in order.
    std::vector<std::string> logLines() const;
    bool logged(const std::string& needle) const;  // some line contains `needle`

    TempDir writable_;

  private:
    std::unique_ptr<eng::Engine> engine_;
    eng::RecordingAudioBackend* audio_ = nullptr;
    std::unique_ptr<eng::EventRecorder> recorder_;
    int frames_ = 0;
};

}  // namespace pbtest
