#pragma once
// Checks an asset folder against the manifest: every named file is there and decodes, every
// atlas holds every frame the app asks for. Meant for a real art pack before it ships as much
// as for the generated placeholder pack.
#include <string>
#include <vector>

#include "assetpack/Manifest.hpp"

namespace assetpack {

struct Problem {
    enum class Type { Missing, MissingFrame, Undecodable, WrongSize };
    Type type = Type::Missing;
    std::string asset;   // the manifest name of the file
    std::string frame;   // MissingFrame: the frame's name
    std::string detail;  // why, for Undecodable and WrongSize
    // One readable line, e.g. "missing frame: y1p1sun.png in stoyoneImages.plist (YStoy_one)".
    std::string message(const Manifest& manifest) const;
};

struct CheckOptions {
    // Also require pictures and frames to have the manifest's sizes. A real art pack may well
    // differ; the generated pack must not.
    bool exactSizes = false;
};

struct CheckReport {
    int assetsChecked = 0;
    int framesChecked = 0;
    std::vector<Problem> problems;
    bool ok() const { return problems.empty(); }
};

CheckReport checkPack(const Manifest& manifest, const std::string& dir, const CheckOptions& options = {});

// What a sound file holds, judged by its header: "wav", "mp3", "ogg", "flac", or "" when the
// audio backend would not recognise it. For WAV the format chunk is validated too.
std::string soundFormat(const std::vector<unsigned char>& bytes);

}  // namespace assetpack
