// The event bus: every subscriber sees every event in order; subscribing and leaving while
// an event is delivered is safe and takes effect with the next event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EventBus.hpp"

namespace {

TEST(EventBus, RecordersSeeEveryEventOfTheirKindInOrder) {
    eng::EventBus bus;
    eng::EventRecorder recorder(bus);
    bus.publish(eng::AnalyticsEvent{"TzMainMenuScene", 1});
    bus.publish(eng::LogEvent{"a line"});
    bus.publish(eng::AnalyticsEvent{"story", 0});
    const auto analytics = recorder.all<eng::AnalyticsEvent>();
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0].text, "TzMainMenuScene");
    EXPECT_EQ(analytics[1].type, 0);
    EXPECT_EQ(recorder.events().size(), 3u);
    recorder.clear();
    EXPECT_TRUE(recorder.events().empty());
}

TEST(EventBus, SubscribersMayComeAndGoWhileAnEventIsDelivered) {
    eng::EventBus bus;
    std::vector<std::string> seen;
    int late = 0;
    int self = 0;
    self = bus.subscribe([&](const eng::Event& e) {
        seen.push_back("self " + std::get<eng::LogEvent>(e).text);
        bus.unsubscribe(self);
        late = bus.subscribe(
            [&](const eng::Event& ev) { seen.push_back("late " + std::get<eng::LogEvent>(ev).text); });
    });
    bus.publish(eng::LogEvent{"1"});
    bus.publish(eng::LogEvent{"2"});
    EXPECT_EQ(seen, (std::vector<std::string>{"self 1", "late 2"}));
    bus.unsubscribe(late);
    bus.publish(eng::LogEvent{"3"});
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
