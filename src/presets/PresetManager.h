#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

// The preset library: the factory bank read once from the resource archive,
// the user presets found in the user preset folder on every listing (a file
// is read again only once it has changed), the two orderings, loading into
// the parameter store and saving user presets. Message thread only.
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

    // Every preset file under the user folder, in natural name order. Files are
    // listed from their root element's start tag; the rest is read when one loads.
    juce::Array<Preset> getUserPresets() const;
    // Factory and user presets in natural name order; a user preset shadows the
    // factory preset of exactly the same name.
    juce::Array<Preset> getAllByName() const;
    // The by-name list grouped by category in menu order, unknown categories last.
    juce::Array<Preset> getAllInMenuOrder() const;

    // Applies the preset to every parameter (defaults for those it lacks) and
    // returns its name; returns an empty string and changes nothing when the
    // document is unusable (a listed file may have been damaged or removed since).
    juce::String load (const Preset& preset);

    // Writes the current parameters as a user preset: over the file of the user
    // preset of exactly this name wherever it lies, else a new file at the top
    // of the user folder. Fails with a text for the user.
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
    // What the user folder's files said when last read, so that a listing reads
    // only files that are new or have changed. Message thread only.
    class UserFolderCache
    {
    public:
        // The user presets under the folder in natural name order.
        juce::Array<Preset> list (const juce::File& folder);
        // Reads this file again at the next listing, however little its time moved.
        void forget (const juce::File& file);

    private:
        // Which file (device and inode), its size and its modification time in nanoseconds.
        struct Stamp
        {
            juce::uint64 device = 0, inode = 0;
            juce::int64 size = 0, modified = 0;
            bool operator== (const Stamp& o) const noexcept
            {
                return device == o.device && inode == o.inode && size == o.size && modified == o.modified;
            }
        };

        struct Entry
        {
            Stamp stamp;
            bool readable = false, isPreset = false;
            juce::String name, category;
            juce::uint64 lastListing = 0;
        };

        std::unordered_map<std::string, Entry> files; // by path
        juce::Array<Preset> byName; // the presets among them
        juce::uint64 listing = 0;
    };

    void loadFactoryPresets();
    void applyValues (const std::map<juce::String, float>& values);

    mutable UserFolderCache userFolderCache;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
