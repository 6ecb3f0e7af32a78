// The JNI side of libgame.so against a stand-in VM that records what reaches "Java": every
// audio operation of the engine becomes one call of the engine's Java class, with the facade's
// rules applied first; classes and methods are looked up once; a native thread the core
// attaches is detached when it ends.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JniAudio.hpp"
#include "JniRuntime.hpp"
#include "Utf16.hpp"
#include "engine/Engine.hpp"

namespace {

// A VM with one class, the engine's Java class, holding the ten audio methods. Calls are
// recorded as "method arg arg ..." lines.
struct FakeVm {
    // Guards the records below, since calls may come from a worker thread as well as the test's
    // own. The tests read the counters without it, at points where no worker is running.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, int> methodLookups;  // by name
    int classLookups = 0;
    int attaches = 0;
    std::vector<std::thread::id> detached;
    // A deque, because the address of an element is handed out as the method id: appending to a
    // deque leaves earlier elements where they are, while a vector could move them and leave the
    // ids dangling.
    std::deque<std::pair<std::string, std::string>> methods;  // name, signature: the method ids
    std::deque<std::u16string> strings;                       // the jstrings
    bool pending = false;                                     // an exception is pending
    std::string throwing;                                     // a method that throws

    // The tables start out zeroed and the constructor fills in only the functions listed there.
    // Core code that begins to use another JNI function would call a null pointer, so its entry
    // has to be added first.
    JNINativeInterface_ envTable{};
    JNIInvokeInterface_ vmTable{};
    JNIEnv env{};
    JavaVM vm{};
    int classObject = 0;  // its address is the class

    FakeVm();
};

// Built on first use. The table functions are plain function pointers and cannot capture, so they
// reach the state through this call. The constructor itself must not call it, as the object would
// still be under construction; its lambdas do so only later.
FakeVm& fake() {
    static FakeVm f;
    return f;
}

// One flag per thread, false at the start, so a new native thread counts as detached until it
// attaches itself.
thread_local bool t_attached = false;

const std::set<std::string> kAudioMethods = {
    "audioPreloadMusic",   "audioPlayMusic",     "audioStopMusic",  "audioPauseMusic", "audioResumeMusic",
    "audioSetMusicVolume", "audioPreloadEffect", "audioPlayEffect", "audioStopEffect", "audioStopAllEffects"};

// %g drops trailing zeros and rounds to six digits, so 1.0f reads "1" and 0.7f reads "0.7",
// although the float is not exactly 0.7.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

FakeVm::FakeVm() {
    envTable.FindClass = [](JNIEnv*, const char* name) -> jclass {
        std::lock_guard lock(fake().mutex);
        // Counted before the name is compared, so failed lookups show up as well.
        ++fake().classLookups;
        if (std::string(name) != JniAudioBackend::kJavaClass) return nullptr;
        return reinterpret_cast<jclass>(&fake().classObject);
    };
    envTable.ExceptionCheck = [](JNIEnv*) -> jboolean { return fake().pending ? JNI_TRUE : JNI_FALSE; };
    envTable.ExceptionClear = [](JNIEnv*) { fake().pending = false; };
    envTable.ExceptionOccurred = [](JNIEnv*) -> jthrowable {
        // Any non-null address will do as the exception object; the class's own is at hand.
        return fake().pending ? reinterpret_cast<jthrowable>(&fake().classObject) : nullptr;
    };
    // The same pointer serves as local and global reference, so the two delete functions have
    // nothing to release.
    envTable.NewGlobalRef = [](JNIEnv*, jobject o) -> jobject { return o; };
    envTable.DeleteGlobalRef = [](JNIEnv*, jobject) {};
    envTable.DeleteLocalRef = [](JNIEnv*, jobject) {};
    envTable.GetStaticMethodID = [](JNIEnv*, jclass, const char* name, const char* signature) -> jmethodID {
        std::lock_guard lock(fake().mutex);
        ++fake().methodLookups[name];
        if (!kAudioMethods.count(name)) return nullptr;
        fake().methods.emplace_back(name, signature);
        // The id is the address of the stored name and signature, which is how
        // CallStaticVoidMethodA later knows what was called and how to read its arguments.
        return reinterpret_cast<jmethodID>(&fake().methods.back());
    };
    envTable.NewString = [](JNIEnv*, const jchar* text, jsize n) -> jstring {
        std::lock_guard lock(fake().mutex);
        // The length counts UTF-16 units and the text need not end in a zero, so it is passed on
        // explicitly.
        fake().strings.emplace_back(reinterpret_cast<const char16_t*>(text), size_t(n));
        return reinterpret_cast<jstring>(&fake().strings.back());
    };
    // Only the array form of the call is provided. The jvalue entries carry no type, so the
    // signature decides which member of each is read.
    envTable.CallStaticVoidMethodA = [](JNIEnv*, jclass, jmethodID id, const jvalue* args) {
        const auto& [name, signature] = *reinterpret_cast<std::pair<std::string, std::string>*>(id);
        std::string line = name;
        size_t arg = 0;
        for (size_t i = 1; signature[i] != ')'; ++i, ++arg) {
            const char kind = signature[i];
            if (kind == 'I') line += " " + std::to_string(args[arg].i);
            if (kind == 'Z') line += args[arg].z ? " true" : " false";
            if (kind == 'F') line += " " + number(args[arg].f);
            if (kind == 'L') {
                line += " " + glue::utf16ToUtf8(*reinterpret_cast<std::u16string*>(args[arg].l));
                // Stops on the semicolon and lets the loop step past it; otherwise the letters of
                // the class name would be taken for further arguments.
                i = signature.find(';', i);
            }
        }
        std::lock_guard lock(fake().mutex);
        fake().calls.push_back(line);
        // The call is recorded before the exception is raised, so a throwing method still appears
        // in the list. The flag stays up until ExceptionClear.
        if (name == fake().throwing) fake().pending = true;
    };
    vmTable.GetEnv = [](JavaVM*, void** out, jint) -> jint {
        // The calling thread's own flag decides, as in a real VM, where an env belongs to a
        // thread. This answer is what tells the core to attach.
        if (!t_attached) return JNI_EDETACHED;
        *out = &fake().env;
        return JNI_OK;
    };
    vmTable.AttachCurrentThread = [](JavaVM*, void** out, void*) -> jint {
        std::lock_guard lock(fake().mutex);
        ++fake().attaches;
        t_attached = true;
        *out = &fake().env;
        return JNI_OK;
    };
    vmTable.DetachCurrentThread = [](JavaVM*) -> jint {
        std::lock_guard lock(fake().mutex);
        fake().detached.push_back(std::this_thread::get_id());
        t_attached = false;
        return JNI_OK;
    };
    // Both objects point at tables inside this same FakeVm, so it must not be copied or moved: the
    // copy would still use the old tables.
    env.functions = &envTable;
    vm.functions = &vmTable;
}

class JniSeam : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Set before start, so that GetEnv already answers for this thread and start does not meet
        // it as a detached one.
        t_attached = true;  // the test's own thread plays the VM's main thread
        jnirt::start(&fake().vm, {JniAudioBackend::kJavaClass});
    }
    // Clears only the calls and the throwing method. The lookup, attach and detach records run on
    // through the suite, so tests on them compare with a value taken at their start or expect a
    // total for the whole process.
    void SetUp() override {
        std::lock_guard lock(fake().mutex);
        fake().calls.clear();
        fake().throwing.clear();
    }
    // Returns a copy made under the lock, so the caller can compare it while the record goes on
    // changing.
    std::vector<std::string> calls() {
        std::lock_guard lock(fake().mutex);
        return fake().calls;
    }
};

