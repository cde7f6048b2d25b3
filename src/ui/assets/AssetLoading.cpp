#include "ui/assets/AssetLoading.h"
#include "ui/assets/FontCheck.h"
#include "ui/assets/PngReading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <thread>

namespace zelv::assetload
{
namespace
{
// JUCE's JSON parser recurses once per nesting level and overflows the stack
// on very deep documents; a layout is a few levels deep.
constexpr int maxLayoutNesting = 64;

bool nestingWithin (const juce::String& text, int limit)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

// A number or numeric string as a finite float; anything else is 0.
float coordinate (const juce::var& v)
{
    double d = 0.0;
    if (v.isInt() || v.isInt64() || v.isDouble())
        d = (double) v;
    else if (v.isString())
        d = v.toString().getDoubleValue();

    const float f = (float) d;
    return std::isfinite (d) && std::isfinite (f) ? f : 0.0f;
}

//==============================================================================
// Picture size from the header, where the format states it, so that a picture
// claiming a huge size is refused before the decoder tries to allocate it.
struct PictureSize
{
    bool known = false;
    juce::int64 width = 0, height = 0;
};

PictureSize pngSize (const juce::uint8* d, size_t n)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (n < 24 || std::memcmp (d, signature, 8) != 0 || std::memcmp (d + 12, "IHDR", 4) != 0)
        return {};
    return { true, (juce::int64) juce::ByteOrder::bigEndianInt (d + 16),
             (juce::int64) juce::ByteOrder::bigEndianInt (d + 20) };
}

PictureSize jpegSize (const juce::uint8* d, size_t n)
{
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8)
        return {};

    size_t i = 2;
    while (i < n)
    {
        while (i < n && d[i] != 0xff) // stray bytes between markers
            ++i;
        while (i < n && d[i] == 0xff)
            ++i;
        if (i >= n)
            break;

        const juce::uint8 marker = d[i++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no length
        if (marker == 0xd9 || marker == 0xda || i + 2 > n)
            break; // image data before any frame header

        const size_t length = juce::ByteOrder::bigEndianShort (d + i);
        const bool frameHeader = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frameHeader)
        {
            if (i + 7 > n)
                break;
            return { true, (juce::int64) juce::ByteOrder::bigEndianShort (d + i + 5),
                     (juce::int64) juce::ByteOrder::bigEndianShort (d + i + 3) };
        }
        if (length < 2)
            break;
        i += length;
    }

    return { true, 0, 0 }; // no frame: the decoder cannot read it either
}

PictureSize gifSize (const juce::uint8* d, size_t n)
{
    if (n < 13 || (std::memcmp (d, "GIF87a", 6) != 0 && std::memcmp (d, "GIF89a", 6) != 0))
        return {};

    // The decoder sizes its picture from the first image descriptor.
    size_t i = 13;
    if ((d[10] & 0x80) != 0)
        i += 3 * (size_t) (2 << (d[10] & 7));

    while (i < n && d[i] != ';')
    {
        const juce::uint8 block = d[i++];
        if (block == '!')
        {
            ++i; // extension label
            while (i < n && d[i] != 0)
                i += (size_t) d[i] + 1;
            ++i;
        }
        else if (block == ',')
        {
            if (i + 9 > n)
                break;
            return { true, (juce::int64) juce::ByteOrder::littleEndianShort (d + i + 4),
                     (juce::int64) juce::ByteOrder::littleEndianShort (d + i + 6) };
        }
    }

    return { true, 0, 0 };
}

bool sizeAcceptable (const void* data, size_t size)
{
    const auto* d = static_cast<const juce::uint8*> (data);
    for (auto sniff : { pngSize, jpegSize, gifSize })
    {
        const PictureSize s = sniff (d, size);
        if (s.known)
            return s.width > 0 && s.height > 0 && s.width <= maxPictureSide && s.height <= maxPictureSide
                   && s.width * s.height <= maxPicturePixels;
    }
    return true; // not a format we know the header of: the decoder refuses it
}
} // namespace

