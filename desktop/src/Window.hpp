#pragma once
// The desktop player: the picture book in a window. The mouse is the finger, Escape or
// Backspace the back key; minimising the window or losing its focus sends the app to the
// background. The host's side is played locally: a short title card stands for the intro
// movie, the quit dialog is a real dialog, the more button, analytics and download requests
// are printed, and the network and package queries answer from the options.
#include <ostream>

#include "Options.hpp"

namespace desk {

// Exit status when no display can be reached (run.sh then runs the headless tour).
inline constexpr int kExitNoDisplay = 3;

// Answers the exit status: 0 after the reader quit, kExitNoDisplay without a display, 1 when
// no window could be opened on it.
int runWindow(const Options& options, std::ostream& out, std::ostream& err);

// Whether a display can be reached (SDL's video can start with a real driver).
bool displayAvailable();

}  // namespace desk
