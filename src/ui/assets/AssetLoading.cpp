/*
 * Unpacks the interface archive into sprites. readArchive pulls out the font, the JSON layout and
 * each picture the layout names. decodePictures then decodes those bytes on several threads, and
 * placeSprites pairs each layout element with its decoded picture under the element's name. The
 * three run in that order and share indices: pictureOfElement[i] points into both the archive's
 * picture list and the decoded images. Failed reads and decodes give empty results, so a damaged
 * archive gives fewer sprites.
 */
#include "ui/assets/AssetLoading.h"
#include "common/ZipMembers.h"
#include "presets/XmlReading.h"
#include "ui/assets/FontCheck.h"
#include "ui/assets/PictureDecoding.h"
#include "ui/assets/PngReading.h"

#include <nlohmann/json.hpp>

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
// The layout is a few levels deep; deeper documents are refused while parsing.
constexpr int maxLayoutNesting = 64;
// The layout, the font and each picture; all members together.
constexpr size_t maxMemberBytes = 64 * 1024 * 1024;
constexpr size_t maxArchiveBytes = 512 * 1024 * 1024;

using Json = nlohmann::ordered_json; // keeps members in file order, as the layout needs

// This is thrown from the parse callback to stop at the nesting limit; parseLayout catches it
// along with every other parse error.
struct TooDeep
{
};

// A number or numeric string as a finite float; anything else is 0.
float coordinate (const Json& v)
{
    // Numeric strings go through presets::readNumber; a value such as 1e40 turns into an infinite
    // float and is read as 0.
    double d = 0.0;
    if (v.is_number())
        d = v.get<double>();
    else if (v.is_string())
        d = presets::readNumber (juce::String::fromUTF8 (v.get_ref<const std::string&>().c_str())).value_or (0.0);

    const float f = (float) d;
    return std::isfinite (d) && std::isfinite (f) ? f : 0.0f;
}

// A member's value as text, as JUCE's var would give it.
juce::String text (const Json& v)
{
    // Booleans become "1" or "0"; null, arrays and objects become empty text.
    if (v.is_string())
        return juce::String::fromUTF8 (v.get_ref<const std::string&>().c_str());
    if (v.is_number_integer())
        return juce::String (v.get<juce::int64>());
    if (v.is_number_unsigned())
        return juce::String (v.get<juce::uint64>());
    if (v.is_number_float())
        return juce::String (v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? "1" : "0";
    return {};
}

// This gives null for a non-object or a missing key, so callers can chain look-ups without checks.
const Json* member (const Json& object, const char* key)
{
    if (! object.is_object())
        return nullptr;
    const auto found = object.find (key);
    return found != object.end() ? &*found : nullptr;
}

//==============================================================================
// A PNG's size from its header, so that a picture claiming a huge size is
// refused before decoding (the JPEG and GIF decoders check their own).
struct PictureSize
{
    bool known = false;
    juce::int64 width = 0, height = 0;
};

// Width and height sit big-endian at bytes 16 and 20, inside the IHDR chunk that must directly
// follow the 8-byte signature. Shorter or other data gives an unknown size.
PictureSize pngSize (const juce::uint8* d, size_t n)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (n < 24 || std::memcmp (d, signature, 8) != 0 || std::memcmp (d + 12, "IHDR", 4) != 0)
        return {};
    return { true, (juce::int64) juce::ByteOrder::bigEndianInt (d + 16),
             (juce::int64) juce::ByteOrder::bigEndianInt (d + 20) };
}

constexpr PictureLimits pictureLimits { maxPictureSide, maxPicturePixels };

bool pngSizeAcceptable (const void* data, size_t size)
{
    const auto* d = static_cast<const juce::uint8*> (data);
    const PictureSize s = pngSize (d, size);
    // An unknown size is let through, and decodePng then decides.
    return ! s.known || pictureLimits.allow (s.width, s.height);
}
} // namespace

//==============================================================================
std::vector<LayoutElement> parseLayout (const juce::MemoryBlock& json)
{
    std::vector<LayoutElement> elements;
    const auto* bytes = static_cast<const char*> (json.getData());
    if (json.isEmpty())
        return elements;

    // Validated UTF-8 (in strings; anything else outside them is a syntax error),
    // no recursion, numbers range-checked; nesting stops at the limit.
    Json root;
    try
    {
        // A syntax error or nesting deeper than 64 discards the whole layout, not just the bad
        // part.
        root = Json::parse (bytes, bytes + json.getSize(),
                            [] (int depth, Json::parse_event_t, Json&)
                            {
                                if (depth > maxLayoutNesting)
                                    throw TooDeep();
                                return true;
                            });
    }
    catch (...)
    {
        return elements;
    }

    // Only the shape sections → name → elements → name made of objects is read; anything else is
    // skipped.
    const Json* sections = member (root, "sections");
    if (sections == nullptr || ! sections->is_object())
        return elements;

    for (const auto& section : sections->items())
    {
        const Json* elementList = member (section.value(), "elements");
        if (elementList == nullptr || ! elementList->is_object())
            continue;

        for (const auto& element : elementList->items())
        {
            const Json& e = element.value();
            // A missing field reads as a static null, which coordinate turns into 0 and text into
            // empty text.
            const auto field = [&e] (const char* key) -> const Json&
            {
                static const Json none;
                const Json* found = member (e, key);
                return found != nullptr ? *found : none;
            };
            // The member's key is the element's name. ordered_json keeps elements in file order,
            // and a name used in two sections yields two elements.
            elements.push_back ({ juce::String::fromUTF8 (element.key().c_str()), text (field ("file")),
                                  coordinate (field ("x")), coordinate (field ("y")), coordinate (field ("w")),
                                  coordinate (field ("h")) });
        }
    }

    return elements;
}

