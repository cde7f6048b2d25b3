#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelv
{
// The read-out laid over the panel while a knob or fader moves: the value as
// text, on the dial picture turned towards its control (sprite-shaped) or on
// a plain disc or box. It takes no mouse clicks; the editor sizes, fills and
// shows it, and hides it after a deadline.
class ValuePopup : public juce::Component
{
public:
    // Where a plain read-out sits relative to its control or anchor.
    enum class Place
    {
        knob,
        fader,
        centred,
        below,
        above,
        right,
        left
    };

    void paint (juce::Graphics&) override;

    // The read-out's font: the panel typeface at `height`, the default font without one.
    static juce::Font fontFor (const juce::Typeface::Ptr& typeface, float height);

    juce::Typeface::Ptr typeface; // the panel font; may be null
    juce::String text;
    juce::Image image; // valid: sprite-shaped; else a plain disc or box
    float pivotX = 0.0f, pivotY = 0.0f; // the picture's point placed on the popup's centre
    float imageRadius = 0.0f; // radius of the dial in the picture, in its pixels
    float angle = 0.0f; // degrees
    float radius = 0.0f; // sprite-shaped read-out, pixels
    float fontHeight = 0.0f;
    bool circular = false; // a plain read-out: disc or rounded box
};
} // namespace zelv
