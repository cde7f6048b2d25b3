#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

// The preset library: the factory bank read once from the resource archive,
// the user presets found afresh in the user preset folder on every listing,
// the two orderings, loading into the parameter store and saving user presets.
// Message thread only.
class PresetManager
{
public:
    struct Preset
    {
        juce::String name;
        juce::String category;
        bool isFactory = false;
        juce::File file; // user presets only
        juce::String xmlText; // factory presets only: the whole document
    };

    // The seven categories in menu order; also the save dialog's choices.
    static const juce::StringArray categories;

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    // The user's music folder / Ombrisk / Zelvaron / Presets (not created here).
    static juce::File userFolder();

    // Every preset file under the user folder, parsed afresh, in natural name order.
    juce::Array<Preset> getUserPresets() const;
    // Factory and user presets in natural name order; a user preset shadows the
    // factory preset of exactly the same name.
    juce::Array<Preset> getAllByName() const;
    // The by-name list grouped by category in menu order, unknown categories last.
    juce::Array<Preset> getAllInMenuOrder() const;

    // Applies the preset to every parameter (defaults for those it lacks) and
    // returns its name; returns an empty string and changes nothing when the
    // document is unusable.
    juce::String load (const Preset& preset);

    // Writes the current parameters as a user preset; fails with a text for the user.
    juce::Result saveUserPreset (const juce::String& name, const juce::String& category);

    // Index of the last factory preset of exactly this name, or -1.
    int programIndexOf (const juce::String& name) const;

    // The preset documents of a ZIP archive in factory order: members named
    // *.zelvpreset that parse, whatever their root element.
    static juce::Array<Preset> readFactoryArchive (const void* data, size_t size);

    // The writer's two halves, shared with the factory-bank authoring tool.
    std::unique_ptr<juce::XmlElement> createDocument (const juce::String& name, const juce::String& category) const;
    // Writes through a temporary file in the target's folder that replaces the
    // target only once all of it is on disk; false, with the target untouched, otherwise.
    static bool writeDocument (const juce::XmlElement& document, const juce::File& target);

    juce::AudioProcessorValueTreeState& apvts;
    juce::Array<Preset> factoryPresets;

private:
    void loadFactoryPresets();
    void applyValues (const std::map<juce::String, float>& values);

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
