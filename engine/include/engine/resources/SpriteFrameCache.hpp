#pragma once
// Atlases in the property-list sprite-sheet format: a dictionary "frames" of frame name ->
// {frame "{{x,y},{w,h}}", offset "{x,y}", rotated bool, sourceSize "{w,h}"} (format 2; the
// older keys x/y/width/height/offsetX/offsetY/originalWidth/originalHeight are read too) and
// "metadata" {textureFileName, format}. The texture is looked up next to the plist.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources/SpriteFrame.hpp"

namespace eng {

class SpriteFrameCache {
public:
    // Loads an atlas by name; loading one already loaded is harmless. A missing or corrupt
    // plist, or a missing texture, is one log line naming the file; answers false then.
    bool addSpriteFramesWithFile(const std::string& plist);
    void removeSpriteFramesFromFile(const std::string& plist);
    bool isLoaded(const std::string& plist) const { return atlases_.count(plist) != 0; }
    // Null (and one log line) when no loaded atlas has the frame.
    Ptr<SpriteFrame> spriteFrameByName(const std::string& name) const;
    Ptr<SpriteFrame> findFrame(const std::string& name) const;  // silent lookup
    void addSpriteFrame(const Ptr<SpriteFrame>& frame, const std::string& name);
    void removeAll();
    size_t frameCount() const { return frames_.size(); }

private:
    std::unordered_map<std::string, Ptr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> atlases_;  // plist -> frame names
};

// Parses the atlas property list (XML or binary) into frames over `texture`; answers false
// when it is not a sprite sheet. The texture file name of the metadata is returned.
struct AtlasFrameInfo {
    std::string name;
    Rect rect;
    bool rotated = false;
    Point offset;
    Size sourceSize;
};
struct AtlasInfo {
    std::string textureFileName;
    std::vector<AtlasFrameInfo> frames;
};
bool parseAtlas(const std::vector<uint8_t>& plistBytes, AtlasInfo& out, std::string& error);

}  // namespace eng
