/*
 * Builds a bare engine for each test and steps its director directly, without the application
 * glue. The temporary folder is a member of the fixture, so it outlasts the engine that writes
 * there.
 */
#include "support/EngineFixture.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace pbtest {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "pbtest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    char* made = ::mkdtemp(templ.data());
    path_ = std::string(made ? made : templ.c_str()) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string caseName(const char* what) {
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        // Passing a negative char to isalnum would be undefined.
        const auto c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c)) {
            upper = true;
            continue;
        }
        name.push_back(upper ? char(std::toupper(c)) : char(c));
        // A digit uses up the pending capital too: "2nd page" becomes "2ndPage".
        upper = false;
    }
    return name;
}

std::string assetDir() {
    // An empty PB_ASSETS counts as unset.
    if (const char* env = std::getenv("PB_ASSETS"); env && *env) return env;
    return PB_BINARY_DIR "/assets";
}

EngineTest::EngineTest() {
    auto audio = std::make_unique<eng::RecordingAudioBackend>();
    audio_ = audio.get();
    eng::EngineConfig config;
    config.assetRoot = assetDir();
    config.writablePath = writable_.path();
    config.audio = std::move(audio);
    engine_ = std::make_unique<eng::Engine>(std::move(config));
    recorder_ = std::make_unique<eng::EventRecorder>(engine_->events());
    engine_->random().seed(1);
}

EngineTest::~EngineTest() {
    // The recorder unsubscribes from the engine's bus, so it goes first.
    recorder_.reset();
    engine_.reset();
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine_->director().mainLoop(eng::kFrame);
        ++frames_;
    }
}

void EngineTest::run(eng::Seconds seconds) {
    frames(int(std::lround(seconds.count() * 60.0)));
}

std::vector<std::string> EngineTest::logLines() const {
    return recorder_->logLines();
}

bool EngineTest::logged(const std::string& needle) const {
    return recorder_->logged(needle);
}

}  // namespace pbtest
