/*
 * Builds the plugin editor and keeps its size, child bounds and animation state in step with the
 * processor's parameters. The constructor creates the controls, sizes the editor from the width
 * stored in the processor, seeds the animation state and starts a 33 ms timer. Each resize writes
 * the new size back to the processor and lays out the knobs, faders and preset label in canvas
 * units times canvasScale. The value accessors read the processor's parameter tree and return 0
 * for an unknown id. The painting code and the target helpers build on those accessors.
 */
#include "ui/editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/assets/PixelRounding.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

#include <cmath>

using namespace zelv;

// updateDelayKnobMode and seedAnimationState run before the timer starts, so the first tick
// compares against the current values.
OrviksynthAudioProcessorEditor::OrviksynthAudioProcessorEditor (OrviksynthAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      audioProcessor (p)
{
    // The popup lets clicks through to the controls beneath it.
    valuePopup.setInterceptsMouseClicks (false, false);
    creditsOverlay.setAlwaysOnTop (true);
    creditsOverlay.panel = findSprite ("credits_pannello");
    // The scale is read on each call, so the overlay follows later resizes.
    creditsOverlay.scale = [this] { return canvasScale(); };
    creditsOverlay.openLink = [this] { openExternally (officialSite().toString (false)); };

    // The size limits below resize the editor, and every resize writes the
    // size back into the processor: keep the stored width first.
    const int storedWidth = audioProcessor.editorWidth;

    createControls();

    presetLabel.setText (audioProcessor.currentPresetName, juce::dontSendNotification);
    presetLabel.setJustificationType (juce::Justification::centred);
    presetLabel.setEditable (false, false, false);
    // Clicks reach the preset menu's zone below; a rename's text editor still gets them.
    presetLabel.setInterceptsMouseClicks (false, true);
    presetLabel.setColour (juce::Label::textColourId, juce::Colour (0xff1b1b1f));
    presetLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    presetLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    presetLabel.onTextChange = [this]
    {
        // The end of a rename: the label's text is the preset name now.
        audioProcessor.currentPresetName = presetLabel.getText();
        presetLabel.setEditable (false, false, false);
    };
    addAndMakeVisible (presetLabel);

    valuePopup.typeface = assets->typeface;
    addChildComponent (valuePopup);
    addChildComponent (creditsOverlay);

    // Every paint starts with an opaque fill: nothing behind needs painting.
    setOpaque (true);
    setResizable (true, true);
    // The aspect ratio is fixed before the limits and bounds are set, so the initial size keeps
    // the panel's proportions.
    getConstrainer()->setFixedAspectRatio (geometry::aspectRatio());
    setResizeLimits (geometry::minWidth, geometry::minHeight, geometry::maxWidth, geometry::maxHeight);

    // initialSize receives the stored width and the primary display's usable area, which is empty
    // when there is no primary display.
    const auto size = geometry::initialSize (storedWidth, primaryUserArea());
    // Only the size changes here; the current position is kept.
    setBounds (getX(), getY(), size.x, size.y);

    updateDelayKnobMode();
    seedAnimationState();
    startTimer (33);
}

OrviksynthAudioProcessorEditor::~OrviksynthAudioProcessorEditor()
{
    // A menu shown for this editor would stay up without it (its result then
    // finds no editor and does nothing).
    if (menusOpen > 0)
        juce::PopupMenu::dismissAllActiveMenus();

    // Attachments first, while every slider exists; then no slider may refer
    // to the look-and-feel, which is destroyed before them.
    attachments.clear();
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);

    // The range field must not commit into an editor being torn down.
    pbEntry.onReturnKey = nullptr;
    pbEntry.onFocusLost = nullptr;
    pbEntry.onEscapeKey = nullptr;
    // Cleared too, since a late text change would write into the processor from an editor that is
    // going away.
    presetLabel.onTextChange = nullptr;
}

std::optional<juce::Rectangle<int>> OrviksynthAudioProcessorEditor::primaryUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

