/*
 * Drives the editor with synthetic mouse and key events at canvas points scaled to pixels at 0.2
 * and checks parameter values through the rig. It covers the pitch-bend circles (dragging in
 * six-pixel steps past a dead zone, wheel steps, and a click that opens a range text field with
 * its commit and escape rules), the HQ panel, cursor choice, sync switches that swap which hidden
 * slider is visible, and the teardown of a second editor mid-gesture. The fixture records every
 * area the editor asks to repaint.
 */
#include "editor/EditorRig.h"

using namespace editortest;

namespace
{
class EditorMouse : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->setSize (1140, 840);
        editor->onRepaint = [this] (juce::Rectangle<int> r) { repaints.push_back (r); };
    }

    // press takes canvas coordinates while dragTo takes pixels; release always sends its mouse-up
    // at the pixel origin.
    void press (juce::Point<float> canvas) { editor->mouseDown (mouseAt (*editor, pixelsOf (canvas))); }
    void dragTo (juce::Point<float> pixels) { editor->mouseDrag (mouseAt (*editor, pixels)); }
    void release() { editor->mouseUp (mouseAt (*editor, {})); }

    void type (const juce::String& text, const juce::KeyPress& key)
    {
        // The text is set without notification, so only the key press below makes the field commit
        // or cancel.
        editor->pbEntry.setText (text, juce::dontSendNotification);
        editor->pbEntry.keyPressed (key);
        pumpMessages(); // the field's key callbacks arrive asynchronously
    }

    const juce::Point<float> upCircle { 350.5f, 3656.5f }, downCircle { 350.5f, 4080.0f };
    std::vector<juce::Rectangle<int>> repaints;
};
} // namespace

