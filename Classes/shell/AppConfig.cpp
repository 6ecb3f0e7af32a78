/*
 * Keeps the process-wide settings in a function-local static, built on first use.
 */
#include "AppConfig.hpp"

#include <utility>

AppConfig& appConfig() {
    static AppConfig config;
    return config;
}

void setAppConfig(AppConfig config) {
    appConfig() = std::move(config);
}
