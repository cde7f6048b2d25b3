#pragma once

#include "ui/editor/HiddenSlider.h"

#include <functional>

// The editor's control records, held by value in its tables. Positions are
// canvas units.
namespace zelv
{
// A rotary control: its hidden slider covers the square of side 2 x radius
// centred on (x, y).
struct Knob
{
    HiddenSlider* slider = nullptr; // owned by the editor's slider list
    juce::String paramId;
    float x = 0, y = 0, radius = 0;
};

// A linear control whose thumb runs from `start` (slider proportion 0) to `end`.
struct Fader
{
    HiddenSlider* slider = nullptr;
    juce::String paramId;
    juce::Point<float> start, end;
    juce::String sprite; // the thumb sprite
};

// A clickable area; the first zone in table order that holds a click runs its action.
struct ClickZone
{
    juce::Rectangle<float> area;
    std::function<void()> action;
};
} // namespace zelv
