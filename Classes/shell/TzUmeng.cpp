#include "TzUmeng.hpp"

#include "HostBridge.hpp"
#include "JNItools.hpp"
#include "engine/Engine.hpp"

void sendUmengMsg(std::string text, UMengEventType type) {
    if (auto* engine = eng::Engine::currentOrNull())
        engine->events().publish(eng::AnalyticsEvent{text, int(type)});
    // A host without the method drops the message silently.
    hostBridge().callStatic(hostclass::kActivity, "sendMSG_UmengAnalytics", "(Ljava/lang/String;I)V",
                            {std::move(text), int(type)});
}
