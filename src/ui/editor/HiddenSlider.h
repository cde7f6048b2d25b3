#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelv
{
// The invisible slider laid over a painted knob or fader: it takes the mouse
// and drives its parameter through an attachment, and paints nothing. An
// inverted slider maps the start of its track to the maximum.
class HiddenSlider : public juce::Slider
{
public:
    ~HiddenSlider() override = default;

    void paint (juce::Graphics&) override {}
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    bool inverted = false;
};

// The look of every hidden slider: the framework's, except that the thumb
// radius comes from the slider's "thumbPx" property (a fader's thumb
// half-length in pixels, set on every resize), so the track stops where the
// painted thumb does. Knob sliders have no such property: radius 0.
class HiddenLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ~HiddenLookAndFeel() override = default;

    int getSliderThumbRadius (juce::Slider& slider) override;

    static inline const juce::Identifier thumbPxProperty { "thumbPx" };
};
} // namespace zelv
