#pragma once

// Reading preset documents and the plugin state's XML safely: untrusted text
// is size-checked and parsed by expat (XmlReading.h), never by JUCE's parser,
// and numbers that are not finite never come out of here.

#include "presets/XmlReading.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>

namespace zelv::presets
{
// A preset is a few kilobytes; anything this large is not one.
inline constexpr size_t maxDocumentBytes = 4 * 1024 * 1024;

inline const char* const presetRootTag = "ZelvaronPreset";
inline const char* const presetExtension = ".zelvpreset";
inline const char* const paramTag = "PARAM";

// The whole document's root element, or nothing when the text is too large or
// does not parse (see parseXml).
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);

// Reads a whole stream as text (see textFromBytes); nothing when it holds more
// than maxDocumentBytes or is not valid text.
std::optional<juce::String> readText (juce::InputStream& in);
// Reads a regular file (no devices, pipes or folders) as text, bounded as above.
std::optional<juce::String> readTextFile (const juce::File& file);

// The root element of a preset document without its children, read only up
// to the end of the root's start tag (see readRootStartTag): what listing a
// preset needs. Nothing unless the stream holds at most maxDocumentBytes and
// the root is a preset's. Where the whole document reads (readText, then
// parseDocument), this agrees with its root.
std::unique_ptr<juce::XmlElement> readPresetHead (juce::InputStream& in);

bool hasPresetRoot (const juce::XmlElement& root);

// The last path component without its extension.
juce::String fileBaseName (const juce::String& fileName);
// "name" unless it is empty or only white space, else the fallback: a preset
// always goes by a name that can be shown and stepped from.
juce::String presetName (const juce::XmlElement& root, const juce::String& fallback);
// "category" when present, else "FX".
juce::String presetCategory (const juce::XmlElement& root);

// The lenient number of an attribute, narrowed to float; nothing when the
// attribute is absent or its number is not finite as a float.
std::optional<float> finiteAttribute (const juce::XmlElement& element, const juce::String& attribute);

// The ID-to-value map of the first child whose tag is stateType (ignoring case):
// one pair per "PARAM" child in document order, later IDs replacing earlier ones,
// 0 for a value that is missing or not a finite number. Nothing without a state element.
std::optional<std::map<juce::String, float>> readParameterValues (const juce::XmlElement& root,
                                                                  const juce::String& stateType);
} // namespace zelv::presets
