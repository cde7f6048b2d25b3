#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <map>

namespace zelv
{
// One named picture and the rectangle it fills on the 5700 x 4200 design canvas.
// Copies share the picture.
struct Sprite
{
    juce::Image image; // as decoded; drawn stretched to the rectangle
    float x = 0, y = 0, w = 0, h = 0; // canvas units, origin top left
};

// Every picture the editor draws, with the panel typeface. Built once from the
// sprite archive and shared by all open editors through
// juce::SharedResourcePointer<zelv::Assets>; read-only after construction.
//
// Fonts: JUCE 7 has no FontOptions; draw with juce::Font (typeface).withHeight (h).
class Assets
{
public:
    // Reads the sprite archive embedded in the application, or the one a
    // ScopedArchiveReplacement put in its place.
    Assets();

    // Reads the given sprite archive (a ZIP). The bytes are only used during
    // construction. Bad data never throws: what cannot be read is left out.
    Assets (const void* archiveData, size_t archiveSize);

    // Keyed by sprite name (case-sensitive): layout sprites whose picture
    // decoded, then the derived sprites.
    const std::map<juce::String, Sprite> sprites;

    // The panel font; null when the font member is missing or unreadable.
    const juce::Typeface::Ptr typeface;

    // While alive, stores built by the default constructor read `archive`
    // instead of the application's own (tests draw small fingerprint sprites
    // through the editor's shared store this way). Message thread only; the
    // block must outlive the replacement.
    class ScopedArchiveReplacement
    {
    public:
        explicit ScopedArchiveReplacement (const juce::MemoryBlock& archive);
        ~ScopedArchiveReplacement();

    private:
        const juce::MemoryBlock* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedArchiveReplacement)
    };

private:
    struct Contents
    {
        std::map<juce::String, Sprite> sprites;
        juce::Typeface::Ptr typeface;
    };

    explicit Assets (Contents&&);
    static Contents load (const void* archiveData, size_t archiveSize);

    JUCE_DECLARE_NON_COPYABLE (Assets)
};
} // namespace zelv