// One row of the table: a label, what is done to the facade, and the exact lines Java must see, in
// order. A missing, extra or reordered call fails the row.
struct AudioCase {
    const char* what;
    std::function<void(eng::Audio&)> operations;
    std::vector<std::string> java;
};

TEST_F(JniSeam, EveryAudioOperationReachesJavaAsOneCallAfterTheFacadesRules) {
    const std::vector<AudioCase> table = {
        {"preload the music",
         [](eng::Audio& a) { a.preloadBackgroundMusic("bg2.mp3"); },
         {"audioPreloadMusic bg2.mp3"}},
        {"play the music: the volume goes first",
         [](eng::Audio& a) { a.playBackgroundMusic("bg2.mp3", true); },
         {"audioSetMusicVolume 1", "audioPlayMusic bg2.mp3 true"}},
        {"pause and resume a playing track",
         [](eng::Audio& a) {
             a.playBackgroundMusic("bg1.mp3", false);
             a.pauseBackgroundMusic();
             a.resumeBackgroundMusic();
         },
         {"audioSetMusicVolume 1", "audioPlayMusic bg1.mp3 false", "audioPauseMusic", "audioResumeMusic"}},
        {"resume after a stop does nothing",
         [](eng::Audio& a) {
             // Four operations but three lines: after the stop, neither the resume nor the pause
             // gets past the facade.
             a.playBackgroundMusic("bg1.mp3", true);
             a.stopBackgroundMusic();
             a.resumeBackgroundMusic();
             a.pauseBackgroundMusic();
         },
         {"audioSetMusicVolume 1", "audioPlayMusic bg1.mp3 true", "audioStopMusic"}},
        {"the volume, clamped to 0-1",
         [](eng::Audio& a) {
             // 0.7 passes unchanged, 3 becomes 1 and -1 becomes 0; each setting is still one call.
             a.setBackgroundMusicVolume(0.7f);
             a.setBackgroundMusicVolume(3.0f);
             a.setBackgroundMusicVolume(-1.0f);
         },
         {"audioSetMusicVolume 0.7", "audioSetMusicVolume 1", "audioSetMusicVolume 0"}},
        {"effects by id, never reused, with their loop flag",
         [](eng::Audio& a) {
             // The first two plays get ids 1 and 2. Stopping 1 twice reaches Java twice, and the
             // next play gets 3, so a late stop for 1 cannot hit the new effect.
             a.preloadEffect("p1.mp3");
             a.playEffect("p1.mp3");
             a.playEffect("p1-moto.mp3", true);
             a.stopEffect(1);
             a.stopEffect(1);
             a.playEffect("p1.mp3");
             a.stopAllEffects();
         },
         {"audioPreloadEffect p1.mp3", "audioPlayEffect 1 p1.mp3 false", "audioPlayEffect 2 p1-moto.mp3 true",
          "audioStopEffect 1", "audioStopEffect 1", "audioPlayEffect 3 p1.mp3 false", "audioStopAllEffects"}},
        {"names as the app gives them, also with folders and non-ASCII text",
         [](eng::Audio& a) { a.playEffect("sounds/月饼.mp3"); },
         {"audioPlayEffect 1 sounds/月饼.mp3 false"}},
    };
    eng::EngineConfig config;
    config.assetRoot = "/data/app/assets";  // never part of what Java gets
    eng::Engine engine(std::move(config));
    for (const AudioCase& c : table) {
        // Called by hand for each row, since the framework runs it once per test and the lines of
        // earlier rows would pile up.
        SetUp();
        // A new facade per row starts again at effect id 1 and with no track playing, so the rows
        // do not depend on their order.
        eng::Audio audio(std::make_unique<JniAudioBackend>());
        c.operations(audio);
        EXPECT_EQ(calls(), c.java) << c.what;
    }
}

