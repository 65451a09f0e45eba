// SpriteFrameCache: sprite frames by name, filled from frame lists (plists describing an atlas).
//
// The frame-list format. These are exactly the keys read here; the asset tool writes the same:
//
//   <plist version="1.0"><dict>
//     <key>frames</key><dict>
//       <key>FRAME_NAME.png</key><dict>
//         <key>frame</key><string>{{x,y},{w,h}}</string>   atlas pixels, origin top-left; w,h = the
//                                                            frame's own (unrotated) size
//         <key>offset</key><string>{ox,oy}</string>       centre of the trimmed rect minus centre of
//                                                            the source, in points, y up (default 0)
//         <key>rotated</key><false/> or <true/>           true: stored turned 90 degrees clockwise,
//                                                            covering h wide x w tall in the atlas
//         <key>sourceColorRect</key><string>{{x,y},{w,h}}</string>   optional, informational, not read
//         <key>sourceSize</key><string>{w,h}</string>     the untrimmed size (default: w,h)
//       </dict> ...
//     </dict>
//     <key>metadata</key><dict>
//       <key>format</key><integer>2</integer>
//       <key>textureFileName</key><string>NAME.png</string>
//       <key>size</key><string>{W,H}</string>
//     </dict>
//   </dict></plist>
//
// Also accepted, per frame: the older numeric keys x, y, width, height, offsetX, offsetY,
// originalWidth, originalHeight (format 0), and textureRect, textureRotated, spriteOffset,
// spriteSourceSize in place of frame, rotated, offset, sourceSize (format 3). Which set a frame uses
// is decided by the keys it has, not by metadata/format.
//
// Checks: a frame with a missing or malformed rect, a negative size, or a rect that does not lie
// inside the texture (its rotated footprint when rotated) is logged and skipped; a malformed offset or
// sourceSize is logged and replaced by its default. A file that is missing, not a plist, or has no
// frames dict is logged and adds nothing. Nothing here crashes on bad input (fuzzed by
// fuzz_framelist).
//
// Names: a frame added later under an existing name replaces the earlier one. Frames hold their
// texture; the texture itself comes through TextureCache.
// Main thread only. Depends on: Plist, TextureCache, FileUtils, SpriteFrame.
#pragma once

#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

class PlistValue;

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    // Tests only: drops every frame; the next getInstance() starts empty.
    static void destroyInstance();

    // Texture: metadata/textureFileName looked for in the plist's own directory (falling back to the
    // search paths), or, without that key, the plist's name with ".png". Returns false when nothing
    // could be read (see Checks above); true even if single frames were skipped.
    bool addSpriteFramesWithFile(const std::string& plistName);
    // With the texture named by the caller (through TextureCache), metadata ignored.
    bool addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName);
    // With a texture the caller already has (an async completion, say).
    bool addSpriteFramesWithFile(const std::string& plistName, Texture2D* texture);
    // Frame-list text already in memory; the frames are recorded as coming from `sourceName` (for
    // removeSpriteFramesFromFile and log lines). Returns how many frames were added.
    size_t addSpriteFramesWithPlistData(std::string_view plistText, Texture2D* texture, const std::string& sourceName);

    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    // nullptr when there is no frame of that name.
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }
    // Every frame name, sorted.
    std::vector<std::string> getSpriteFrameNames() const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Removes the frames this frame list added (those not replaced since by another list).
    void removeSpriteFramesFromFile(const std::string& plistName);

private:
    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string source;  // full path of the frame list it came from; "" when added directly
    };

    SpriteFrameCache() = default;
    bool addFromResolvedFile(const std::string& plistName, const std::string& fullPath, Texture2D* texture,
                             const std::string& textureName);
    // Adds the frames of a parsed list; false (logged) when it has no frames dict.
    bool addFramesFromTree(const PlistValue& root, Texture2D& texture, const std::string& source, size_t* added);

    std::map<std::string, Entry, std::less<>> frames_;
    static std::unique_ptr<SpriteFrameCache> instance_;
};

}  // namespace stage
