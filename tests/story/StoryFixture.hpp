#pragma once
// The story pages as a reader meets them: the whole app launched on the recording host, a
// page started through the screen registry, touches at the places the pictures are drawn,
// and what the ear and the host get, read from the event log.
#include <string>
#include <vector>

#include "TzStoyBaseScene.hpp"
#include "support/AppHarness.hpp"

namespace storytest {

// A silent, empty screen named like the one it stands in for (a page the frame turns to, the
// main menu), so that only the page under test is seen and heard.
class StandIn : public eng::Layer {
  public:
    explicit StandIn(std::string name) : name_(std::move(name)) {}
    std::string typeName() const override { return name_; }
    // A new scene holding a stand-in named `name`.
    static eng::Ptr<eng::Scene> scene(const std::string& name);

  private:
    std::string name_;
};

class StoryTest : public pbtest::AppTest {
  protected:
    // The running page as its class (null when another screen runs).
    template <class Page>
    Page* page() const {
        return screenAs<Page>();
    }
    TzStoyBaseScene* frame() const { return screenAs<TzStoyBaseScene>(); }

    // The page through the screen registry; at() then counts from its set-up.
    void startPage(const std::string& className);
    // Starts the clock of at() now (for actions started by the test itself).
    void mark() { mark_ = frameCount(); }
    // Runs frames until `seconds` have passed since the mark: the first frame on which an
    // action of that length has finished.
    void at(double seconds);
    double sinceMark() const { return (frameCount() - mark_) / 60.0; }
    // The largest scale a node reaches over the next `seconds` (frame by frame).
    float peakScaleOver(const eng::Node* node, double seconds);

    // A child of the running page by tag; fails the test when missing.
    eng::Node* child(int tag) const;
    // Where a node of the running page is drawn: the centre of its box, in design space.
    eng::Point centreOf(const eng::Node* node) const;
    eng::Point centreOfTag(int tag) const { return centreOf(child(tag)); }
    // Taps the centre of the node / child.
    void tapNode(const eng::Node* node) { tap(centreOf(node)); }
    void tapTag(int tag) { tap(centreOfTag(tag)); }

    // Effect files started since the log was last cleared, in order ("play" operations).
    std::vector<std::string> effectsPlayed();
    int timesPlayed(const std::string& effect);
    // Effect operations of one kind ("stop", "stopAll") since the last clear.
    int effectOps(const std::string& op);
    std::vector<eng::MusicEvent> musicOps() { return events().all<eng::MusicEvent>(); }
    std::vector<eng::SceneEvent> sceneEvents() { return events().all<eng::SceneEvent>(); }
    void clearLog() { events().clear(); }
    // How often the analytics message (text, type) was sent so far.
    int analyticsCount(const std::string& text, int type) const;

  private:
    int mark_ = 0;
};

}  // namespace storytest
