#include "presets/PresetDocument.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace zelv::presets
{
namespace
{
// Finds literal from position `from`; returns the position after it, or n when absent.
size_t skipPast (const char* text, size_t n, size_t from, const char* literal)
{
    const size_t length = std::strlen (literal);
    for (size_t i = from; i + length <= n; ++i)
        if (std::memcmp (text + i, literal, length) == 0)
            return i + length;
    return n;
}

bool startsWithAt (const char* text, size_t n, size_t at, const char* literal)
{
    const size_t length = std::strlen (literal);
    return at + length <= n && std::memcmp (text + at, literal, length) == 0;
}
} // namespace

bool isSafeToParse (const juce::String& text)
{
    const size_t n = text.getNumBytesAsUTF8();
    if (n > maxDocumentBytes)
        return false;

    // Markup characters are single bytes in UTF-8, so the raw bytes can be scanned.
    const char* s = text.toRawUTF8();
    int depth = 0;
    size_t i = 0;

    while (i < n)
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWithAt (s, n, i, "<!--"))
        {
            i = skipPast (s, n, i + 4, "-->");
        }
        else if (startsWithAt (s, n, i, "<![CDATA["))
        {
            i = skipPast (s, n, i + 9, "]]>");
        }
        else if (startsWithAt (s, n, i, "<!"))
        {
            // DOCTYPE and entity declarations: no preset needs them, and the parser's
            // entity expansion is not something to expose to arbitrary files.
            return false;
        }
        else if (startsWithAt (s, n, i, "<?"))
        {
            i = skipPast (s, n, i + 2, "?>");
        }
        else if (startsWithAt (s, n, i, "</"))
        {
            // Never below zero, so stray closing tags cannot hide deeper nesting later.
            depth = std::max (0, depth - 1);
            i = skipPast (s, n, i + 2, ">");
        }
        else
        {
            if (++depth > maxElementDepth)
                return false;

            size_t j = i + 1;
            char quote = 0;
            for (; j < n; ++j)
            {
                const char c = s[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
            }

            if (j >= n)
                break;
            if (s[j - 1] == '/')
                depth = std::max (0, depth - 1);
            i = j + 1;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    if (! isSafeToParse (text))
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::optional<juce::String> readText (juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    const auto numRead = in.readIntoMemoryBlock (bytes, (ssize_t) maxDocumentBytes + 1);
    if ((size_t) numRead > maxDocumentBytes)
        return std::nullopt;
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

std::optional<juce::String> readTextFile (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    if (error || ! std::filesystem::is_regular_file (status))
        return std::nullopt;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    return readText (in);
}

bool hasPresetRoot (const juce::XmlElement& root) { return root.getTagName().equalsIgnoreCase (presetRootTag); }

juce::String presetName (const juce::XmlElement& root, const juce::String& fileName)
{
    if (root.hasAttribute ("name"))
        return root.getStringAttribute ("name");
    const auto lastComponent = fileName.fromLastOccurrenceOf ("/", false, false);
    const auto dot = lastComponent.lastIndexOfChar ('.');
    return dot >= 0 ? lastComponent.substring (0, dot) : lastComponent;
}

juce::String presetCategory (const juce::XmlElement& root) { return root.getStringAttribute ("category", "FX"); }

std::optional<float> finiteAttribute (const juce::XmlElement& element, const juce::String& attribute)
{
    if (! element.hasAttribute (attribute))
        return std::nullopt;
    // JUCE reads "nan", "inf" and overflowing exponents; none of them is a value.
    const auto value = (float) element.getDoubleAttribute (attribute);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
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
