#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelv
{
// STAND-IN until the value popups land: the read-out child the editor creates
// hidden, with the panel typeface. It draws nothing yet.
class ValuePopup : public juce::Component
{
public:
    juce::Typeface::Ptr typeface;
    juce::String text;
};
} // namespace zelv
