#pragma once

#include "ui/assets/Assets.h"

#include <juce_core/juce_core.h>

namespace zelv
{
class ZipMemberReader;
}

#include <vector>

// The steps that build an asset store, in order: read the archive members,
// make the typeface, decode the pictures, place the layout sprites, then add
// the derived sprites (DerivedSprites.h). Assets runs them all; they are
// separate so that each can be measured and tested alone.
namespace zelv::assetload
{
inline constexpr const char* layoutMemberName = "ui_layout.json";
inline constexpr const char* fontMemberName = "BarlowCondensed-SemiBold.ttf";

// One element of the layout file: sprite name, picture member and canvas rectangle.
struct LayoutElement
{
    juce::String name, file;
    float x = 0, y = 0, w = 0, h = 0;
};

// The elements of all sections in file order. Unreadable layouts give none.
std::vector<LayoutElement> parseLayout (const juce::MemoryBlock& json);

// The whole member whose full name equals `name` exactly (the first such entry
// in archive order); empty when there is none, it cannot be read or it is
// larger than a member may be (see ZipMemberReader).
juce::MemoryBlock readMember (juce::ZipFile& archive, ZipMemberReader& reader, const juce::String& name);

struct ArchiveContents
{
    juce::MemoryBlock font;
    std::vector<LayoutElement> elements;
    std::vector<juce::MemoryBlock> pictures; // one per distinct picture member
    std::vector<size_t> pictureOfElement; // index into `pictures` for each element
};

// Reads the font, the layout and every picture member the layout names.
ArchiveContents readArchive (const void* archiveData, size_t archiveSize);

// Null unless the bytes pass the font check and the platform opens them.
juce::Typeface::Ptr makeTypeface (const juce::MemoryBlock& fontData);

// A picture from PNG, JPEG or GIF bytes; invalid for fewer than 5 bytes,
// unrecognised or broken data, or a picture too large to hold.
juce::Image decodePicture (const void* data, size_t size);

// Decodes every block, on several threads; returns when all are done. The
// result is the same as decoding them one by one.
std::vector<juce::Image> decodePictures (const std::vector<juce::MemoryBlock>& blocks);

// The layout sprites: each element whose picture decoded, later elements
// replacing earlier ones of the same name.
std::map<juce::String, Sprite> placeSprites (const ArchiveContents& contents, const std::vector<juce::Image>& pictures);

// Largest picture accepted, in pixels (the background is 5700 x 4200).
inline constexpr juce::int64 maxPicturePixels = 64 * 1024 * 1024;
inline constexpr int maxPictureSide = 16384;
} // namespace zelv::assetload
