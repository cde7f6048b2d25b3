#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/ValueFormatting.h"

// The value popups' wiring: which controls show one, when it shows and hides,
// and filling it for one control.
using namespace zelv;
using Editor = OrviksynthAudioProcessorEditor;

namespace
{
constexpr int hideAfterReleaseMs = 700, hideAfterChangeMs = 900;

// The dial in the picture "popup_modello": its centre and radius in the picture's pixels.
constexpr float dialPivotX = 152.0f, dialPivotY = 145.0f, dialRadius = 91.0f;
} // namespace

void Editor::setupSlider (HiddenSlider& slider, const juce::String& paramId)
{
    if (isValueShownElsewhere (paramId))
    {
        slider.onValueChange = [this] { repaintAll(); };
        return;
    }

    auto* control = &slider; // the editor owns the slider and its callbacks
    slider.onValueChange = [this, control, paramId]
    { sliderValueChanged (*control, paramId, control->isMouseButtonDown(), control->isMouseOver()); };
    slider.onDragStart = [this, control, paramId]
    {
        // Held: the popup stays until the release.
        showValuePopup (*control, paramId);
        clearPopupDeadline();
    };
    slider.onDragEnd = [this] { armPopupDeadline (hideAfterReleaseMs); };
}

void Editor::sliderValueChanged (juce::Slider& slider, const juce::String& paramId, bool pressed, bool hovered)
{
    repaintAll();
    // A change from elsewhere (host, preset) under the resting pointer shows it too.
    if (! pressed && ! hovered)
        return;
    showValuePopup (slider, paramId);
    if (! pressed)
        armPopupDeadline (hideAfterChangeMs);
}

juce::String Editor::formatValue (const juce::String& paramId) const
{
    return formatParameterValue (paramId, audioProcessor.apvts.getParameter (paramId), rawValue (paramId));
}

void Editor::showValuePopup (juce::Slider& slider, const juce::String& paramId)
{
    const auto text = formatValue (paramId);
    const auto* dial = findSprite ("popup_modello");
    const bool isKnob =
        std::any_of (knobs.begin(), knobs.end(), [&slider] (const Knob& knob) { return knob.slider == &slider; });

    const auto layout =
        layoutValuePopup ({ paramId, canvasScale(), isKnob, slider.getBounds(), dial != nullptr },
                          [this, &text] (float height) { return measureTextWidth (assets->typeface, text, height); });

    // Fields a plain read-out does not use keep their values; paint ignores them.
    valuePopup.text = text;
    valuePopup.fontHeight = layout.fontHeight;
    valuePopup.circular = layout.circular;
    valuePopup.image = {};
    if (layout.shaped)
    {
        valuePopup.image = dial->image;
        valuePopup.pivotX = dialPivotX;
        valuePopup.pivotY = dialPivotY;
        valuePopup.imageRadius = dialRadius;
        valuePopup.angle = layout.angle;
        valuePopup.radius = layout.radius;
    }

    valuePopup.setBounds (layout.bounds);
    valuePopup.setVisible (true);
    valuePopup.repaint();
    valuePopup.toFront (false);
}
