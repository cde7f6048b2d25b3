#pragma once

// Helpers shared by the preset tests: documents built from pieces, files in the
// (temporary) user preset folder, and whole-parameter snapshots.

#include "support/ProcessorFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace zelv::test
{
// A preset document: XML header, root element with the given attributes and body.
inline juce::String presetDocument (const juce::String& rootAttributes, const juce::String& body,
                                    const char* lineEnd = "\r\n", const juce::String& rootTag = "ZelvaronPreset")
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + lineEnd + lineEnd + "<" + rootTag + " "
           + rootAttributes + ">" + lineEnd + body + lineEnd + "</" + rootTag + ">" + lineEnd;
}

inline juce::String paramElement (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// A "Parameters" element holding the given (id, value text) pairs.
inline juce::String parametersElement (const std::vector<std::pair<juce::String, juce::String>>& values,
                                       const char* lineEnd = "\r\n", const juce::String& tag = "Parameters")
{
    juce::String body = "  <" + tag + ">" + lineEnd;
    for (const auto& [id, value] : values)
        body << "    " << paramElement (id, value) << lineEnd;
    return body + "  </" + tag + ">";
}

inline juce::File writeUserFile (const juce::String& relativePath, const juce::String& text)
{
    auto file = PresetManager::userFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

// Copies a file or folder from tests/presets/fixtures into the user preset folder.
inline juce::File copyFixtureToUserFolder (const juce::String& relativePath)
{
    const auto fixture = juce::File (ZELVARON_PRESET_FIXTURES).getChildFile (relativePath);
    const auto copy = PresetManager::userFolder().getChildFile (fixture.getFileName());
    copy.getParentDirectory().createDirectory();
    const bool copied = fixture.isDirectory() ? fixture.copyDirectoryTo (copy) : fixture.copyFileTo (copy);
    EXPECT_TRUE (copied) << fixture.getFullPathName();
    return copy;
}

inline juce::Array<juce::File> filesInUserFolder()
{
    return PresetManager::userFolder().findChildFiles (juce::File::findFiles, true, "*",
                                                       juce::File::FollowSymlinks::no);
}

inline std::vector<float> normalisedValues (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

inline void setAllToDefaults (juce::AudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}

// Gives every parameter a random legal value.
inline void randomise (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());
}

inline juce::StringArray names (const juce::Array<PresetManager::Preset>& presets)
{
    juce::StringArray result;
    for (const auto& preset : presets)
        result.add (preset.name);
    return result;
}

inline PresetManager::Preset userEntry (const juce::File& file)
{
    PresetManager::Preset preset;
    preset.name = file.getFileNameWithoutExtension();
    preset.category = "FX";
    preset.file = file;
    return preset;
}
} // namespace zelv::test
