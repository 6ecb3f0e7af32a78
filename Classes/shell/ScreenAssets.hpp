#pragma once
// The asset manifest's lines of each screen, compiled in (ScreenAssets.cpp is generated from
// tools/assets/manifest.txt). ScreenRegistry::assetsOf reads them.
#include <vector>

struct ScreenAssetRow {
    const char* screen;  // the section's class name
    const char* kind;    // "uses", "picture" or "atlas"
    const char* name;    // a class name for "uses", a file otherwise
};

const std::vector<ScreenAssetRow>& screenAssetRows();
