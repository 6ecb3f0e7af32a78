// picturebook: the desktop player, and with --headless the automation driver.
#include <iostream>

#include "src/Headless.hpp"
#include "src/Options.hpp"
#include "src/ScreenNames.hpp"
#include "src/Startup.hpp"
#include "src/Window.hpp"

// Parses first, so a bad command line fails even when help was requested; then help wins over the
// screen listing, and both win over playing.
int main(int argc, char** argv) {
    desk::Options options;
    std::string error;
    if (!desk::parseOptions(argc, argv, options, error)) {
        std::cerr << "picturebook: " << error << "\n(picturebook --help lists the options)\n";
        return desk::kExitScript;
    }
    if (options.help) {
        std::cout << desk::helpText();
        return 0;
    }
    if (options.listScreens) {
        std::cout << desk::screenListing();
        return 0;
    }
    // The run's own status becomes the exit code; headless mode is handed only the error stream.
    if (options.headless) return desk::runHeadless(options, std::cerr);
    return desk::runWindow(options, std::cout, std::cerr);
}
