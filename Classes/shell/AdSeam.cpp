#include "AdSeam.hpp"

#include <utility>

namespace {
// The app's own service is installed by default; tests exchange it.
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> service = defaultAdService();
    return service;
}
}  // namespace

AdService* adService() {
    return installed().get();
}

void setAdService(std::unique_ptr<AdService> service) {
    installed() = std::move(service);
}

std::unique_ptr<AdService> exchangeAdService(std::unique_ptr<AdService> service) {
    return std::exchange(installed(), std::move(service));
}
