#include "AudioChoice.hpp"

namespace desk {

std::unique_ptr<eng::AudioBackend> makeAudioBackend(std::ostream& err) {
    err << "picturebook: no audio backend in this build; playing silently\n";
    return nullptr;
}

}  // namespace desk
