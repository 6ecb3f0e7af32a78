#pragma once
// A running root node to put test nodes on, so their actions and timers count (work on a
// node off the stage waits until it enters), and a journal of what happened on which frame.
#include <string>
#include <vector>

#include "engine/actions/Action.hpp"
#include "engine/scene/Node.hpp"
#include "support/EngineFixture.hpp"

namespace pbtest {

class StageTest : public EngineTest {
  protected:
    StageTest() : stage(eng::Node::create()) {
        stage->onEnter();
        stage->onEnterTransitionDidFinish();
    }
    ~StageTest() override {
        stage->onExitTransitionDidStart();
        stage->onExit();
        stage->cleanup();
    }

    // A fresh node, already on the stage.
    eng::Node* added(eng::Point at = {}) {
        auto node = eng::Node::create();
        node->setPosition(at);
        stage->addChild(node);
        return node.get();
    }
    // A call-back that notes `what` with the frame it runs in (frames count from 1).
    eng::Ptr<eng::Action> note(std::string what) {
        return eng::callFunc(
            [this, what] { journal.push_back(what + "@" + std::to_string(frameCount() + 1)); });
    }

    eng::Ptr<eng::Node> stage;
    std::vector<std::string> journal;
};

}  // namespace pbtest
