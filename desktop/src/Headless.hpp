#pragma once
// The headless driver: the app on an offscreen 1280 x 768 surface (or --size), driven by a
// script on simulated time in frames of exactly 1/60 s, with a JSON Lines trace.
#include <ostream>

#include "Options.hpp"

namespace desk {

// Exit statuses of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the driver could not run (no renderer, ...)
inline constexpr int kExitScript = 2;   // a bad option, script line or argument

// Runs the script in `options` and answers the exit status; messages go to `err`.
// Leaves no engine, host bridge or configuration behind, so it may run again in one process.
int runHeadless(const Options& options, std::ostream& err);

}  // namespace desk
