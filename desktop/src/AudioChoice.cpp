#include "AudioChoice.hpp"

#include <string>

#include "engine/audio/MixerAudio.hpp"

namespace desk {

std::unique_ptr<eng::AudioBackend> makeAudioBackend(std::ostream& err) {
    std::string error;
    auto mixer = eng::MixerAudioBackend::open({}, &error);
    if (!mixer) {
        err << "picturebook: no sound device (" << error << "); playing silently\n";
        return nullptr;
    }
    return mixer;
}

}  // namespace desk
