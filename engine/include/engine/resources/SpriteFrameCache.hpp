#pragma once
// Atlases in the property-list sprite-sheet format: a dictionary "frames" of frame name ->
// {frame "{{x,y},{w,h}}", offset "{x,y}", rotated bool, sourceSize "{w,h}"} (formats 1 and 2;
// the older keys x/y/width/height/offsetX/offsetY/originalWidth/originalHeight of format 0
// and the keys textureRect/spriteOffset/textureRotated/spriteSourceSize/aliases of format 3
// are read too) and "metadata" {textureFileName, format}. The rect is in texture pixels
// (origin top left) with the frame's upright size; a rotated frame lies turned 90°
// clockwise in the texture. The texture is looked up next to the plist (without a
// textureFileName: the plist's name with ".png").
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources/SpriteFrame.hpp"

namespace eng {

class SpriteFrameCache {
  public:
    // Loads an atlas by name (or path); loading one already loaded is harmless and answers
    // true. A missing or corrupt plist, or a missing texture, is one log line naming the
    // file; answers false then and adds no frame. A frame name another loaded atlas also
    // has shows this atlas's frame until this atlas is unloaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Removes the atlas's frames (sprites showing them keep theirs). Unknown names are ignored.
    void removeSpriteFramesFromFile(const std::string& plist);
    bool isLoaded(const std::string& plist) const;
    // Counted loads for screens that share atlases: retainAtlas loads the atlas on its first
    // hold (answering whether it is loaded), releaseAtlas unloads it when the last hold goes.
    // A screen built before the one it replaces is destroyed keeps the atlas both use.
    bool retainAtlas(const std::string& plist);
    void releaseAtlas(const std::string& plist);
    int atlasHolds(const std::string& plist) const;
    // Null (and one log line) when no loaded atlas has the frame.
    Ptr<SpriteFrame> spriteFrameByName(const std::string& name) const;
    Ptr<SpriteFrame> findFrame(const std::string& name) const;  // silent lookup
    // A frame of no atlas, kept until removeAll() or replaced by an atlas frame of that name.
    void addSpriteFrame(const Ptr<SpriteFrame>& frame, const std::string& name);
    void removeAll();
    size_t frameCount() const { return frames_.size(); }
    size_t atlasCount() const { return atlases_.size(); }

  private:
    struct Atlas {
        std::vector<std::pair<std::string, Ptr<SpriteFrame>>> frames;
        uint64_t order = 0;  // load order: the newest atlas wins a shared frame name
    };
    std::string atlasKey(const std::string& plist) const;

    std::unordered_map<std::string, Ptr<SpriteFrame>> frames_;
    std::unordered_map<std::string, Atlas> atlases_;  // full plist path -> its frames
    std::unordered_map<std::string, int> holds_;      // full plist path -> retainAtlas count
    uint64_t loads_ = 0;
};

// Parses the atlas property list (XML or binary); answers false, with `error` saying what
// is wrong, when it is not a sprite sheet. Frames keep the plist's order; aliases come as
// frames of their own.
struct AtlasFrameInfo {
    std::string name;
    Rect rect;
    bool rotated = false;
    Point offset;
    Size sourceSize;
};
struct AtlasInfo {
    std::string textureFileName;  // empty when the metadata names none
    std::vector<AtlasFrameInfo> frames;
};
bool parseAtlas(const std::vector<uint8_t>& plistBytes, AtlasInfo& out, std::string& error);

}  // namespace eng
