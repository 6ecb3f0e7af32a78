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
// Exit status when the asset folder is missing or lacks the first screen's pictures.
inline constexpr int kExitBadAssets = 2;

// Answers the exit status: 0 after the reader quit, kExitBadAssets (before any window opens)
// when the asset folder cannot serve the first screen, kExitNoDisplay without a display, 1 when
// no window could be opened on it. The book keeps its proportions in the window, with bars
// where the window's shape differs; F11 toggles full screen, F12 saves a screenshot into the
// current folder and prints its path, M turns the sound off and on.
int runWindow(const Options& options, std::ostream& out, std::ostream& err);

// Whether a display can be reached (SDL's video can start with a real driver).
bool displayAvailable();

}  // namespace desk
