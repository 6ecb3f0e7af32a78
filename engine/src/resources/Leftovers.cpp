#include "engine/resources/Leftovers.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.hpp"

namespace eng {

namespace {

// The process number of a temporary's name, or 0 when the name is not NAME.tmp.<digits>.
pid_t writerOf(const std::string& name) {
    const size_t mark = name.rfind(".tmp.");
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string digits = name.substr(mark + 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return pid_t(std::atol(digits.c_str()));
}

bool processIsGone(pid_t pid) {
    // A process of another user answers EPERM: it exists, so its file stays.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

size_t removeLeftoverTemporaries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder.empty() ? "." : folder, error);
    size_t removed = 0;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const pid_t pid = writerOf(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid() || !it->is_regular_file(error) || !processIsGone(pid)) continue;
        if (fs::remove(it->path(), error)) {
            ++removed;
            log("removed %s, left by a process that ended while writing it", it->path().c_str());
        }
    }
    return removed;
}

}  // namespace eng
