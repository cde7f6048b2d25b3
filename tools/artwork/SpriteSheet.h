#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The sprites of the panel: every section of the layout file with its
// elements, each with its picture member, canvas rectangle, pixel size and
// the routine that paints it. The layout file and the archive are written
// from this one table.
namespace art
{
// Paints a sprite in canvas units; the caller maps the canvas onto the picture.
using Painter = std::function<void (juce::Graphics&)>;

struct Element
{
    juce::String name;
    juce::String file;
    juce::Rectangle<int> rect; // canvas units
    int pixelWidth = 0, pixelHeight = 0;
    Painter paint;
    bool opaque = false; // stored without alpha

    bool isIndicator() const;
};

struct Section
{
    juce::String name;
    std::vector<Element> elements;
    juce::NamedValueSet remarks; // extra keys for people reading the layout file
};

const std::vector<Section>& spriteSheet();

// The element of that name, or null.
const Element* findElement (const juce::String& name);

// The layout file "ui_layout.json" for the sheet.
juce::String layoutJson();
} // namespace art