TEST_F (EditorMouse, PitchBendDragStepsEverySixPixels)
{
    struct Case
    {
        const char* id;
        float dragUp; // pixels
        float expected;
    };
    // Both circles range over 0 to 24 and start at 2. Movement of up to 3 pixels counts as a
    // click, and past that each 6 pixels is one step, rounded half to even: 4 / 6 = 0.67 gives 1,
    // 9 / 6 = 1.5 gives 2, and 15 / 6 = 2.5 also gives 2.
    const Case cases[] = {
        { "pitchbend_up", 3, 2 }, // inside the dead zone
        { "pitchbend_up", 4, 3 }, // 0.67 rounds to 1
        { "pitchbend_up", 9, 4 }, // 1.5 rounds to 2
        { "pitchbend_up", 15, 4 }, // 2.5 rounds to 2
        { "pitchbend_down", -60, 0 }, // 2 - 10 clamps to 0
        { "pitchbend_down", 200, 24 },
    };
    for (const auto& c : cases)
    {
        setParamValue (c.id, 2.0f);
        const auto centre = pixelsOf (juce::String (c.id) == "pitchbend_up" ? upCircle : downCircle);
        // press expects canvas coordinates, so the pixel centre is divided back by the scale.
        press (centre / editor->canvasScale());
        EXPECT_EQ (editor->pbDragParam, c.id);
        EXPECT_EQ (editor->pbDragStartValue, 2);
        dragTo (centre - juce::Point<float> (0, c.dragUp));
        EXPECT_EQ (param (c.id), c.expected) << c.id << " " << c.dragUp;
        release();
        EXPECT_TRUE (editor->pbDragParam.isEmpty());
        // Only a press that never left the dead zone opens the range field on release, and escape
        // then closes it before the next case.
        EXPECT_EQ (editor->pbEntry.isVisible(), std::abs (c.dragUp) <= 3) << "only a click opens the field";
        if (editor->pbEntry.isVisible())
            type ({}, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    // Once past the dead zone, coming back near the start still follows the mouse.
    setParamValue ("pitchbend_up", 10.0f);
    // From 10, 12 pixels up is two steps, giving 12; moving back to 1 pixel rounds 1 / 6 to 0
    // steps, giving 10 again instead of freezing in the dead zone.
    const auto centre = pixelsOf (upCircle);
    press (upCircle);
    dragTo (centre - juce::Point<float> (0, 12));
    EXPECT_EQ (param ("pitchbend_up"), 12.0f);
    dragTo (centre - juce::Point<float> (0, 1));
    EXPECT_EQ (param ("pitchbend_up"), 10.0f);
    release();
    EXPECT_FALSE (editor->pbEntry.isVisible());
}

TEST_F (EditorMouse, WheelOverACircleStepsWithinTheRange)
{
    struct Case
    {
        float start, deltaY, result;
    };
    // Any non-zero wheel delta moves one step in its direction, so 0.5 gives +1 and -0.1 gives -1,
    // clamped to 0 to 24; a zero delta changes nothing and starts no gesture.
    const Case cases[] = { { 5, 0.5f, 6 }, { 5, -0.1f, 4 }, { 24, 1, 24 }, { 0, -1, 0 }, { 5, 0, 5 } };
    for (const auto& c : cases)
    {
        setParamValue ("pitchbend_down", c.start);
        countGestures();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        editor->mouseWheelMove (mouseAt (*editor, pixelsOf (downCircle)), wheel);
        EXPECT_EQ (param ("pitchbend_down"), c.result);
        EXPECT_EQ (gesturesOn ("pitchbend_down"), c.deltaY != 0 ? 1 : 0); // at a limit it is written again
    }
    setParamValue ("pitchbend_down", 5);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1;
    // The wheel acts only over a circle; elsewhere the value stays.
    editor->mouseWheelMove (mouseAt (*editor, pixelsOf ({ 1000, 1000 })), wheel);
    EXPECT_EQ (param ("pitchbend_down"), 5.0f);
}

TEST_F (EditorMouse, RangeFieldFlows)
{
    setParamValue ("pitchbend_up", 2);
    press (upCircle);
    release();
    auto& field = editor->pbEntry;
    ASSERT_TRUE (field.isVisible());
    EXPECT_EQ (field.getParentComponent(), editor.get());
    EXPECT_EQ (editor->pbEntryParam, "pitchbend_up");
    EXPECT_EQ (field.getText(), "2");
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 1));
    // The field box scaled and taken outwards: (308.5, 3610.5, 84, 92) x 0.2.
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (61, 722, 18, 19));

    struct Case
    {
        const char* typed;
        float expected;
    };
    // Values are clamped to 24, an empty entry keeps the current value, spaces are trimmed and
    // leading zeros are read as decimal.
    const Case cases[] = { { "7", 7 }, { "99", 24 }, { "", 24 }, { " 3 ", 3 }, { "007", 7 } };
    for (const auto& c : cases)
    {
        press (upCircle);
        release();
        type (c.typed, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_FALSE (field.isVisible());
        EXPECT_EQ (param ("pitchbend_up"), c.expected) << c.typed;
    }

    // Escape hides the field and keeps the value.
    press (upCircle);
    release();
    // Escape discards "11", so the value stays at the 7 left by the last case.
    type ("11", juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (field.isVisible());
    EXPECT_EQ (param ("pitchbend_up"), 7.0f);

    // A press on the panel stores the typed value and does nothing else.
    press (upCircle);
    release();
    field.setText ("12", juce::dontSendNotification);
    setParamValue ("hard_sync", 0);
    // The press commits the typed 12 and is consumed, so the switch under it stays off.
    press ({ 3927, 1651 }); // the hard-sync switch
    EXPECT_FALSE (field.isVisible());
    EXPECT_EQ (param ("pitchbend_up"), 12.0f);
    EXPECT_EQ (param ("hard_sync"), 0.0f);
    release();

    // A press on the other circle stores the value and starts a press there.
    press (upCircle);
    release();
    field.setText ("9", juce::dontSendNotification);
    // The press commits the first circle's value and also starts a press on the other circle,
    // whose release then reopens the field for pitchbend_down.
    press (downCircle);
    EXPECT_EQ (param ("pitchbend_up"), 9.0f);
    EXPECT_EQ (editor->pbDragParam, "pitchbend_down");
    release();
    EXPECT_TRUE (field.isVisible());
    EXPECT_EQ (editor->pbEntryParam, "pitchbend_down");
}

TEST_F (EditorMouse, HqPanelOpensTogglesAndCloses)
{
    const juce::Point<float> logo { 1898, 196 }, button { 1898, 222 }, panelOnly { 1810, 100 };
    setParamValue ("hq", 1.0f);

    press (logo);
    EXPECT_TRUE (editor->hqPanelOpen);
    ASSERT_FALSE (repaints.empty());
    EXPECT_EQ (repaints.back(), juce::Rectangle<int> (355, 14, 49, 51)); // hqPanelArea x 0.2, outwards, + 4

    countGestures();
    // Each press on the switch flips hq and counts as one gesture, and the panel stays open.
    press (button);
    EXPECT_EQ (param ("hq"), 0.0f);
    EXPECT_TRUE (editor->hqPanelOpen);
    press (button);
    EXPECT_EQ (param ("hq"), 1.0f);
    EXPECT_EQ (gesturesOn ("hq"), 2);

    // A press inside the panel but off the switch only closes it, leaving hq unchanged.
    press (panelOnly); // inside the panel, outside the switch: only closes it
    EXPECT_FALSE (editor->hqPanelOpen);
    EXPECT_EQ (param ("hq"), 1.0f);

    // A press outside the panel closes it and is then handled as usual.
    press (logo);
    setParamValue ("hard_sync", 0);
    press ({ 3927, 1651 });
    EXPECT_FALSE (editor->hqPanelOpen);
    EXPECT_EQ (param ("hard_sync"), 1.0f);
}

TEST_F (EditorMouse, CursorTable)
{
    struct Case
    {
        juce::Point<float> at;
        bool panelOpen;
        juce::MouseCursor::StandardCursorType cursor;
    };
    const Case cases[] = {
        { { 350.5f, 3656.5f }, false, juce::MouseCursor::UpDownResizeCursor },
        { { 350.5f, 4080 }, true, juce::MouseCursor::UpDownResizeCursor },
        { { 3927, 1651 }, false, juce::MouseCursor::PointingHandCursor }, // a zone
        { { 1898, 196 }, false, juce::MouseCursor::PointingHandCursor }, // the logo, panel closed
        { { 1850, 150 }, true, juce::MouseCursor::NormalCursor }, // the logo's corner, panel open
        { { 1898, 222 }, true, juce::MouseCursor::PointingHandCursor }, // the HQ switch
        { { 3000, 1000 }, false, juce::MouseCursor::NormalCursor },
    };
    for (const auto& c : cases)
    {
        // The panel state is forced directly so each case checks only the cursor that this
        // position and state choose.
        editor->hqPanelOpen = c.panelOpen;
        editor->mouseMove (mouseAt (*editor, pixelsOf (c.at)));
        EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (c.cursor)) << c.at.toString();
    }
}

