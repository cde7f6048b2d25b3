#pragma once

// Small synthetic sprite archives for tests and benchmarks: ZIPs built in
// memory from PNG pictures, a layout file written as text, and a real font.

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/BinaryResources.h"
#include "ui/assets/AssetLoading.h"

#include <utility>
#include <vector>

namespace assettest
{
inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

inline juce::MemoryBlock bytesOf (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (int b : bytes)
    {
        const auto byte = (juce::uint8) b;
        block.append (&byte, 1);
    }
    return block;
}

inline juce::Image filledPicture (int w, int h, juce::Colour colour,
                                  juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image image (format, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

inline juce::MemoryBlock encoded (const juce::Image& image, juce::ImageFileFormat& format)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::PNGImageFormat png;
    return encoded (image, png);
}

inline juce::MemoryBlock jpegOf (const juce::Image& image)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    return encoded (image, jpeg);
}

using Member = std::pair<juce::String, juce::MemoryBlock>;

// Members are stored in the given order; compression 0 stores, 1 to 9 deflates.
inline juce::MemoryBlock zipOf (const std::vector<Member>& members, int compression = 0)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : members)
        // No copy (the members outlive the write); copying an empty block passes null to memcpy.
        builder.addEntry (new juce::MemoryInputStream (data.getData(), data.getSize(), false), compression, name,
                          juce::Time (2024, 0, 1, 0, 0));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// JSON text of one element object.
inline juce::String elementJson (const juce::String& file, double x, double y, double w, double h)
{
    return "{ \"file\": " + juce::JSON::toString (file) + ", \"x\": " + juce::String (x)
           + ", \"y\": " + juce::String (y) + ", \"w\": " + juce::String (w) + ", \"h\": " + juce::String (h) + " }";
}

// A section: its name and its "elements" members as (name, JSON text) in order.
struct Section
{
    juce::String name;
    std::vector<std::pair<juce::String, juce::String>> elements;
};

inline juce::String layoutJson (const std::vector<Section>& sections)
{
    juce::StringArray sectionTexts;
    for (const auto& section : sections)
    {
        juce::StringArray elementTexts;
        for (const auto& [name, json] : section.elements)
            elementTexts.add (juce::JSON::toString (name) + ": " + json);

        sectionTexts.add (juce::JSON::toString (section.name) + ": { \"note\": \"remark\", \"elements\": { "
                          + elementTexts.joinIntoString (", ") + " } }");
    }
    return "{ \"canvas\": { \"w\": 5700, \"h\": 4200 }, \"sections\": { " + sectionTexts.joinIntoString (", ") + " } }";
}

// One sprite of a synthetic archive: name, canvas rectangle and picture.
struct SpriteSpec
{
    juce::String name;
    juce::Rectangle<float> rect;
    juce::Image picture;
};

// An archive with the layout file, one PNG per sprite (member name + ".png",
// all in one section) and, when not empty, the font.
inline juce::MemoryBlock archiveOf (const std::vector<SpriteSpec>& sprites, const juce::MemoryBlock& font = {},
                                    int compression = 0)
{
    Section section { "ALL", {} };
    std::vector<Member> members;
    for (const auto& s : sprites)
    {
        const juce::String file = s.name + ".png";
        section.elements.emplace_back (
            s.name, elementJson (file, s.rect.getX(), s.rect.getY(), s.rect.getWidth(), s.rect.getHeight()));
        members.emplace_back (file, pngOf (s.picture));
    }

    members.emplace_back (zelv::assetload::layoutMemberName, bytesOf (layoutJson ({ section })));
    if (! font.isEmpty())
        members.emplace_back (zelv::assetload::fontMemberName, font);

    return zipOf (members, compression);
}

// A complete TrueType font: the one in the application's archive when it has
// one, else a common system font; empty when neither exists.
inline juce::MemoryBlock realFontBytes()
{
    const auto embedded = zelv::resources::spriteArchive();
    if (! embedded.isEmpty())
    {
        const auto contents = zelv::assetload::readArchive (embedded.data, embedded.size);
        if (! contents.font.isEmpty())
            return contents.font;
    }

    for (const char* path : { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf" })
    {
        juce::MemoryBlock block;
        if (juce::File (path).loadFileAsData (block))
            return block;
    }
    return {};
}
} // namespace assettest