//==============================================================================
std::vector<LayoutElement> parseLayout (const juce::MemoryBlock& json)
{
    std::vector<LayoutElement> elements;

    const juce::String text = juce::String::fromUTF8 (static_cast<const char*> (json.getData()), (int) json.getSize());
    if (text.isEmpty() || ! nestingWithin (text, maxLayoutNesting))
        return elements;

    const juce::var root = juce::JSON::parse (text);
    const juce::var sections = root.getProperty ("sections", {});
    auto* sectionList = sections.getDynamicObject();
    if (sectionList == nullptr)
        return elements;

    for (const auto& section : sectionList->getProperties())
    {
        auto* elementList = section.value.getProperty ("elements", {}).getDynamicObject();
        if (elementList == nullptr)
            continue;

        for (const auto& element : elementList->getProperties())
        {
            const juce::var& e = element.value;
            elements.push_back ({ element.name.toString(), e.getProperty ("file", {}).toString(),
                                  coordinate (e.getProperty ("x", {})), coordinate (e.getProperty ("y", {})),
                                  coordinate (e.getProperty ("w", {})), coordinate (e.getProperty ("h", {})) });
        }
    }

    return elements;
}

juce::MemoryBlock readMember (juce::ZipFile& archive, const juce::String& name)
{
    juce::MemoryBlock block;
    const int index = archive.getIndexOfFileName (name, false);
    if (index < 0)
        return block;

    if (std::unique_ptr<juce::InputStream> stream { archive.createStreamForEntry (index) })
        stream->readIntoMemoryBlock (block);

    return block;
}

ArchiveContents readArchive (const void* archiveData, size_t archiveSize)
{
    ArchiveContents contents;
    if (archiveData == nullptr || archiveSize == 0)
        return contents;

    juce::MemoryInputStream stream (archiveData, archiveSize, false);
    juce::ZipFile archive (stream);

    contents.font = readMember (archive, fontMemberName);
    contents.elements = parseLayout (readMember (archive, layoutMemberName));

    std::map<juce::String, size_t> pictureIndex;
    for (const LayoutElement& element : contents.elements)
    {
        auto [entry, isNew] = pictureIndex.emplace (element.file, contents.pictures.size());
        if (isNew)
            contents.pictures.push_back (readMember (archive, element.file));
        contents.pictureOfElement.push_back (entry->second);
    }

    return contents;
}

juce::Typeface::Ptr makeTypeface (const juce::MemoryBlock& fontData)
{
    if (! looksLikeUsableFont (fontData.getData(), fontData.getSize()))
        return {};
    return juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
}

juce::Image decodePicture (const void* data, size_t size)
{
    if (data == nullptr || size < 5 || ! sizeAcceptable (data, size))
        return {};

    try
    {
        if (takenForPng (data, size))
            return decodePng (data, size);
        return juce::ImageFileFormat::loadFrom (data, size);
    }
    catch (...)
    {
        return {};
    }
}

std::vector<juce::Image> decodePictures (const std::vector<juce::MemoryBlock>& blocks)
{
    std::vector<juce::Image> pictures (blocks.size());

    // biggest first, so the background does not finish last on its own
    std::vector<size_t> order (blocks.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(),
                      [&] (size_t a, size_t b) { return blocks[a].getSize() > blocks[b].getSize(); });

    std::atomic<size_t> next { 0 };
    const auto work = [&]
    {
        for (size_t i = next++; i < order.size(); i = next++)
        {
            const juce::MemoryBlock& block = blocks[order[i]];
            pictures[order[i]] = decodePicture (block.getData(), block.getSize());
        }
    };

    const size_t numThreads =
        std::min<size_t> ({ (size_t) juce::jmax (1, juce::SystemStats::getNumCpus()), size_t { 8 }, order.size() });
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < numThreads; ++t)
    {
        try
        {
            helpers.emplace_back (work);
        }
        catch (...)
        {
            break; // fewer threads; this one still does the rest
        }
    }

    work();
    for (auto& helper : helpers)
        helper.join();

    return pictures;
}

std::map<juce::String, Sprite> placeSprites (const ArchiveContents& contents, const std::vector<juce::Image>& pictures)
{
    std::map<juce::String, Sprite> sprites;

    for (size_t i = 0; i < contents.elements.size(); ++i)
    {
        const juce::Image& picture = pictures[contents.pictureOfElement[i]];
        if (! picture.isValid())
            continue;

        const LayoutElement& e = contents.elements[i];
        sprites[e.name] = Sprite { picture, e.x, e.y, e.w, e.h };
    }

    return sprites;
}
} // namespace zelv::assetload