juce::MemoryBlock readMember (juce::ZipFile& archive, ZipMemberReader& reader, const juce::String& name)
{
    // Names are matched case-sensitively; a missing member or a failed read gives an empty block.
    const int index = archive.getIndexOfFileName (name, false);
    if (index < 0)
        return {};
    return reader.read (index, maxMemberBytes).value_or (juce::MemoryBlock());
}

ArchiveContents readArchive (const void* archiveData, size_t archiveSize)
{
    ArchiveContents contents;
    // Null or empty data gives empty contents.
    if (archiveData == nullptr || archiveSize == 0)
        return contents;

    // The stream does not copy the bytes, so archiveData must stay valid until this function
    // returns.
    juce::MemoryInputStream stream (archiveData, archiveSize, false);
    juce::ZipFile archive (stream);
    ZipMemberReader reader (archive, archiveSize, maxArchiveBytes);

    contents.font = readMember (archive, reader, fontMemberName);
    contents.elements = parseLayout (readMember (archive, reader, layoutMemberName));

    std::map<juce::String, size_t> pictureIndex;
    for (const LayoutElement& element : contents.elements)
    {
        // Each distinct file is read once: elements naming x.png, y.png and x.png give pictures
        // [x, y] and pictureOfElement [0, 1, 0].
        auto [entry, isNew] = pictureIndex.emplace (element.file, contents.pictures.size());
        if (isNew)
            contents.pictures.push_back (readMember (archive, reader, element.file));
        contents.pictureOfElement.push_back (entry->second);
    }

    return contents;
}

juce::Typeface::Ptr makeTypeface (const juce::MemoryBlock& fontData)
{
    // Data that fails the font check gives a null typeface without reaching the system loader.
    if (! looksLikeUsableFont (fontData.getData(), fontData.getSize()))
        return {};
    return juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
}

juce::Image decodePicture (const void* data, size_t size)
{
    // Fewer than five bytes are refused before any format check.
    if (data == nullptr || size < 5)
        return {};

    // Any exception from a decoder yields an empty image.
    try
    {
        // The formats JUCE's loader recognises, in its order, each through a decoder that survives damage.
        if (takenForPng (data, size))
            return pngSizeAcceptable (data, size) ? decodePng (data, size) : juce::Image();
        if (isJpeg (data, size))
            return decodeJpeg (data, size, pictureLimits);
        if (isGif (data, size))
            return decodeGif (data, size, pictureLimits);
        return {};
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
    // Sorting indices rather than blocks keeps each result at its block's position; stable_sort
    // keeps equal sizes in input order.
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(),
                      [&] (size_t a, size_t b) { return blocks[a].getSize() > blocks[b].getSize(); });

    std::atomic<size_t> next { 0 };
    const auto work = [&]
    {
        // Each increment of the atomic next hands one index to exactly one thread, so each slot of
        // pictures has a single writer.
        for (size_t i = next++; i < order.size(); i = next++)
        {
            const juce::MemoryBlock& block = blocks[order[i]];
            pictures[order[i]] = decodePicture (block.getData(), block.getSize());
        }
    };

    // The count is capped at eight threads and at the number of pictures; with no blocks it is 0,
    // and work() below returns at once.
    const size_t numThreads =
        std::min<size_t> ({ (size_t) juce::jmax (1, juce::SystemStats::getNumCpus()), size_t { 8 }, order.size() });
    std::vector<std::thread> helpers;
    // The loop starts at 1 because the calling thread is also a worker.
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
    // Joining before returning keeps blocks, pictures and next alive while the helpers still
    // reference them.
    for (auto& helper : helpers)
        helper.join();

    return pictures;
}

std::map<juce::String, Sprite> placeSprites (const ArchiveContents& contents, const std::vector<juce::Image>& pictures)
{
    std::map<juce::String, Sprite> sprites;

    for (size_t i = 0; i < contents.elements.size(); ++i)
    {
        // pictures must be the result of decodePictures on contents.pictures, so that the indices
        // match.
        const juce::Image& picture = pictures[contents.pictureOfElement[i]];
        if (! picture.isValid())
            continue;

        const LayoutElement& e = contents.elements[i];
        // Elements sharing a name overwrite each other, and the later one wins.
        sprites[e.name] = Sprite { picture, e.x, e.y, e.w, e.h };
    }

    return sprites;
}
} // namespace zelv::assetload
