// assetcheck: checks an asset folder against the manifest and lists what is missing or broken.
//
//   assetcheck [--manifest FILE] [--exact-sizes] [--quiet] DIR
//
// Every named file must be there and decode, every atlas must hold every frame the app asks
// for. --exact-sizes also wants the manifest's sizes (right for the placeholder pack; a real
// art pack may differ). Exit status 0 when nothing is wrong, 1 when anything is, 2 on a usage
// error or an unreadable manifest.
#include <cstdio>
#include <string>
#include <vector>

#include "assetpack/Checker.hpp"
#include "assetpack/Manifest.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetcheck [--manifest FILE] [--exact-sizes] [--quiet] DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestFile;
    std::string dir;
    assetpack::CheckOptions options;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--manifest" && i + 1 < argc) {
            manifestFile = argv[++i];
        } else if (arg == "--exact-sizes") {
            options.exactSizes = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (dir.empty()) {
            dir = arg;
        } else {
            return usage();
        }
    }
    if (dir.empty()) return usage();

    std::optional<assetpack::Manifest> loaded;
    const assetpack::Manifest* chosen = assetpack::Manifest::chooseFor(manifestFile, loaded);
    if (!chosen) return 2;
    const assetpack::Manifest& manifest = *chosen;
    assetpack::CheckReport report = assetpack::checkPack(manifest, dir, options);
    for (const assetpack::Problem& p : report.problems) std::printf("%s\n", p.message(manifest).c_str());
    if (!quiet || !report.ok()) {
        std::printf("assetcheck: %s: %d assets and %d frames checked, %zu problem%s\n", dir.c_str(),
                    report.assetsChecked, report.framesChecked, report.problems.size(),
                    report.problems.size() == 1 ? "" : "s");
    }
    return report.ok() ? 0 : 1;
}
