// The driver killed (SIGKILL) while it stores an ad reply: whatever the moment, every cache and
// settings file in its folder is whole, either as the earlier run left it or as the new reply
// made it, and a new picture never stands beside an old list.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <thread>

#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Settings.hpp"
#include "engine/resources/Texture.hpp"
#include "support/EngineFixture.hpp"
#include "support/HttpTestServer.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kFiles[] = {"recommendlist", "RecommendImg.jpg", "UserDefault.xml"};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A picture of noise, which does not compress: some megabytes, so storing it takes a while.
std::string noisePicture(int side, uint32_t seed) {
    eng::Image image{side, side, eng::PixelBuffer(size_t(side) * size_t(side) * 4, 0)};
    std::mt19937 random(seed);
    for (auto& byte : image.rgba) byte = uint8_t(random());
    const std::vector<uint8_t> png = eng::encodePng(image);
    return {png.begin(), png.end()};
}

class KillDuringStore : public ::testing::Test {
  protected:
    KillDuringStore() {
        std::string list = R"({"data":{"resourceList":[)";
        // Entries for other apps make the list some hundred kilobytes long.
        for (int i = 0; i < 3000; ++i)
            list += R"({"displayOrder":7,"original":"http://127.0.0.1:1/x.png","title":"Another app )" +
                    std::to_string(i) + R"("},)";
        list +=
            R"({"displayOrder":1,"original":")" + server_.url("/img.png") +
            R"(","action":"http://dl.example/a.apk","title":"Moon App","subtitle":"com.example.moon"}]}})";
        newList_ = list;
        newPicture_ = noisePicture(900, 1);
        server_.serve("/api/app/resourcelist_ng.json", 200, newList_, "application/json");
        server_.serve("/img.png", 200, newPicture_, "image/png");
        std::ofstream(script_) << "movie-end\nwait 3600\n";
    }

    // The folder as an earlier run left it: an older list, picture and setting.
    void seedEarlierRun(const fs::path& dir) const {
        fs::create_directories(dir);
        writeAll(dir / "recommendlist", kOldList);
        writeAll(dir / "RecommendImg.jpg", oldPicture_);
        writeAll(dir / "UserDefault.xml", oldSettings_);
    }

    // The driver on `dir` as its writable folder, with the ad server unless `offline`.
    pid_t start(const fs::path& dir, const std::string& script, bool offline = false) const {
        const std::string writable = dir.string(), assets = pbtest::assetDir(),
                          server = offline ? std::string() : server_.url(),
                          trace = (dir.parent_path() / (dir.filename().string() + ".jsonl")).string();
        const char* argv[] = {PB_PICTUREBOOK, "--headless",   "--script",    script.c_str(),
                              "--trace",      trace.c_str(),  "--writable",  writable.c_str(),
                              "--assets",     assets.c_str(), "--ad-server", server.c_str(),
                              nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, PB_PICTUREBOOK, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        return pid;
    }
    pid_t start(const fs::path& dir) const { return start(dir, script_); }
    static int wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    static void kill9(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    static bool storing(const fs::path& dir) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir, error))
            if (entry.path().filename().string().find(".tmp.") != std::string::npos) return true;
        return false;
    }

    static constexpr const char* kOldList = R"({"data":{"resourceList":[]}})";
    // The settings file of an earlier run whose list said not to offer the app.
    static std::string oldSettings() {
        pbtest::TempDir dir;
        eng::Settings settings(dir.path() + "UserDefault.xml");
        settings.setBool("adsisshow", false);
        settings.flush();
        return readAll(dir.path() + "UserDefault.xml");
    }
    pbtest::TempDir root_;
    pbtest::HttpTestServer server_;
    std::string script_ = root_.path() + "script.txt";
    std::string newList_, newPicture_, oldPicture_ = noisePicture(64, 2), oldSettings_ = oldSettings();
};

