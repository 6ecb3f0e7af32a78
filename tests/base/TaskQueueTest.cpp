// Tasks posted from any thread run on the main thread at the start of the next frame.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "actions/StageFixture.hpp"
#include "engine/base/TaskQueue.hpp"

namespace {

// The stage fixture supplies the journal, the frame stepping and the noted actions used below.
class TaskQueue : public pbtest::StageTest {};

TEST_F(TaskQueue, TasksFromOtherThreadsRunInOrderAtTheStartOfTheNextFrame) {
    // Taken on the thread that steps the frames; each task compares its own thread with it.
    const auto mainThread = std::this_thread::get_id();
    added()->runAction(eng::repeatForever(note("action")));
    std::thread worker([&] {
        for (const char* name : {"reply 1", "reply 2"})
            engine().tasks().post([this, name, mainThread] {
                journal.push_back(std::string(name) +
                                  (std::this_thread::get_id() == mainThread ? " on main" : ""));
            });
    });
    // After the join both posts have happened, so the count of pending tasks is certain.
    worker.join();
    EXPECT_EQ(engine().tasks().pending(), 2u);
    EXPECT_TRUE(journal.empty()) << "nothing runs before the frame";
    frames(1);
    // The action belongs to the same frame, yet both replies come before it: tasks run ahead of
    // the actions.
    EXPECT_EQ(journal, (std::vector<std::string>{"reply 1 on main", "reply 2 on main", "action@1"}));
}

// A queue that ran until it was empty would journal "second" in the first frame, and a task that
// posts itself again would never let the frame end.
TEST_F(TaskQueue, ATaskPostedWhileTasksRunWaitsForTheNextFrame) {
    engine().tasks().post([this] {
        journal.push_back("first");
        engine().tasks().post([this] { journal.push_back("second"); });
    });
    frames(1);
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
