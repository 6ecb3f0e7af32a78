#pragma once
// The driver's tour run in a folder of its own, as `./run.sh` does without a display: for the
// programs that link the desktop library and compare one run of it with another.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Headless.hpp"
#include "Options.hpp"

namespace pbtest {

struct TourRun {
    int status = -1;
    std::string messages;
    std::vector<std::string> screenshots;  // in the order taken, relative to the folder
    std::string trace;
};

// Runs the tour script with `options` (beside --headless, --script and --trace) in `dir`, where
// its screenshots and trace land.
inline TourRun runTour(const std::string& dir, const std::vector<std::string>& options) {
    const std::string trace = dir + "trace.jsonl";
    std::vector<std::string> args = {"picturebook", "--headless", "--script", PB_TOUR, "--trace", trace};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    desk::Options parsed;
    std::string error;
    TourRun run;
    if (!desk::parseOptions(int(argv.size()), argv.data(), parsed, error)) {
        run.messages = error;
        return run;
    }
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::ostringstream messages;
    run.status = desk::runHeadless(parsed, messages);
    std::filesystem::current_path(cwd);
    run.messages = messages.str();
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        run.trace += line + "\n";
        if (line.find("\"ev\":\"screenshot\"") == std::string::npos) continue;
        const auto file = line.find("\"file\":\"");
        run.screenshots.push_back(line.substr(file + 8, line.find('"', file + 8) - file - 8));
    }
    return run;
}

}  // namespace pbtest