TEST_F(KillDuringStore, LeavesEveryFileWholeOldOrNew) {
    // A run left alone: how long the stores take, and the settings file they end with.
    const fs::path reference = root_.path() + "reference";
    seedEarlierRun(reference);
    const auto begun = std::chrono::steady_clock::now();
    const pid_t whole = start(reference);
    const auto deadline = begun + 60s;
    while (readAll(reference / "RecommendImg.jpg") != newPicture_ &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const auto took = std::chrono::steady_clock::now() - begun;
    kill9(whole);
    ASSERT_EQ(readAll(reference / "RecommendImg.jpg"), newPicture_) << "the reference run stored no picture";
    ASSERT_EQ(readAll(reference / "recommendlist"), newList_);
    const std::string newSettings = readAll(reference / "UserDefault.xml");
    ASSERT_NE(newSettings, oldSettings_);

    // Kills at random moments up to a little past that, and kills the moment a file is being
    // written aside (its temporary file shows).
    std::mt19937 random(20261225);
    int old = 0, fresh = 0;
    for (int run = 0; run < 16; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path dir = root_.path() + "run" + std::to_string(run);
        seedEarlierRun(dir);
        const pid_t pid = start(dir);
        if (run % 2 == 0) {
            const auto at = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                took * std::uniform_real_distribution<double>(0.0, 1.3)(random));
            std::this_thread::sleep_until(at);
        } else {
            const auto giveUp = std::chrono::steady_clock::now() + 2 * took;
            int seen = 0;
            // The first, second... store of the run, so the kills fall on each of the files.
            while (std::chrono::steady_clock::now() < giveUp) {
                if (storing(dir) && ++seen > run / 2 % 3) break;
                std::this_thread::yield();
            }
        }
        kill9(pid);

        const std::string list = readAll(dir / "recommendlist"), picture = readAll(dir / "RecommendImg.jpg"),
                          settings = readAll(dir / "UserDefault.xml");
        EXPECT_TRUE(list == kOldList || list == newList_) << list.size() << " bytes of list";
        EXPECT_TRUE(picture == oldPicture_ || picture == newPicture_)
            << picture.size() << " bytes of picture";
        EXPECT_TRUE(settings == oldSettings_ || settings == newSettings) << settings;
        if (picture == newPicture_) {
            EXPECT_EQ(list, newList_) << "a new picture beside an old list";
            EXPECT_EQ(settings, newSettings);
        }
        (picture == newPicture_ ? fresh : old)++;
        // Only the files and, at most, what was being written aside when the kill came.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            bool known = false;
            for (const char* file : kFiles)
                known = known || name == file || name.rfind(std::string(file) + ".tmp.", 0) == 0;
            EXPECT_TRUE(known) << name;
        }
    }
    std::cout << "kills: " << old << " before the new picture was in place, " << fresh << " after\n";
}

// What a kill left aside is removed when the app starts again in the same folder; the files
// themselves stay as they were.
TEST_F(KillDuringStore, TheNextLaunchRemovesWhatAKillLeftAside) {
    const std::string quick = root_.path() + "quick.txt";
    std::ofstream(quick) << "movie-end\nframes 1\n";
    int leftovers = 0;
    for (int run = 0; run < 6 && leftovers < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path dir = root_.path() + "again" + std::to_string(run);
        seedEarlierRun(dir);
        const pid_t pid = start(dir);
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (!storing(dir) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        kill9(pid);
        if (!storing(dir)) continue;  // the store ended between the look and the kill
        ++leftovers;
        const std::string list = readAll(dir / "recommendlist"), picture = readAll(dir / "RecommendImg.jpg");

        const int status = wait(start(dir, quick, true));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(storing(dir)) << "a temporary outlived the next launch";
        EXPECT_EQ(readAll(dir / "recommendlist"), list);
        EXPECT_EQ(readAll(dir / "RecommendImg.jpg"), picture);
    }
    EXPECT_GT(leftovers, 0) << "no kill fell inside a store";
}

// Screenshots go through a temporary and a rename: killed at any moment, the driver leaves
// either no screenshot or a whole one.
TEST_F(KillDuringStore, AScreenshotIsWholeOrAbsent) {
    const std::string shots = root_.path() + "shots.txt";
    {
        std::ofstream script(shots);
        script << "movie-end\n";
        for (int i = 0; i < 400; ++i) script << "screenshot " << root_.path() << "shot" << i % 4 << ".png\n";
    }
    std::mt19937 random(20270102);
    int seen = 0;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path dir = root_.path() + "shots" + std::to_string(run);
        fs::create_directories(dir);
        for (int i = 0; i < 4; ++i) fs::remove(root_.path() + "shot" + std::to_string(i) + ".png");
        const pid_t pid = start(dir, shots, true);
        // Once the first screenshot stands (however slow the build's start), a kill at a
        // random moment falls among the next ones being written.
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(root_.path() + "shot0.png") && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        kill9(pid);
        for (int i = 0; i < 4; ++i) {
            const std::string bytes = readAll(root_.path() + "shot" + std::to_string(i) + ".png");
            if (bytes.empty() && !fs::exists(root_.path() + "shot" + std::to_string(i) + ".png")) continue;
            ++seen;
            EXPECT_FALSE(eng::decodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end())).empty())
                << "shot" << i << ".png: " << bytes.size() << " bytes that are no whole picture";
        }
    }
    EXPECT_GT(seen, 0) << "no screenshot was written before any kill";
}

}  // namespace