void OrviksynthAudioProcessorEditor::resized()
{
    // The size is stored on every resize, so reopening the editor finds the last size.
    audioProcessor.editorWidth = getWidth();
    audioProcessor.editorHeight = getHeight();
    // The cache rebuild waits until the size has settled.
    wantedScaleSince = editorclock::stamp (nowMs());

    const float s = canvasScale();
    // Each knob's slider is a square of side 2 * radius, centred on its canvas position and scaled
    // to pixels.
    for (const auto& knob : knobs)
        knob.slider->setBounds (geometry::roundedPixels (
            { knob.x - knob.radius, knob.y - knob.radius, 2.0f * knob.radius, 2.0f * knob.radius }, s));

    for (const auto& fader : faders)
    {
        // ADSR and matrix faders have a larger thumb. At scale 0.5 their half size of 45 canvas
        // units gives the 23 pixels stored below, since 22.5 rounds up to the even 23.
        const bool bigThumb = fader.sprite == "adsr_pomello" || fader.sprite == "matrix_pomello";
        const float half = bigThumb ? 45.0f : 32.0f;
        fader.slider->getProperties().set (HiddenLookAndFeel::thumbPxProperty, roundHalfEven (half * s));

        // A fader counts as horizontal when its ends differ by at least one canvas unit in x.
        // Otherwise it is vertical and runs upward from start to end, with start.y below end.y.
        const bool horizontal = std::abs (fader.end.x - fader.start.x) >= 1.0f;
        const juce::Rectangle<float> area =
            horizontal ? juce::Rectangle<float> { fader.start.x - half, fader.start.y - 40.0f,
                                                  (fader.end.x - fader.start.x) + 2.0f * half, 80.0f }
                       : juce::Rectangle<float> { fader.start.x - 45.0f, fader.end.y - half, 90.0f,
                                                  (fader.start.y - fader.end.y) + 2.0f * half };
        fader.slider->setBounds (geometry::roundedPixels (area, s));
    }

    presetLabel.setBounds (geometry::roundedPixels (presetLabelArea, s));
    creditsOverlay.setBounds (getLocalBounds());

    // The font is set only when its height changes, at 95 canvas units scaled; without a typeface
    // the label keeps its font.
    if (assets->typeface != nullptr)
    {
        const auto font = juce::Font (assets->typeface).withHeight (95.0f * s);
        if (font != presetLabel.getFont())
            presetLabel.setFont (font);
    }
}

