/*
 * Checks the editor as the rig opens it: its first and stored size, resizing under a fixed ratio
 * and width limits, where knobs, faders and the preset label land at one width, its child
 * components, the state it seeds from the parameters, and the parameter checksum with non-finite
 * values. Tests read the rig's editor and processor directly. Where a fresh editor must read the
 * processor's stored size or parameters, makeEditor replaces the rig's editor.
 */
#include "editor/EditorRig.h"
#include "ui/editor/EditorGeometry.h"

using namespace editortest;

namespace
{
// Adds nothing to EditorRig and only gives these tests their own suite name.
class EditorWindow : public EditorRig
{
};
} // namespace

TEST_F (EditorWindow, OpensAtTheInitialSizeAndStoresIt)
{
    // Without a display 1900 x 1400; on the test Xvfb 1490 x 1098.
    const auto expected = zelv::geometry::initialSize (0, Editor::primaryUserArea());
    EXPECT_EQ (editor->getWidth(), expected.x);
    EXPECT_EQ (editor->getHeight(), expected.y);
    // The processor holds the opened size as well, which is what a reopened editor starts from.
    EXPECT_EQ (processor->editorWidth, expected.x);
    EXPECT_EQ (processor->editorHeight, expected.y);
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);

    // A reopened editor starts at the stored size, whatever the limits did first.
    processor->editorWidth = 1140;
    // Only the width was stored, so the expected height of 840 comes from the ratio: 1140 x 4200 /
    // 5700 = 840.
    editor = makeEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1140, 840));
}

TEST_F (EditorWindow, ResizingKeepsTheRatioAndLimitsAndTellsTheProcessor)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The ratio is the 5700 x 4200 canvas, divided in float and then widened, so the exact
    // comparison matches that float value.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (5700.0f / 4200.0f));

    // Four asks: too tall, below the smallest width, above the largest, and too wide. The 0.002
    // tolerance allows for whole-pixel rounding of the height.
    for (const auto asked : { juce::Rectangle<int> (1140, 1000), juce::Rectangle<int> (300, 200),
                              juce::Rectangle<int> (4000, 4000), juce::Rectangle<int> (2000, 600) })
    {
        editor->setBoundsConstrained (asked);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 5700.0 / 4200.0, 0.002);
        EXPECT_GE (editor->getWidth(), 760);
        EXPECT_LE (editor->getWidth(), 2850);
        EXPECT_EQ (processor->editorWidth, editor->getWidth());
        EXPECT_EQ (processor->editorHeight, editor->getHeight());
    }
}

TEST_F (EditorWindow, LayoutFollowsTheWidth)
{
    // The canvas scale s is the width over the 5700-unit canvas: 1140 / 5700 = 0.2.
    editor->setSize (1140, 840); // s = 0.2
    const auto knobOf = [this] (const juce::String& id)
    {
        return std::find_if (editor->knobs.begin(), editor->knobs.end(), [&] (auto& k) { return k.paramId == id; })
            ->slider;
    };
    const auto faderOf = [this] (const juce::String& id)
    {
        return std::find_if (editor->faders.begin(), editor->faders.end(), [&] (auto& f) { return f.paramId == id; })
            ->slider;
    };

    // Knob: square of side 2r around the centre; (4499 - 180) x 0.2 = 863.8 -> 864.
    EXPECT_EQ (knobOf ("filter_cutoff")->getBounds(), juce::Rectangle<int> (864, 209, 72, 72));
    // Vertical fader with the big thumb: (2705 - 45, 1534 - 45, 90, 650 + 90) x 0.2.
    EXPECT_EQ (faderOf ("attack")->getBounds(), juce::Rectangle<int> (532, 298, 18, 148));
    EXPECT_EQ ((int) faderOf ("attack")->getProperties()["thumbPx"], 9);
    // Horizontal fader with a small thumb: (3883 - 32, 2299 - 40, 570 + 64, 80) x 0.2.
    EXPECT_EQ (faderOf ("lfo1_rate")->getBounds(), juce::Rectangle<int> (770, 452, 127, 16));
    EXPECT_EQ ((int) faderOf ("lfo1_rate")->getProperties()["thumbPx"], 6);
    // Only faders carry the thumb size as a component property; a knob has none.
    EXPECT_FALSE (knobOf ("level")->getProperties().contains ("thumbPx"));

    EXPECT_EQ (editor->presetLabel.getBounds(), juce::Rectangle<int> (458, 39, 224, 27));
    EXPECT_EQ (editor->creditsOverlay.getBounds(), editor->getLocalBounds());
    ASSERT_NE (editor->assets->typeface, nullptr);
    // The label font is 95 canvas units tall, scaled by s the same way as the bounds.
    EXPECT_FLOAT_EQ (editor->presetLabel.getFont().getHeight(), 95.0f * 0.2f);
}

