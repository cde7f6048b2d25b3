#include "editor/EditorRig.h"
#include "ui/editor/EditorGeometry.h"

using namespace editortest;

namespace
{
// Windows on the test display; skipped without one.
using EditorLifecycle = EditorOnDisplay;
} // namespace

TEST_F (EditorLifecycle, WindowsShareOneStoreAndCloseCleanlyMidGesture)
{
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // Sized from whatever screen the test display has.
    EXPECT_EQ (editor->getBounds().getWidth(), zelv::geometry::initialSize (0, Editor::primaryUserArea()).x);

    auto second = makeEditor();
    second->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    second->setVisible (true);
    EXPECT_EQ (&editor->assets.get(), &second->assets.get());
    pumpMessages();

    // Close the second one with the range field open and focused, a circle
    // pressed and a knob held.
    second->mouseDown (mouseAt (*second, juce::Point<float> (350.5f, 3656.5f) * second->canvasScale()));
    second->mouseUp (mouseAt (*second, juce::Point<float> (350.5f, 3656.5f) * second->canvasScale()));
    ASSERT_TRUE (second->pbEntry.isVisible());
    second->pbEntry.setText ("9", juce::dontSendNotification);
    second->mouseDown (mouseAt (*second, juce::Point<float> (350.5f, 4080.0f) * second->canvasScale()));
    auto& knob = *second->knobs[3].slider;
    knob.mouseDown (mouseAt (knob, { 3, 3 }));
    knob.mouseDrag (mouseAt (knob, { 3, -30 }));
    second.reset();
    pumpMessages();

    EXPECT_EQ (param ("pitchbend_up"), 9.0f); // the press on the other circle committed it
    EXPECT_EQ (editor->assets.getReferenceCount(), 1);

    // The first one still works after the other has gone.
    setParamValue ("hard_sync", 0.0f);
    clickCanvas ({ 3927, 1651 });
    EXPECT_EQ (param ("hard_sync"), 1.0f);
    editor->removeFromDesktop();
}