TEST_F (EditorMouse, SyncSwitchesChooseWhichControlTakesTheMouse)
{
    // Looks in both knobs and faders, and reports false for an ID that has neither.
    const auto visible = [this] (const juce::String& id)
    {
        for (auto& k : editor->knobs)
            if (k.paramId == id)
                return k.slider->isVisible();
        for (auto& f : editor->faders)
            if (f.paramId == id)
                return f.slider->isVisible();
        return false;
    };

    for (const char* id : { "fx_delay_sync", "lfo1_sync", "lfo2_sync" })
        setParamValue (id, 0.0f);
    // The sync parameters were changed directly, so the knob mode is refreshed by hand before it
    // is checked.
    editor->updateDelayKnobMode();
    EXPECT_TRUE (visible ("fx_delay_time"));
    EXPECT_FALSE (visible ("fx_delay_note"));
    clickCanvas ({ 4887, 3072 }); // delay synced
    EXPECT_FALSE (visible ("fx_delay_time"));
    EXPECT_TRUE (visible ("fx_delay_note"));

    EXPECT_TRUE (visible ("lfo2_rate"));
    clickCanvas ({ 4292.7f + 987, 2643 }); // LFO 2 sync on
    EXPECT_FALSE (visible ("lfo2_rate"));
    EXPECT_TRUE (visible ("lfo2_note"));
    EXPECT_TRUE (visible ("lfo1_rate"));

    // setParam on an unknown ID still updates and repaints.
    repaints.clear();
    // Even without a matching control, setParam asks for one repaint of the whole editor.
    editor->setParam ("no_such", 1.0f);
    ASSERT_EQ (repaints.size(), 1u);
    EXPECT_EQ (repaints[0], editor->getLocalBounds());
}

TEST_F (EditorMouse, SharedStoreAndCleanTeardown)
{
    auto second = makeEditor();
    EXPECT_EQ (&editor->assets.get(), &second->assets.get());
    EXPECT_EQ (second->assets.getReferenceCount(), 2);

    // Mid-drag on a hidden slider and on a circle, with the range field open.
    auto& slider = *second->knobs[0].slider;
    // Leaves the second editor with a drag in progress on a hidden slider and a press held on the
    // down circle while the range field is open, then destroys it; pumping messages afterwards
    // flushes anything it left queued.
    slider.mouseDown (mouseAt (slider, { 5, 5 }));
    slider.mouseDrag (mouseAt (slider, { 5, -20 }));
    second->mouseDown (mouseAt (*second, upCircle * second->canvasScale()));
    second->mouseUp (mouseAt (*second, upCircle * second->canvasScale()));
    ASSERT_TRUE (second->pbEntry.isVisible());
    second->mouseDown (mouseAt (*second, downCircle * second->canvasScale()));
    second.reset();
    pumpMessages();

    // Only the first editor still holds the shared store, and the processor keeps the width 1140.
    EXPECT_EQ (editor->assets.getReferenceCount(), 1);
    EXPECT_EQ (processor->editorWidth, 1140);
}
