/*
 * Inverted sliders flip the track mapping in both directions, so drags and drawn positions agree.
 * The thumb radius comes from a per-slider property.
 */
#include "ui/editor/HiddenSlider.h"

namespace zelv
{
double HiddenSlider::proportionOfLengthToValue (double proportion)
{
    return juce::Slider::proportionOfLengthToValue (inverted ? 1.0 - proportion : proportion);
}

double HiddenSlider::valueToProportionOfLength (double value)
{
    const double p = juce::Slider::valueToProportionOfLength (value);
    return inverted ? 1.0 - p : p;
}

int HiddenLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // A slider without the property gets radius 0.
    return (int) slider.getProperties().getWithDefault (thumbPxProperty, 0);
}
} // namespace zelv