//==============================================================================
float OrviksynthAudioProcessorEditor::rawValue (const juce::String& id) const
{
    // An unknown id reads as 0, so every "is on" test treats it as off.
    if (const auto* value = audioProcessor.apvts.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

float OrviksynthAudioProcessorEditor::normalisedValue (const juce::String& id) const
{
    // getValue gives the 0..1 normalised position, so indicators turn evenly on skewed ranges.
    if (const auto* parameter = audioProcessor.apvts.getParameter (id))
        return parameter->getValue();
    return 0.0f;
}

// Halves round to even: 2.5 gives 2 and 3.5 gives 4.
int OrviksynthAudioProcessorEditor::intValue (const juce::String& id) const { return roundHalfEven (rawValue (id)); }

float OrviksynthAudioProcessorEditor::pwTarget (int i) const
{
    // Wave 5 is the one that draws the pulse-width picture, so it is the only wave that lights the
    // pulse-width control.
    return intValue (params::oscId (i + 1, "wave")) == 5 ? 1.0f : 0.0f;
}

float OrviksynthAudioProcessorEditor::distTarget (int i) const
{
    return rawValue (params::oscId (i + 1, "dist_send")) > 0.0005f ? 1.0f : 0.0f;
}

// i indexes the flash labels in order, cases 0..7. Unison counts as active from a voice count
// above 1.5, that is 2 or more after rounding, and any other index is never on.
bool OrviksynthAudioProcessorEditor::flashTarget (int i) const
{
    const bool unison = rawValue ("unison_voices") > 1.5f;
    const bool drift = rawValue ("drift_depth") > 0.0005f;
    const auto above = [this] (const char* id) { return rawValue (id) > 0.0005f; };

    switch (i)
    {
        case 0:
            return unison;
        case 1:
            return unison && above ("unison_detune");
        case 2:
            return unison && above ("unison_spread");
        case 3:
            return drift && above ("drift_rate");
        case 4:
        case 5:
            return drift;
        case 6:
            return above ("glide_time");
        case 7:
            return isOn ("hard_sync");
        default:
            return false;
    }
}

// Each value is weighted by its index plus one, so an exchange of values also changes the sum.
// Values 0.2 and 0.4 at the first two places give 0.2 + 0.8 = 1.0, and exchanged they give 0.4 +
// 0.4 = 0.8.
float OrviksynthAudioProcessorEditor::parameterChecksum() const
{
    // A non-finite value counts as 0: NaN never equals itself, so it would
    // look like a change on every tick.
    float sum = 0.0f;
    const auto& parameters = audioProcessor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const float v = parameters[i]->getValue();
        sum += (float) (i + 1) * (std::isfinite (v) ? v : 0.0f);
    }
    return sum;
}

void OrviksynthAudioProcessorEditor::seedAnimationState()
{
    // Seeded from the current values so that the first tick finds nothing changed.
    paramChecksum = parameterChecksum();
    masterPower = rawValue ("level") > 0.0005f ? 1.0f : 0.0f;
    // Only delay mode 1 starts with the stereo-ratio control fully shown, matching how it is faded
    // in painting.
    stereoRatioShown = intValue ("fx_delay_mode") == 1 ? 1.0f : 0.0f;

    for (int i = 0; i < 3; ++i)
    {
        oscPower[i] = rawValue (params::oscId (i + 1, "level")) > 0.0005f ? 1.0f : 0.0f;
        pwShown[i] = pwTarget (i);
        distShown[i] = distTarget (i);
    }

    shownVoiceMode = intValue ("voice_mode");
    // Packs the filter state into one code, assuming each value is 0 or 1: high-pass with a 24 dB
    // high-pass slope and a 12 dB low-pass slope gives 1 + 2 + 0 = 3.
    shownFilterCode = intValue ("filter_type") + 2 * intValue ("filter_slope_hp") + 4 * intValue ("filter_slope_lp");

    for (int n = 0; n < 2; ++n)
    {
        // The order wave, sync, retrig matches the second index of lfoFlash that the painting
        // uses.
        const char* names[] = { "wave", "sync", "retrig" };
        for (int k = 0; k < 3; ++k)
            shownLfoState[n][k] = intValue (params::lfoId (n + 1, names[k]));
    }

    for (int i = 0; i < (int) flashLabels.size(); ++i)
    {
        flashWasOn[i] = flashTarget (i);
        // Only a sustaining label that is already on starts held at 1, and its glow starts at 0.6
        // of that hold.
        flashHold[i] = flashWasOn[i] && flashLabels[(size_t) i].sustain ? 1.0f : 0.0f;
        flashGlow[i] = flashHold[i] * 0.6f;
    }
}

//==============================================================================
void OrviksynthAudioProcessorEditor::repaintPixels (juce::Rectangle<int> area)
{
    // The area is clipped to the editor first; an empty result reaches neither onRepaint nor
    // repaint.
    area = area.getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;
    // The optional hook sees each clipped area before the component is marked dirty.
    if (onRepaint)
        onRepaint (area);
    repaint (area);
}

void OrviksynthAudioProcessorEditor::repaintCanvasArea (juce::Rectangle<float> canvasArea, int margin)
{
    // The canvas rectangle is scaled, widened by the margin in pixels and limited to the local
    // bounds before it is repainted.
    repaintPixels (geometry::repaintArea (canvasArea, canvasScale(), margin, getLocalBounds()));
}

//==============================================================================
void OrviksynthAudioProcessorEditor::armPopupDeadline (int delayMs)
{
    // The deadline is stored as an absolute time on the editor clock.
    popupHideAtMs = nowMs() + (zelv::editorclock::Ms) delayMs;
    popupDeadlineArmed = true;
}

bool OrviksynthAudioProcessorEditor::isPopupDeadlinePast() const
{
    // Elapsed time must be strictly above zero, so at the exact deadline this is still false, and
    // it is always false while no deadline is armed.
    return popupDeadlineArmed && zelv::editorclock::elapsedMs (nowMs(), popupHideAtMs) > 0;
}
