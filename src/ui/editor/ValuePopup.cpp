/*
 * Paints the value read-out in one of two shapes. With a valid image, it draws the dial picture
 * faintly, turned and scaled so that its dial matches the read-out radius, then rings it with an
 * outline. Otherwise it fills and strokes a disc or rounded box inset by half the stroke width. In
 * both cases the text is drawn centred on top, in the panel typeface when one is set.
 */
#include "ui/editor/ValuePopup.h"

namespace zelv
{
juce::Font ValuePopup::fontFor (const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}

void ValuePopup::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto outline = juce::Colours::white.withAlpha ((juce::uint8) 0x47);

    if (image.isValid())
    {
        // The dial picture turned about its own centre and scaled to the read-out's radius.
        const auto placement = juce::AffineTransform::translation (-pivotX, -pivotY)
                                   .rotated (juce::degreesToRadians (angle))
                                   .scaled (imageRadius > 0.0f ? radius / imageRadius : 0.0f)
                                   .translated (w / 2.0f, h / 2.0f);
        g.setOpacity (0.22f);
        g.drawImageTransformed (image, placement);
        g.setOpacity (1.0f);

        // The stroke is 12% of the radius and the ring's diameter is 2r - t, so the stroke's outer
        // edge lands on the radius: r = 50 gives t = 6, d = 94, and an outer edge at 47 + 3 = 50.
        const float t = 0.12f * radius;
        const float d = 2.0f * radius - t;
        g.setColour (outline);
        g.drawEllipse (w / 2.0f - d / 2.0f, h / 2.0f - d / 2.0f, d, d, t);
    }
    else
    {
        // The area is inset by half the stroke so the whole stroke stays inside the component, and
        // the stroke is never thinner than one pixel.
        const float t = juce::jmax (1.0f, 0.07f * h);
        const juce::Rectangle<float> area { t / 2.0f, t / 2.0f, juce::jmax (0.0f, w - t), juce::jmax (0.0f, h - t) };
        juce::Path shape;
        if (circular)
            shape.addEllipse (area);
        else
            shape.addRoundedRectangle (area, 0.22f * area.getHeight());

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
        g.fillPath (shape);
        g.setColour (outline);
        g.strokePath (shape, juce::PathStrokeType (t));
    }

    // A zero, negative or NaN font height skips only the text; the shape has already been painted.
    if (text.isEmpty() || ! (fontHeight > 0.0f))
        return;
    g.setColour (juce::Colours::white);
    g.setFont (fontFor (typeface, fontHeight));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, false);
}
} // namespace zelv
