/*
 * Holds the one ad service of the program, empty until setAdService() puts one in.
 */
#include "AdSeam.hpp"

namespace {
// A static inside the function is built on first use, so a call during start-up finds it ready.
// Storing a new service destroys the one before, and pointers taken earlier from adService() then
// dangle.
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> service;
    return service;
}
}  // namespace

AdService* adService() { return installed().get(); }

void setAdService(std::unique_ptr<AdService> service) { installed() = std::move(service); }
