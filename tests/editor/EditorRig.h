#pragma once

#include <functional>

// An editor on a real processor, drawing from a small fingerprint archive:
// one solid colour per sprite, indicators with a white mark at the top centre.
// Mouse events are synthetic and go straight to the handlers; nothing here
// needs a display.

#include <gtest/gtest.h>

#include "assets/AssetArchiveBuilder.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui/editor/PluginEditor.h"

#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editortest
{
// A colour of its own for every sprite name.
juce::Colour fingerprintColour (const juce::String& name);

// A picture of `w` x `h` pixels in the sprite's colour; indicators ("_tacca")
// are transparent but for a disc and a white mark at the top centre.
juce::Image fingerprintPicture (const juce::String& name, int w, int h);

struct SpriteRow
{
    const char* name;
    juce::Rectangle<float> rect;
};

// The sprites most tests draw, pictures at canvas size (display scale 1).
const std::vector<SpriteRow>& fingerprintRows();

// The archive of fingerprintRows() with a real font, built once.
const juce::MemoryBlock& fingerprintArchive();

// Runs every message already queued (asynchronous callbacks).
void pumpMessages();

using Editor = OrviksynthAudioProcessorEditor;

class EditorRig : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new editor on the rig's processor (several may be open at once).
    std::unique_ptr<Editor> makeEditor();

    // A processor parameter's plain value, and setting it through the host setter.
    float param (const juce::String& id) const;
    void setParamValue (const juce::String& id, float plainValue);

    // A synthetic mouse event at a canvas point (or pixel point) on `component`.
    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> pixels, int clicks = 1,
                              juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) const;
    juce::Point<float> pixelsOf (juce::Point<float> canvas) const;

    // Press and release at a canvas point on the editor.
    void clickCanvas (juce::Point<float> canvas);

    // The hidden slider of a knob or fader (throws for an ID without one).
    zelv::HiddenSlider& sliderOf (const juce::String& id) const;

    // Counts begin-gesture calls on every parameter.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override
        {
            if (starting)
                begun.push_back (index);
        }
        std::vector<int> begun;
    };
    void countGestures();
    int gesturesOn (const juce::String& id) const;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::unique_ptr<zelv::test::ScopedTemporaryHome> home;
    std::unique_ptr<zelv::Assets::ScopedArchiveReplacement> archive;
    std::unique_ptr<OrviksynthAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
    GestureCounter gestures;
    bool listening = false;
};

// The opt-in pictures on the shipped sprites: the file that `variable` names,
// none when it is unset or the app was built without its sprites.
juce::File pictureTarget (const char* variable);
void writePng (const juce::Image& image, const juce::File& file);

// An editor `width` pixels wide on the shipped sprites (not the fingerprint archive;
// the real store takes 1.5 s to build), its timer stopped, over a fresh processor
// with a temporary HOME.
struct ShippedEditor
{
    explicit ShippedEditor (int width);

    juce::ScopedJuceInitialiser_GUI gui;
    zelv::test::ScopedTemporaryHome home;
    OrviksynthAudioProcessor processor;
    std::unique_ptr<Editor> editor;
};

// The rig on the test display (Xvfb under ./test.sh) for windows, menus and
// dialogs; every test is skipped without a display.
class EditorOnDisplay : public EditorRig
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the message loop until `done` holds or a second has passed.
    static bool pumpUntil (const std::function<bool()>& done);
};
} // namespace editortest
