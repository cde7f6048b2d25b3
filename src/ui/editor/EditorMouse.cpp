/*
 * Handles the mouse over the editor. Pointer positions are divided by canvasScale() so that hits
 * are tested in canvas units against the tables in EditorTables. A press on a pitch-bend circle
 * stores the drag state (pbDragParam, its start Y and start value, and a moved flag). mouseDrag
 * reads that state and mouseUp clears it. A press and release with no drag opens the range field,
 * and closePbEntry commits the field to pbEntryParam. Every parameter write goes through setParam,
 * which also updates which delay and LFO controls are shown, then repaints.
 */
#include "processor/PluginProcessor.h"
#include "ui/assets/PixelRounding.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

// Mouse handling outside the hidden sliders: the pitch-bend circles and their
// range field, the HQ panel under the logo and the click zones.
using namespace zelv;

namespace
{
// Drag tuning. A drag only counts after 3 pixels of vertical travel, each 6 pixels is one step,
// and values stay within 0..24. The travel is measured in window pixels, not canvas units.
constexpr int pbDeadZonePx = 3, pbPixelsPerStep = 6, pbMax = 24;

// Returns the circle whose centre lies strictly within pitchBendRadius of p, with p in canvas
// units, or null if there is none.
const PitchBendCircle* circleAt (juce::Point<float> p)
{
    for (const auto& circle : pitchBendCircles) // the up circle first
        if (std::hypot (p.x - circle.x, p.y - circle.y) < pitchBendRadius)
            return &circle;
    return nullptr;
}

// Returns null for an id that belongs to no circle, so openPbEntry does nothing for it.
const PitchBendCircle* circleOf (const juce::String& id)
{
    for (const auto& circle : pitchBendCircles)
        if (id == circle.paramId)
            return &circle;
    return nullptr;
}
} // namespace

// The value is in the parameter's own range and is converted to 0..1. The begin and end gesture
// calls let the host record the change as one edit. An unknown id writes nothing but still
// refreshes control visibility and repaints.
void OrviksynthAudioProcessorEditor::setParam (const juce::String& id, float value)
{
    if (auto* parameter = audioProcessor.apvts.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
    updateDelayKnobMode();
    repaintAll();
}

// Any value that isOn counts as on goes to 0; anything else goes to 1.
void OrviksynthAudioProcessorEditor::toggleParam (const juce::String& id) { setParam (id, isOn (id) ? 0.0f : 1.0f); }

// Rounds the current value, adds the delta and clamps to 0..pbMax. For example, 24 + 1 stays 24
// and 0 - 1 stays 0.
void OrviksynthAudioProcessorEditor::stepParam (const juce::String& id, int delta)
{
    setParam (id, (float) juce::jlimit (0, pbMax, juce::roundToInt (rawValue (id)) + delta));
}

void OrviksynthAudioProcessorEditor::updateDelayKnobMode()
{
    // Each pair shares one place on the panel; only the shown one takes the mouse.
    const auto showPair = [] (auto& records, const juce::String& freeId, const juce::String& syncedId, bool synced)
    {
        for (auto& record : records)
        {
            if (record.paramId == freeId)
                record.slider->setVisible (! synced);
            else if (record.paramId == syncedId)
                record.slider->setVisible (synced);
        }
    };

    // The delay time and note knobs are swapped by the delay sync switch, and each LFO's rate and
    // note faders by its own sync switch.
    showPair (knobs, "fx_delay_time", "fx_delay_note", isOn ("fx_delay_sync"));
    for (int n = 1; n <= 2; ++n)
        showPair (faders, params::lfoId (n, "rate"), params::lfoId (n, "note"), isOn (params::lfoId (n, "sync")));
}

void OrviksynthAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position / canvasScale();
    auto shape = juce::MouseCursor::NormalCursor;

    // Priority order: circles first, then click zones or the HQ hit area. The HQ area is the
    // button while the panel is open and the logo while it is closed.
    if (circleAt (p) != nullptr)
        shape = juce::MouseCursor::UpDownResizeCursor;
    else if (std::any_of (zones.begin(), zones.end(),
                          [p] (const ClickZone& z) { return geometry::contains (z.area, p); })
             || geometry::contains (hqPanelOpen ? hqButtonArea : logoArea, p))
        shape = juce::MouseCursor::PointingHandCursor;

    setMouseCursor (shape);
}

void OrviksynthAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position / canvasScale();
    const auto* circle = circleAt (p);

    // While the field is open, any press commits and closes it. Only a press on a circle goes on
    // to start a new drag; any other press is consumed.
    if (pbEntry.isVisible())
    {
        closePbEntry();
        if (circle == nullptr)
            return;
    }

    if (circle != nullptr)
    {
        pbDragParam = circle->paramId;
        pbDragStartY = e.position.y;
        // Stored as an integer so that the drag offsets are added to a whole starting value.
        pbDragStartValue = intValue (pbDragParam);
        // Cleared so that a press without movement opens the field on release.
        pbDragMoved = false;
        return;
    }

    // With the panel open, the button toggles hq. Any other press closes the panel: a press inside
    // the panel stops there, and a press outside it falls through to the click zones.
    if (hqPanelOpen)
    {
        if (geometry::contains (hqButtonArea, p))
        {
            setParam ("hq", isOn ("hq") ? 0.0f : 1.0f);
            return;
        }
        hqPanelOpen = false;
        repaintCanvasArea (hqPanelArea, 4);
        if (geometry::contains (hqPanelArea, p))
            return;
    }
    else if (geometry::contains (logoArea, p))
    {
        hqPanelOpen = true;
        repaintCanvasArea (hqPanelArea, 4);
        return;
    }

    // The first zone whose area holds the point wins; the others are not tried.
    for (const auto& zone : zones)
        if (geometry::contains (zone.area, p))
        {
            // The action may change what the zones show; run a copy.
            const auto action = zone.action;
            if (action)
                action();
            return;
        }
}

void OrviksynthAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    // Only drags that started on a circle do anything.
    if (pbDragParam.isEmpty())
        return;

    const float dy = pbDragStartY - e.position.y; // upwards is positive
    // Once the travel passes the dead zone the drag stays live, even back inside it. Before that,
    // small jitter is ignored.
    if (std::abs (dy) > (float) pbDeadZonePx)
        pbDragMoved = true;
    else if (! pbDragMoved)
        return;

    // Example: starting value 5, dragged up 20 pixels. 20 / 6 = 3.33 rounds to 3, giving 8.
    // Dragging down 40 pixels gives -6.67, which rounds to -7 and is clamped to 0.
    const int v = juce::jlimit (0, pbMax, roundHalfEven (dy / (float) pbPixelsPerStep) + pbDragStartValue);
    // Writes only when the whole value changes, so the host does not get a gesture for every
    // pixel.
    if (v != intValue (pbDragParam))
        setParam (pbDragParam, (float) v);
}

void OrviksynthAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    // Copied: opening the field may run callbacks that clear the member.
    const juce::String pressed = pbDragParam;
    pbDragParam.clear();
    // A drag that never passed the dead zone counts as a click and opens the field.
    if (pressed.isNotEmpty() && ! pbDragMoved)
        openPbEntry (pressed);
}

void OrviksynthAudioProcessorEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto* circle = circleAt (e.position / canvasScale());
    // Each wheel event is exactly one step, whatever its size; only the sign of deltaY matters.
    if (circle == nullptr || wheel.deltaY == 0.0f)
        return;

    const int v = juce::jlimit (0, pbMax, intValue (circle->paramId) + (wheel.deltaY > 0.0f ? 1 : -1));
    setParam (circle->paramId, (float) v);
}

void OrviksynthAudioProcessorEditor::openPbEntry (const juce::String& id)
{
    const auto* circle = circleOf (id);
    if (circle == nullptr)
        return;

    pbEntryParam = id;
    const float s = canvasScale();
    // The font height is 108 canvas units scaled to pixels. Without the loaded typeface, a default
    // font of the same height is used.
    const auto font =
        assets->typeface != nullptr ? juce::Font (assets->typeface).withHeight (108.0f * s) : juce::Font (108.0f * s);
    pbEntry.setFont (font);
    pbEntry.applyFontToAllText (font);
    pbEntry.setJustification (juce::Justification::centred);
    // At most two characters, digits only.
    pbEntry.setInputRestrictions (2, "0123456789");
    pbEntry.setIndents (0, 0);
    pbEntry.setBorder ({});
    pbEntry.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    pbEntry.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    pbEntry.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    pbEntry.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    pbEntry.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff1aa8d8));
    pbEntry.setBounds (geometry::enclosingPixels (circle->fieldBox, s));
    pbEntry.setText (juce::String (intValue (id)), juce::dontSendNotification);

    pbEntry.onReturnKey = [this] { closePbEntry(); };
    // Return and focus loss both commit. Escape hides the field without committing, and the focus
    // loss that follows finds it hidden.
    pbEntry.onFocusLost = [this] { closePbEntry(); };
    pbEntry.onEscapeKey = [this]
    {
        if (pbEntry.isVisible())
        {
            pbEntry.setVisible (false);
            repaintAll();
        }
    };

    // Added only once; later openings reuse the same child.
    if (pbEntry.getParentComponent() != this)
        addChildComponent (pbEntry);
    pbEntry.setVisible (true);
    pbEntry.grabKeyboardFocus();
    repaintAll();
    // Selected after focus so that the first key typed replaces the shown value.
    pbEntry.selectAll();
}

void OrviksynthAudioProcessorEditor::closePbEntry()
{
    // The guard keeps Return followed by focus loss from committing twice.
    if (! pbEntry.isVisible())
        return;

    // Hidden first: committing repaints, and a focus loss must find it closed.
    pbEntry.setVisible (false);
    const auto text = pbEntry.getText().trim();
    // Empty text leaves the value as it was.
    if (text.isNotEmpty())
    {
        // The leading digits; more than two significant ones are past the top anyway.
        const auto digits = text.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0");
        // Examples: "05" gives "5", which is 5. "30" gives jmin(24, 30), which is 24. "00" trims
        // to "", which is 0.
        setParam (pbEntryParam, (float) (digits.length() > 2 ? pbMax : juce::jmin (pbMax, digits.getIntValue())));
    }
    repaintAll();
}

void OrviksynthAudioProcessorEditor::fadeInCredits()
{
    creditsOverlay.toFront (false);
    // An overlay that is already fully shown is not faded again. Otherwise it restarts at alpha 0
    // and fades to 1 over 220 ms, staying at its current bounds.
    if (creditsOverlay.isVisible() && juce::approximatelyEqual (creditsOverlay.getAlpha(), 1.0f))
        return;

    creditsOverlay.setAlpha (0.0f);
    creditsOverlay.setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (&creditsOverlay, creditsOverlay.getBounds(), 1.0f, 220,
                                                                 false, 1.0, 1.0);
}
