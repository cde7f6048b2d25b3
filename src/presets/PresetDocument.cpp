/*
 * Bounds preset text before anything parses it. Whole documents and streams are capped at
 * maxDocumentBytes, file reads accept only regular files, and listing reads just the root start
 * tag. The remaining helpers read the name, category and parameter values from a parsed root.
 * Their fallbacks give callers a name to show, a category, and only finite values.
 */
#include "presets/PresetDocument.h"

#include <cmath>
#include <filesystem>

namespace zelv::presets
{
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    // Counts UTF-8 bytes, not characters, so this is the same limit that readText applies to raw
    // bytes.
    const size_t n = text.getNumBytesAsUTF8();
    if (n > maxDocumentBytes)
        return {};
    return parseXml (text.toRawUTF8(), n);
}

std::optional<juce::String> readText (juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    // Asks for one byte beyond the limit. A stream of exactly the limit is accepted, and a longer
    // one is refused after that one extra byte without reading the rest.
    const auto numRead = in.readIntoMemoryBlock (bytes, (ssize_t) maxDocumentBytes + 1);
    if ((size_t) numRead > maxDocumentBytes)
        return std::nullopt;
    return textFromBytes (bytes.getData(), bytes.getSize());
}

std::optional<juce::String> readTextFile (const juce::File& file)
{
    std::error_code error;
    // The path is checked before any open, so folders, pipes and devices are refused; opening a
    // pipe for reading can block.
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    if (error || ! std::filesystem::is_regular_file (status))
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    return readText (in);
}

std::unique_ptr<juce::XmlElement> readPresetHead (juce::InputStream& in)
{
    if (in.getTotalLength() > (juce::int64) maxDocumentBytes)
        return {};
    auto root = readRootStartTag (in, maxDocumentBytes);
    return root != nullptr && hasPresetRoot (*root) ? std::move (root) : nullptr;
}

bool hasPresetRoot (const juce::XmlElement& root) { return root.getTagName().equalsIgnoreCase (presetRootTag); }

juce::String fileBaseName (const juce::String& fileName)
{
    // Only "/" separates components here: "a/b.c.zelvpreset" gives "b.c", and a name with no dot
    // is returned whole.
    const auto lastComponent = fileName.fromLastOccurrenceOf ("/", false, false);
    const auto dot = lastComponent.lastIndexOfChar ('.');
    return dot >= 0 ? lastComponent.substring (0, dot) : lastComponent;
}

juce::String presetName (const juce::XmlElement& root, const juce::String& fallback)
{
    const auto name = root.getStringAttribute ("name");
    return name.containsNonWhitespaceChars() ? name : fallback;
}

juce::String presetCategory (const juce::XmlElement& root) { return root.getStringAttribute ("category", "FX"); }

std::optional<float> finiteAttribute (const juce::XmlElement& element, const juce::String& attribute)
{
    if (! element.hasAttribute (attribute))
        return std::nullopt;
    // "nan", "inf" and overflowing exponents are no value; nor is what overflows a float.
    const auto number = readNumber (element.getStringAttribute (attribute));
    // Finiteness is checked after narrowing, so a value such as 1e39, which is finite as a double,
    // is refused because it overflows a float.
    if (! number || ! std::isfinite ((float) *number))
        return std::nullopt;
    return (float) *number;
}

std::optional<std::map<juce::String, float>> readParameterValues (const juce::XmlElement& root,
                                                                  const juce::String& stateType)
{
    const juce::XmlElement* state = nullptr;
    for (auto* child : root.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (stateType))
        {
            state = child;
            break;
        }
    }
    if (state == nullptr)
        return std::nullopt;

    std::map<juce::String, float> values;
    for (auto* child : state->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (paramTag))
            values[child->getStringAttribute ("id")] = finiteAttribute (*child, "value").value_or (0.0f);
    return values;
}
} // namespace zelv::presets