TEST_F (EditorWindow, ChildrenAndSeededState)
{
    EXPECT_EQ (editor->presetLabel.getText(), processor->currentPresetName);
    EXPECT_TRUE (editor->presetLabel.isVisible());
    // Both flags start opposite to the expected answers, so the checks fail if
    // getInterceptsMouseClicks leaves them unwritten.
    bool self = true, children = false;
    editor->presetLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_FALSE (editor->valuePopup.isVisible());
    EXPECT_EQ (editor->valuePopup.getParentComponent(), editor.get());
    EXPECT_FALSE (editor->creditsOverlay.isVisible());
    EXPECT_TRUE (editor->creditsOverlay.isAlwaysOnTop());
    EXPECT_NE (editor->creditsOverlay.panel, nullptr);
    EXPECT_FLOAT_EQ (editor->creditsOverlay.scale(), editor->getWidth() / 5700.0f);
    EXPECT_EQ (editor->pbEntry.getParentComponent(), nullptr);

    // The checksum stored at construction equals a fresh computation from the current parameters.
    EXPECT_FLOAT_EQ (editor->paramChecksum, editor->parameterChecksum());
    EXPECT_EQ (editor->shownVoiceMode, editor->intValue ("voice_mode"));
    EXPECT_FLOAT_EQ (editor->masterPower, param ("level") > 0.0005f ? 1.0f : 0.0f);

    // Renaming ends by storing the label's text as the preset name.
    editor->presetLabel.setText ("", juce::sendNotificationSync);
    EXPECT_EQ (processor->currentPresetName, "");
}

TEST_F (EditorWindow, SeedingFollowsTheParameters)
{
    setParamValue ("hard_sync", 1.0f);
    setParamValue ("osc2_wave", 5.0f);
    setParamValue ("osc3_dist_send", 0.3f);
    setParamValue ("unison_voices", 3.0f);
    setParamValue ("fx_delay_mode", 1.0f);
    setParamValue ("lfo2_sync", 1.0f);
    // The parameters change before the editor is built, so it must start from their state and not
    // animate towards it.
    editor = makeEditor();

    EXPECT_TRUE (editor->flashWasOn[7]);
    EXPECT_FLOAT_EQ (editor->flashHold[7], 1.0f);
    EXPECT_FLOAT_EQ (editor->flashGlow[7], 0.6f);
    EXPECT_TRUE (editor->flashWasOn[0]); // unison on
    EXPECT_FLOAT_EQ (editor->flashGlow[0], 0.0f); // no sustain
    EXPECT_FLOAT_EQ (editor->pwShown[1], 1.0f);
    EXPECT_FLOAT_EQ (editor->distShown[2], 1.0f);
    EXPECT_FLOAT_EQ (editor->stereoRatioShown, 1.0f);
    EXPECT_EQ (editor->shownLfoState[1][1], 1);
}

TEST_F (EditorWindow, NonFiniteParameterValuesLeaveTheChecksumFinite)
{
    const float before = editor->parameterChecksum();
    // setValue bypasses the host setter; the checksum below is computed afresh from the stored
    // values.
    processor->apvts.getParameter ("level")->setValue (std::numeric_limits<float>::quiet_NaN());
    const float after = editor->parameterChecksum();
    EXPECT_TRUE (std::isfinite (after));
    // Computing it twice gives the same value, so a NaN does not trigger a whole repaint on every
    // tick.
    EXPECT_EQ (after, editor->parameterChecksum()); // stable from tick to tick
    EXPECT_NE (after, before);
}

TEST_F (EditorWindow, BuildsWithoutTheCreditsPicture)
{
    const auto bare = assettest::archiveOf ({});
    // The asset store is released with the last editor. Resetting first makes the next editor load
    // from the replacement archive.
    editor.reset(); // the store goes with the last editor
    zelv::Assets::ScopedArchiveReplacement replacement (bare);
    editor = makeEditor();
    EXPECT_EQ (editor->creditsOverlay.panel, nullptr);
    // The knobs are still all built when the archive has no credits picture.
    EXPECT_EQ (editor->knobs.size(), 53u);
}
