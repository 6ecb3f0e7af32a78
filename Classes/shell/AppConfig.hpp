#pragma once
// Settings the host sets before the first surface (desktop player, driver, tests). A device
// uses the defaults.
#include <string>

struct AppConfig {
    // Base address of the ad server, e.g. "http://127.0.0.1:8080" (no trailing slash). Empty:
    // the ad list is not fetched at launch (one log line says so).
    std::string adServerBase;
};

// The process-wide configuration read by the launch. Set it before the first surface.
AppConfig& appConfig();
void setAppConfig(AppConfig config);
