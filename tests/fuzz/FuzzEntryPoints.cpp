/*
 * Feeds raw bytes to each reader of outside data the way the app runs it, and reports whether the
 * reader accepted them. The preset and state readers share one processor held by a Rig, which
 * points HOME at a fresh temporary folder for as long as the processor lives. ScopedRig creates
 * and deletes that rig around a replay; without one, processor() creates it on first use and keeps
 * it. Typefaces from the archive and font readers go through exercise, and every byte of a decoded
 * picture's pixels is read.
 */
#include "fuzz/FuzzEntryPoints.h"

#include "presets/PresetDocument.h"
#include "processor/PluginProcessor.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/Assets.h"

#include <atomic>
#include <cstdlib>
#include <limits>

namespace zelv::fuzz
{
namespace
{
// A processor with HOME in a fresh folder, so no real user presets are scanned.
struct Rig
{
    Rig()
    {
        // The folder has to exist before HOME names it, because the TemporaryFile only picks a
        // path.
        home.getFile().createDirectory();
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        // Built only after HOME is switched, so anything the processor reads from the user folder
        // comes from the empty temporary one.
        processor = std::make_unique<OrviksynthAudioProcessor>();
    }

    ~Rig()
    {
        // The processor goes first, and only then are HOME restored and the folder removed, so it
        // never runs against a deleted home.
        processor.reset();
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    // Default member initialisers run before the constructor body, so this captures HOME before it
    // is replaced. The GUI initialiser is declared first, so it is destroyed last.
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::TemporaryFile home { "zelvaron-fuzz-home" };
    std::unique_ptr<OrviksynthAudioProcessor> processor;
};

// At most one rig exists at a time, and ScopedRig asserts that none is present before it makes its
// own.
Rig* currentRig = nullptr;

OrviksynthAudioProcessor& processor()
{
    if (currentRig == nullptr)
        currentRig = new Rig(); // a fuzzing run keeps it until the process ends
    return *currentRig->processor;
}

// Uses a typeface as the editor's value texts do: layout, outlines, widths.
void exercise (const juce::Typeface::Ptr& typeface)
{
    const juce::Font font = juce::Font (typeface).withHeight (37.0f);
    juce::String text;
    // Adds every printable ASCII character from space to tilde, 95 in all.
    for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
        text += juce::String::charToString (c);
    text += juce::String::fromUTF8 ("\xc3\x97\xe2\x88\x92\xc2\xb0\xc2\xb5\xe6\x97\xa5");

    juce::GlyphArrangement glyphs;
    // Layout, outline and width are computed only for the work they do, and each result is
    // discarded.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    (void) font.getStringWidthFloat (text);
    (void) path.getBounds();
}
} // namespace

ScopedRig::ScopedRig()
{
    jassert (currentRig == nullptr);
    currentRig = new Rig();
}

ScopedRig::~ScopedRig()
{
    delete currentRig;
    currentRig = nullptr;
}

bool presetDocument (const uint8_t* data, size_t size)
{
    // Listed as the user folder's scan reads a file: its root's start tag alone.
    juce::MemoryInputStream head (data, size, false);
    (void) presets::readPresetHead (head);

    // A second stream is needed because the head read has already advanced the first one.
    juce::MemoryInputStream in (data, size, false);
    const auto text = presets::readText (in);
    if (! text)
        return false;

    const auto root = presets::parseDocument (*text);
    if (root == nullptr || ! presets::hasPresetRoot (*root))
        return false;

    // Loaded as the app loads a preset: every parameter set from the document.
    PresetManager::Preset preset;
    preset.name = presets::presetName (*root, "Fuzz");
    preset.category = presets::presetCategory (*root);
    preset.isFactory = true;
    preset.xmlText = *text;
    processor().presetManager.load (preset);
    return true;
}

bool pluginState (const uint8_t* data, size_t size)
{
    auto& p = processor();
    // A name that no accepted state leaves in place, so a changed name after the restore shows the
    // block was taken.
    const juce::String untouched = "\x01untouched";
    p.currentPresetName = untouched;
    // setStateInformation takes an int size, so larger inputs are cut short; a 3 GiB input is read
    // only up to its first 2147483647 bytes.
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    juce::MemoryBlock saved;
    // Saving after the restore also runs the writer over whatever state the block produced.
    p.getStateInformation (saved);
    return p.currentPresetName != untouched;
}

bool archive (const uint8_t* data, size_t size)
{
    const bool presetsRead = ! PresetManager::readFactoryArchive (data, size).isEmpty();
    // The same bytes go to both archive readers, so a single input can reach either parser.
    Assets assets (data, size);
    if (assets.typeface != nullptr)
        exercise (assets.typeface);
    return presetsRead || ! assets.sprites.empty() || assets.typeface != nullptr;
}

bool layout (const uint8_t* data, size_t size)
{
    juce::MemoryBlock block (data, size);
    return ! assetload::parseLayout (block).empty();
}

bool picture (const uint8_t* data, size_t size)
{
    const juce::Image image = assetload::decodePicture (data, size);
    if (! image.isValid())
        return false;
    // Read every pixel, as the derived sprites and the display cache do.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint32 sum = 0;
    for (int y = 0; y < pixels.height; ++y)
    {
        const juce::uint8* line = pixels.getLinePointer (y);
        // Each row covers width times pixelStride bytes, and any padding after that in a line is
        // not read.
        for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
            sum += line[i];
    }
    // The unsigned sum, which may wrap, is stored in a static so the reads have an effect outside
    // the function.
    static std::atomic<juce::uint32> sink;
    sink += sum;
    return true;
}

bool font (const uint8_t* data, size_t size)
{
    juce::MemoryBlock block (data, size);
    const auto typeface = assetload::makeTypeface (block);
    if (typeface == nullptr)
        return false;
    exercise (typeface);
    return true;
}
} // namespace zelv::fuzz
