#pragma once

#include "ui/assets/Assets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelv
{
// The full-window layer with the credits picture over a darkened panel. While
// shown it takes every mouse action, the wheel included, so nothing reaches
// the panel beneath: a click on the logo or the address in the picture opens
// the maker's page, any other click fades the layer out.
class CreditsOverlay : public juce::Component
{
public:
    CreditsOverlay();
    ~CreditsOverlay() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Swallowed: the base classes would hand them on to the editor.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify (const juce::MouseEvent&, float) override;

    // A point in overlay pixels lies on the logo or on the address.
    bool isOverLink (juce::Point<float> position) const;

    const Sprite* panel = nullptr; // the store's "credits_pannello", not owned; null without one
    std::function<float()> scale; // the editor's drawing scale, width / 5700
    juce::Image cachedPanel; // the picture at the size it is drawn at, in physical pixels
    std::function<void()> openLink; // opens the maker's page (set by the editor)

private:
    float currentScale() const;

    JUCE_DECLARE_NON_COPYABLE (CreditsOverlay)
};
} // namespace zelv
