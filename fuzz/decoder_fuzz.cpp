// Fuzzes the picture decoders through decodeImage, as an asset or a downloaded picture reaches
// them. PB_FUZZ_SIGNATURE (the PNG or the JPEG signature) is put in front of inputs that lack
// it, so each target spends its time inside its own decoder. Nothing may crash or leak; a
// picture that decodes has the pixels its size says, within the bound; a failure says why; the
// same bytes decode the same way twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/Texture.hpp"

namespace {

const uint8_t kSignature[] = {PB_FUZZ_SIGNATURE};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes;
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        bytes.assign(kSignature, kSignature + sizeof kSignature);
    bytes.insert(bytes.end(), data, data + size);
    // A small bound, as for the ad picture, keeps the fuzzer's memory low.
    constexpr uint64_t kBound = 1 << 20;
    std::string error;
    const eng::Image image = eng::decodeImage(bytes, &error, kBound);
    if (image.empty()) {
        check(!error.empty());
    } else {
        check(image.width > 0 && image.height > 0 &&
              uint64_t(image.width) * uint64_t(image.height) <= kBound);
        check(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
    }
    std::string again;
    const eng::Image second = eng::decodeImage(bytes, &again, kBound);
    check(second.width == image.width && second.height == image.height && second.rgba == image.rgba);
    check(again == error);
    return 0;
}
