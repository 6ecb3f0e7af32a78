#pragma once
// The sound the window player plays through.
#include <memory>
#include <ostream>

#include "engine/audio/Audio.hpp"

namespace desk {

// The desktop's audio backend; null (silence) when no sound device can be opened.
std::unique_ptr<eng::AudioBackend> makeAudioBackend(std::ostream& err);

}  // namespace desk
