#pragma once
// Analytics messages to the host ("sendMSG_UmengAnalytics", "(Ljava/lang/String;I)V"), which
// forwards them to its analytics service. Every message the core sends is published on the
// engine's event bus as an eng::AnalyticsEvent, also when the host lacks the method (the
// message is then dropped without a log line).
#include <string>

enum UMengEventType {
    kUMengEvent = 0,      // a single event (a button was pressed)
    kUMengPageBegin = 1,  // a page view begins (a screen was built)
    kUMengPageEnd = 2,    // a page view ends (a screen was destroyed)
};

void sendUmengMsg(std::string text, UMengEventType type);

class TzUmeng {
  public:
    static void event(const char* text) { sendUmengMsg(text ? text : "", kUMengEvent); }
    static void beginLogPageView(const char* text) { sendUmengMsg(text ? text : "", kUMengPageBegin); }
    static void endLogPageView(const char* text) { sendUmengMsg(text ? text : "", kUMengPageEnd); }
};
