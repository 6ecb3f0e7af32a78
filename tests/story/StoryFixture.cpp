/*
 * Drives a story page by counted frames at 60 per second and reads back what it did from the event
 * log. The mark set when a page starts is the zero that later waits count from. Lookups and touch
 * points report a missing node as a test failure, and the counters rescan the log on each call.
 */
#include "StoryFixture.hpp"

#include <cmath>

namespace storytest {

eng::Ptr<eng::Scene> StandIn::scene(const std::string& name) {
    auto layer = eng::make<StandIn>(name);
    layer->init();
    auto holder = eng::Scene::create();
    holder->addChild(layer);
    return holder;
}

void StoryTest::startPage(const std::string& className) {
    startAt(className);
    // The page was set up just before the frame startAt ran; that frame counts.
    mark_ = frameCount() - 1;
}

void StoryTest::at(double seconds) {
    // Rounds up to whole frames: 1.54 s is 92.4, so 93. The small subtraction keeps floating-point
    // noise from adding a frame to an exact product. A target already passed runs nothing.
    const int target = mark_ + int(std::ceil(seconds * 60 - 1e-6));
    while (frameCount() < target) frames(1);
}

float StoryTest::peakScaleOver(const eng::Node* node, double seconds) {
    // The scale before the first frame counts too, so a node already enlarged raises the peak.
    float peak = node->scale();
    const int target = frameCount() + int(std::lround(seconds * 60));
    while (frameCount() < target) {
        frames(1);
        peak = std::max(peak, node->scale());
    }
    return peak;
}

eng::Node* StoryTest::child(int tag) const {
    eng::Node* layer = screenLayer();
    eng::Node* node = layer ? layer->getChildByTag(tag) : nullptr;
    // Not fatal: the test goes on with null, which centreOf turns into a second failure.
    EXPECT_NE(node, nullptr) << "no child with tag " << tag;
    return node;
}

eng::Point StoryTest::centreOf(const eng::Node* node) const {
    if (!node || !node->parent()) {
        ADD_FAILURE() << "no node to touch";
        return {};
    }
    const eng::Rect box = node->boundingBox();
    // The box is in the parent's coordinates, so the parent converts it.
    return node->parent()->convertToWorldSpace({box.midX(), box.midY()});
}

std::vector<std::string> StoryTest::effectsPlayed() {
    std::vector<std::string> out;
    for (const auto& e : events().all<eng::EffectEvent>())
        if (e.op == "play") out.push_back(e.file);
    return out;
}

int StoryTest::timesPlayed(const std::string& effect) {
    int n = 0;
    for (const auto& f : effectsPlayed()) n += f == effect;
    return n;
}

int StoryTest::analyticsCount(const std::string& text, int type) const {
    int n = 0;
    for (const auto& a : analytics()) n += a.text == text && a.type == type;
    return n;
}

int StoryTest::effectOps(const std::string& op) {
    int n = 0;
    for (const auto& e : events().all<eng::EffectEvent>()) n += e.op == op;
    return n;
}

}  // namespace storytest
