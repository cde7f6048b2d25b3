// Plugin state (the parameter tree with the editor size and preset name) and
// the host program list (the factory bank in bank order). Message thread.
#include "processor/PluginProcessor.h"

#include "presets/PresetDocument.h"

#include <cstring>
#include <map>

const char* const OrviksynthAudioProcessor::startupPresetName = "Night Courier";

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!", as the framework's binary XML form writes it
const juce::Identifier editorWidthId { "editorWidth" };
const juce::Identifier editorHeightId { "editorHeight" };
const juce::Identifier presetNameId { "presetName" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The XML of a state block, parsed only when it is safe to; nothing for any other block.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return {};

    const auto storedLength = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    const auto available = juce::jmin (storedLength, (juce::int64) sizeInBytes - 8);
    const auto* text = bytes + 8;
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, (size_t) available));
    const auto length = terminator != nullptr ? (int) (terminator - text) : (int) available;
    if (const auto xmlText = zelv::presets::textFromBytes (text, (size_t) length))
        return zelv::presets::parseDocument (*xmlText);
    return {};
}
} // namespace

void OrviksynthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (editorWidthId, editorWidth, nullptr);
    state.setProperty (editorHeightId, editorHeight, nullptr);
    state.setProperty (presetNameId, currentPresetName, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrviksynthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The new tree keeps the store's own type and holds exactly one entry per
    // parameter, in the store's order. A parameter the state has no usable value
    // for keeps its current one (replacing the tree alone would reset it).
    const auto current = apvts.copyState();
    juce::ValueTree restored (current.getType());
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        restored.setProperty (xml->getAttributeName (i), xml->getAttributeValue (i), nullptr);

    std::map<juce::String, float> stored;
    for (auto* child : xml->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (paramType.toString()) && child->hasAttribute (idProperty.toString()))
            if (const auto value = zelv::presets::finiteAttribute (*child, valueProperty.toString()))
                stored[child->getStringAttribute (idProperty.toString())] = *value;

    for (const auto& entry : current)
    {
        if (! entry.hasType (paramType))
            continue;
        const auto id = entry.getProperty (idProperty).toString();
        const auto found = stored.find (id);
        juce::ValueTree param (paramType);
        param.setProperty (idProperty, id, nullptr);
        param.setProperty (
            valueProperty,
            found != stored.end() ? juce::var ((double) found->second) : entry.getProperty (valueProperty), nullptr);
        restored.appendChild (param, nullptr);
    }

    apvts.replaceState (restored);

    // Read without JUCE's integer parsing, which overflows on long digit runs.
    const auto integerProperty = [&restored] (const juce::Identifier& id, int absent)
    { return restored.hasProperty (id) ? zelv::presets::readInt (restored[id].toString()) : absent; };
    editorWidth = integerProperty (editorWidthId, 0);
    editorHeight = integerProperty (editorHeightId, 840);
    currentPresetName = restored.getProperty (presetNameId, "Init").toString();
}

int OrviksynthAudioProcessor::getNumPrograms() { return juce::jmax (1, presetManager.factoryPresets.size()); }

int OrviksynthAudioProcessor::getCurrentProgram() { return currentProgram; }

void OrviksynthAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, presetManager.factoryPresets.size()))
        return;

    // A preset that cannot be used changes neither the program nor the name.
    const auto loadedName = presetManager.load (presetManager.factoryPresets.getReference (index));
    if (loadedName.isEmpty())
        return;

    currentProgram = index;
    currentPresetName = loadedName;
}

const juce::String OrviksynthAudioProcessor::getProgramName (int index)
{
    if (juce::isPositiveAndBelow (index, presetManager.factoryPresets.size()))
        return presetManager.factoryPresets.getReference (index).name;
    return "Init";
}

void OrviksynthAudioProcessor::changeProgramName (int, const juce::String&) {}
