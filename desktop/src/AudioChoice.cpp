#include "AudioChoice.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/audio/MixerAudio.hpp"

namespace desk {

namespace {

// Sends the process's standard error to /dev/null while it lives. The sound libraries under
// SDL print a screenful of lines of their own when they probe a machine without a sound
// device; the player says what happened in one line instead.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<eng::AudioBackend> makeAudioBackend(std::ostream& err) {
    std::string error;
    std::unique_ptr<eng::MixerAudioBackend> mixer;
    {
        QuietStandardError quiet;
        mixer = eng::MixerAudioBackend::open({}, &error);
    }
    if (!mixer) {
        err << "picturebook: no sound device (" << error << "); the book plays silently\n";
        return nullptr;
    }
    return mixer;
}

}  // namespace desk
