#pragma once
// The placeholder asset pack: for every manifest entry a file that the app can load and that
// shows, in a screenshot, what it stands for (a coloured box with a border, and on a light
// plate its role on its screen, its name and its size).
// Output is deterministic: the same manifest gives the same bytes on every run.
#include <string>
#include <vector>

#include "assetpack/Manifest.hpp"

namespace assetpack {

// Where a frame sits in its atlas texture (pixels, origin top left).
struct Placement {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct PackedAtlas {
    int width = 0;
    int height = 0;
    std::vector<Placement> frames;  // manifest order
};

// Largest texture side the packer uses; frames keep their sizes, so an atlas that does not fit
// is an error to fix in the manifest, not something to shrink.
inline constexpr int kMaxTextureSide = 4096;

// Shelf-packs the frames (tallest first) into the narrowest power-of-two width whose packed
// height does not exceed it. Frames are kept apart by a 2-pixel gutter. Answers false (with a
// message) when the frames cannot fit into kMaxTextureSide squared.
bool packAtlas(const std::vector<Frame>& frames, PackedAtlas& out, std::string& error);

// Whether a placeholder is see-through (an overlay, a veil): its label then sits small in its
// top-right corner instead of over the middle of whatever it is laid over.
inline bool isOverlay(int fill) {
    return fill < 255;
}

// Writes the whole pack into `outDir`. The folder is created if needed; a folder that holds
// files but no ".assetgen" marker (so not a pack written here) is refused rather than emptied.
// An earlier pack in it is removed first, so no stale file survives a manifest change.
// `fontFile` is the TrueType font used for the names and copied under the manifest's font
// names. Answers false with one message per failure.
bool generatePack(const Manifest& manifest, const std::string& outDir, const std::string& fontFile,
                  std::vector<std::string>& errors);

}  // namespace assetpack
