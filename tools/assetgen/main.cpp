// assetgen: writes the placeholder asset pack for the manifest into a folder.
//
//   assetgen [--manifest FILE] [--font FILE] OUTDIR
//
// Without --manifest the manifest compiled into the tool is used. Exit status 0 on success,
// 1 when the pack could not be written, 2 on a usage error.
#include <cstdio>
#include <string>
#include <vector>

#include "assetpack/Generator.hpp"
#include "assetpack/Manifest.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetgen [--manifest FILE] [--font FILE] OUTDIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestFile;
    std::string font = PB_PLACEHOLDER_FONT;
    std::string outDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--manifest" || arg == "--font") && i + 1 < argc) {
            (arg == "--manifest" ? manifestFile : font) = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (outDir.empty()) {
            outDir = arg;
        } else {
            return usage();
        }
    }
    if (outDir.empty()) return usage();

    std::optional<assetpack::Manifest> loaded;
    const assetpack::Manifest* chosen = assetpack::Manifest::chooseFor(manifestFile, loaded);
    if (!chosen) return 1;
    const assetpack::Manifest& manifest = *chosen;
    std::vector<std::string> errors;
    if (!assetpack::generatePack(manifest, outDir, font, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
        return 1;
    }
    std::printf("assetgen: %zu assets written to %s\n", manifest.assets().size(), outDir.c_str());
    return 0;
}