TEST_F(JniSeam, ClassesAndMethodsAreLookedUpOnce) {
    const int classLookups = fake().classLookups;
    eng::Audio audio(std::make_unique<JniAudioBackend>());
    for (int i = 0; i < 50; ++i) audio.playEffect("p2.mp3");
    EXPECT_EQ(fake().classLookups, classLookups) << "the class was found when the library was loaded";
    // One lookup in the whole process, not just for these fifty plays: the count is never reset,
    // so it holds whichever tests ran before.
    EXPECT_EQ(fake().methodLookups["audioPlayEffect"], 1);
    EXPECT_EQ(calls().size(), 50u);
}

TEST_F(JniSeam, AnExceptionJavaThrowsIsClearedAndLogged) {
    std::vector<std::string> lines;
    eng::Engine engine;
    // Collects the log lines through the engine's events, as that is where the cleared exception
    // is reported.
    engine.events().subscribe([&](const eng::Event& e) {
        if (auto* log = std::get_if<eng::LogEvent>(&e)) lines.push_back(log->text);
    });
    fake().throwing = "audioStopAllEffects";
    eng::Audio audio(std::make_unique<JniAudioBackend>());
    audio.stopAllEffects();
    EXPECT_FALSE(fake().pending);
    // A second call after the throwing one shows that the backend goes on working and that the
    // exception is reported once.
    audio.playEffect("p3.mp3");
    EXPECT_EQ(calls(), (std::vector<std::string>{"audioStopAllEffects", "audioPlayEffect 1 p3.mp3 false"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "jni: audioStopAllEffects threw an exception; cleared");
}

TEST_F(JniSeam, ANativeThreadIsAttachedOnceAndDetachedWhenItEnds) {
    // Earlier tests may have attached threads, so the test measures the increase.
    const int attaches = fake().attaches;
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        // Two calls on a thread that starts detached: the first has to attach it, the second must
        // find it attached.
        JniAudioBackend backend;
        backend.playEffect(7, "p4.mp3", false);
        backend.stopEffect(7);
    });
    // The join returns only after the thread's exit work has run, so the detach is already
    // recorded when the checks read it.
    thread.join();
    EXPECT_EQ(fake().attaches, attaches + 1);
    ASSERT_FALSE(fake().detached.empty()) << "the thread ended attached";
    EXPECT_EQ(fake().detached.back(), worker);
    EXPECT_EQ(calls(), (std::vector<std::string>{"audioPlayEffect 7 p4.mp3 false", "audioStopEffect 7"}));
    // A thread of the VM's own (this one) is never detached by the core.
    JniAudioBackend here;
    // This thread has counted as attached since SetUpTestSuite, so GetEnv succeeds and the attach
    // count must not move.
    here.stopAllEffects();
    EXPECT_EQ(fake().attaches, attaches + 1);
}

}  // namespace
