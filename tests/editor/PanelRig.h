#pragma once

// Painting tests: an editor whose store holds every sprite of the shipped
// layout (names and rectangles) as a small fingerprint picture, so that each
// draw of the panel is seen in the draw trace and on the pixels, fast.

#include "editor/EditorRig.h"
#include "editor/PanelShowcase.h"

#include <vector>

namespace editortest
{
struct LayoutRow
{
    juce::String name;
    juce::Rectangle<float> rect;
};

// Names and canvas rectangles of every element of the shipped layout file
// (empty when the application has no sprite archive).
const std::vector<LayoutRow>& shippedLayout();

// The shipped layout with fingerprint pictures at a tenth of each rectangle,
// plus the eight flash labels at their areas, and the real font; built once.
const juce::MemoryBlock& panelArchive();

class PanelRig : public EditorRig
{
protected:
    void SetUp() override;

    // Every parameter at its default and a new editor seeded from them (the
    // processor starts with a factory patch).
    void resetToDefaults();

    // Paints the whole editor (or only `clip`) into a new image at the
    // editor's size and records the traces of that paint.
    juce::Image paintPanel (juce::Rectangle<int> clip = {});

    // The traces of one whole paint.
    const std::vector<Editor::DrawTrace>& tracePanel();

    // Sprite names drawn, in drawing order (drawValue left out).
    std::vector<juce::String> spritesDrawn();

    // The first trace of a sprite, null when it was not drawn.
    const Editor::DrawTrace* traceOf (const juce::String& name, int occurrence = 0) const;

    // The text drawn whose ink is centred on a canvas point (within 1 px):
    // its trace (null when none) and its text (empty when none).
    const Editor::DrawTrace* textTraceAt (juce::Point<float> canvasCentre) const;
    juce::String textAt (juce::Point<float> canvasCentre) const;

    std::vector<Editor::DrawTrace> traces;
};

// A paint agrees with a reference within 1 device pixel when, wherever the
// reference is flat over a 3 x 3 neighbourhood (no edge within 1 pixel), the
// paint matches it there within `tolerance` per channel. Edges may move by up
// to a pixel and blend differently (a picture stretched to a fractional
// rectangle also leaves faint seams where it meets a neighbour of its own
// colour); a sprite moved further, missing, or drawn in another colour or
// opacity does not agree. Returns the number of pixels that disagree (and
// where, when asked).
int countDisagreeingPixels (const juce::Image& reference, const juce::Image& paint, int tolerance,
                            std::vector<juce::Point<int>>* where = nullptr);
} // namespace editortest
