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

// The pixels of two paints of one size agree when each pixel of either lies,
// per channel and within `tolerance`, inside the range its 3 x 3
// neighbourhood spans in the other (a shift of up to 1 device pixel). Returns
// the number of pixels that do not.
int countDisagreeingPixels (const juce::Image& a, const juce::Image& b, int tolerance);
} // namespace editortest
