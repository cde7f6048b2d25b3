#include "editor/PanelRig.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/EditorAnimation.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

#include <cmath>
#include <limits>

using namespace editortest;
using zelv::editorclock::Ms;

namespace
{
TEST (EditorAnimation, EnvelopeShapesAndSteps)
{
    using namespace zelv::animation;
    const struct
    {
        FlashShape shape;
        float t, expected;
    } envelopes[] = {
        { ignite, -0.01f, 0 },    { ignite, 0, 0 },          { ignite, 0.15f, 0.5f }, { ignite, 0.3f, 1 },
        { ignite, 0.45f, 0.25f }, { ignite, 0.6f, 0 },       { flicker, 0.1f, 0.5f }, { flicker, 0.2f, 1 },
        { flicker, 1.0f, 1 },     { flicker, 1.75f, 0.25f }, { flicker, 2.5f, 0 },    { button, 0.06f, 0.5f },
        { button, 0.5f, 1 },      { button, 1.05f, 0.25f },  { button, 1.6f, 0 },
    };
    for (const auto& e : envelopes)
        EXPECT_NEAR (envelope (e.t, e.shape), e.expected, 1.0e-5f) << e.t << " of " << e.shape.fall;

    const struct
    {
        float value, target, expected;
    } steps[] = { { 0, 1, 0.11f }, { 0.95f, 1, 1 },      { 1, 0, 0.88f },
                  { 0.05f, 0, 0 }, { 0.5f, 0.5f, 0.5f }, { std::numeric_limits<float>::quiet_NaN(), 1, 1 } };
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ (approach (s.value, s.target, 0.11f, 0.12f), s.expected) << s.value << " to " << s.target;

    // A flash's start time is cleared once the flash has ended.
    Ms start = 1000;
    EXPECT_GT (flashValue (start, 1599, ignite), 0.0f);
    EXPECT_EQ (start, 1000u);
    EXPECT_EQ (flashValue (start, 1600, ignite), 0.0f);
    EXPECT_EQ (start, zelv::editorclock::never);
    EXPECT_EQ (flashValue (start, 1100, ignite), 0.0f);
}

class EditorTimer : public PanelRig
{
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        if (IsSkipped())
            return;
        resetToDefaults();
        editor->stopTimer(); // ticks come from the test alone
        editor->clock = [this] { return now; };
        editor->onRepaint = [this] (juce::Rectangle<int> r) { repaints.push_back (r); };
    }

    // One tick 33 ms after the last; returns what it repainted.
    std::vector<juce::Rectangle<int>> tick (Ms step = 33)
    {
        now += step;
        repaints.clear();
        editor->timerCallback();
        return repaints;
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            tick();
    }

    // The pixel area a repaint of a canvas area with a margin marks.
    juce::Rectangle<int> pixelArea (juce::Rectangle<float> canvas, int margin) const
    {
        return zelv::geometry::repaintArea (canvas, editor->canvasScale(), margin, editor->getLocalBounds());
    }

    juce::Rectangle<int> spritePixels (const juce::String& name, int margin, float dy = 0.0f) const
    {
        return pixelArea (editor->spriteArea (name).translated (0.0f, dy), margin);
    }

    static bool has (const std::vector<juce::Rectangle<int>>& list, juce::Rectangle<int> r)
    {
        return std::find (list.begin(), list.end(), r) != list.end();
    }

    Ms now = 5000;
    std::vector<juce::Rectangle<int>> repaints;
};
} // namespace

TEST_F (EditorTimer, IdleTicksRepaintNothing)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (tick().empty());
}

TEST_F (EditorTimer, NoteFlashAndMetersDecayPerTick)
{
    const auto grids = std::vector { spritePixels ("griglia_sinistra_MAX", 2), spritePixels ("griglia_destra_MAX", 2) };
    processor->noteOnFlag = true;
    EXPECT_EQ (tick(), grids);
    EXPECT_EQ (editor->noteFlash, 1.0f);
    EXPECT_FALSE (processor->noteOnFlag);
    ticks (42);
    EXPECT_NEAR (editor->noteFlash, std::pow (0.88f, 42.0f), 1.0e-5f);
    EXPECT_EQ (tick(), grids); // the 43rd tick after the flash: 0.0041
    EXPECT_GT (editor->noteFlash, 0.0f);
    EXPECT_EQ (tick(), grids); // the 44th: 0.0036, shown as 0
    EXPECT_EQ (editor->noteFlash, 0.0f);
    EXPECT_TRUE (tick().empty());

    // One full-scale peak, then silence: 0.86 per tick, 0 on the 51st tick after.
    processor->peakLeft = 1.0f;
    EXPECT_EQ (tick(), std::vector { pixelArea (zelv::meterArea, 4) });
    EXPECT_EQ (editor->meterLevel[0], 1.0f);
    EXPECT_EQ (processor->peakLeft, 0.0f);
    ticks (50);
    EXPECT_GT (editor->meterLevel[0], 0.0005f);
    tick();
    EXPECT_EQ (editor->meterLevel[0], 0.0f);

    // A non-finite peak is silence; the right meter has its own level.
    processor->peakRight = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (tick().empty());
    processor->peakRight = 0.5f;
    tick();
    EXPECT_EQ (editor->meterLevel[1], 0.5f);
    EXPECT_EQ (editor->meterLevel[0], 0.0f);
}

TEST_F (EditorTimer, OscillatorPowerAndIgnitionRunOnTheirTicks)
{
    const auto label = spritePixels ("osc_scritte", 2, zelv::oscRowStep);
    setParamValue ("osc2_level", 0.8f);
    auto first = tick();
    EXPECT_TRUE (has (first, label));
    EXPECT_TRUE (has (first, editor->getLocalBounds())); // the parameter change
    EXPECT_FLOAT_EQ (editor->oscPower[1], 0.11f);
    const Ms started = editor->oscIgniteStartMs[1];
    EXPECT_EQ (started, now);

    ticks (8);
    EXPECT_LT (editor->oscPower[1], 1.0f);
    EXPECT_EQ (tick(), std::vector { label }); // the 10th tick: fully on
    EXPECT_EQ (editor->oscPower[1], 1.0f);

    // The ignition rises to 1 at 0.3 s and is 0 from 0.6 s; its start is then cleared.
    now = started + 299;
    tick (1);
    EXPECT_EQ (editor->oscIgnite[1], 1.0f);
    while (now - started < 600 - 33)
        tick();
    EXPECT_GT (editor->oscIgnite[1], 0.0f);
    EXPECT_EQ (tick(), std::vector { label });
    EXPECT_EQ (editor->oscIgnite[1], 0.0f);
    EXPECT_EQ (editor->oscIgniteStartMs[1], zelv::editorclock::never);
    EXPECT_TRUE (tick().empty());

    // A full turn of the counter later the same counter value comes back: no
    // flash lights again.
    now = started + 100;
    editor->timerCallback();
    EXPECT_EQ (editor->oscIgnite[1], 0.0f);

    // Off: 0.12 a tick, 0 on the 9th.
    setParamValue ("osc2_level", 0.0f);
    ticks (8);
    EXPECT_GT (editor->oscPower[1], 0.0f);
    EXPECT_EQ (tick(), std::vector { label });
    EXPECT_EQ (editor->oscPower[1], 0.0f);
}

TEST_F (EditorTimer, MasterSwitchOnFlickersTheGrids)
{
    setParamValue ("level", 0.0f);
    ticks (12);
    ASSERT_EQ (editor->masterPower, 0.0f);

    setParamValue ("level", 0.7f);
    const auto first = tick();
    const Ms started = now;
    EXPECT_EQ (editor->gridFlickerStartMs, started);
    EXPECT_EQ (editor->masterIgniteStartMs, started);
    EXPECT_TRUE (has (first, spritePixels ("master_scritta", 8)));
    for (const auto* name : { "griglia_sinistra_BASE", "griglia_destra_BASE" })
        EXPECT_TRUE (has (first, spritePixels (name, 2)));

    const struct
    {
        Ms at;
        float flicker;
    } times[] = { { 100, 0.5f }, { 200, 1 }, { 1000, 1 }, { 1750, 0.25f }, { 2500, 0 } };
    for (const auto& t : times)
    {
        now = started + t.at - 1;
        const auto marked = tick (1);
        EXPECT_NEAR (editor->gridFlicker, t.flicker, 0.01f) << t.at;
        if (t.at != 1000) // between 0.2 s and 1 s it holds still
        {
            EXPECT_TRUE (has (marked, spritePixels ("griglia_sinistra_MAX", 2))) << t.at;
        }
    }
    EXPECT_EQ (editor->gridFlickerStartMs, zelv::editorclock::never);
    ticks (4); // the 10th tick since the switch
    EXPECT_EQ (editor->masterPower, 1.0f);
}

TEST_F (EditorTimer, ButtonFlashesAfterChanges)
{
    const auto voiceRow =
        pixelArea (editor->unionOfAreas ({ editor->spriteArea ("voice_POLY_OFF"), editor->spriteArea ("voice_MONO_OFF"),
                                           editor->spriteArea ("voice_LEGATO_OFF") }),
                   0);

    // Legato: the row at once, the Legato button while its flash moves.
    setParamValue ("voice_mode", 2);
    EXPECT_TRUE (has (tick(), voiceRow));
    tick();
    EXPECT_GT (editor->voiceModeFlash, 0.0f);
    EXPECT_TRUE (has (repaints, spritePixels ("voice_LEGATO_ON", 2)));
    ticks (60);
    EXPECT_EQ (editor->voiceModeFlash, 0.0f);

    // Stack has no button: the row is repainted, no button flashes.
    setParamValue ("voice_mode", 4);
    EXPECT_TRUE (has (tick(), voiceRow));
    for (int i = 0; i < 10; ++i)
    {
        const auto marked = tick();
        for (const auto* name : { "voice_MONO_ON", "voice_POLY_ON", "voice_LEGATO_ON" })
            EXPECT_FALSE (has (marked, spritePixels (name, 2)));
    }

    // LFO 2: a new wave and sync switched on flash; sync switched off does not.
    const auto lfo2 = pixelArea ({ 3740.0f + 987.0f, 1930.0f, 860.0f, 830.0f }, 0);
    const struct
    {
        const char* id;
        float value;
        int index;
        bool flashes;
    } lfoCases[] = { { "lfo2_wave", 3, 0, true },
                     { "lfo2_sync", 1, 1, true },
                     { "lfo2_sync", 0, 1, false },
                     { "lfo2_retrig", 1, 2, true },
                     { "lfo2_retrig", 0, 2, false } };
    for (const auto& c : lfoCases)
    {
        setParamValue (c.id, c.value);
        tick();
        tick();
        EXPECT_EQ (editor->lfoFlash[1][c.index] > 0.0f, c.flashes) << c.id << " " << c.value;
        EXPECT_EQ (has (repaints, lfo2), c.flashes) << c.id << " " << c.value;
        ticks (60);
    }
    EXPECT_EQ (editor->lfoFlash[0][0], 0.0f);

    // Filter type or slope: the slope buttons' area.
    setParamValue ("filter_slope_lp", 1);
    setParamValue ("filter_type", 1);
    tick();
    EXPECT_TRUE (has (tick(), pixelArea ({ 5220, 1250, 160, 220 }, 0)));
    EXPECT_EQ (editor->shownFilterCode, 5);
}

TEST_F (EditorTimer, FlashLabelsAndTheSustainedHardSyncGlow)
{
    setParamValue ("hard_sync", 0);
    setParamValue ("unison_voices", 1);
    ticks (30);
    ASSERT_EQ (editor->flashGlow[7], 0.0f);

    // Unison on: the voices label flashes and goes dark again.
    setParamValue ("unison_voices", 3);
    tick();
    const Ms started = editor->flashStartMs[0];
    EXPECT_EQ (started, now);
    tick();
    EXPECT_GT (editor->flashGlow[0], 0.0f);
    EXPECT_TRUE (has (repaints, spritePixels ("unison_voice_scritta", 8)));
    ticks (20);
    EXPECT_EQ (editor->flashGlow[0], 0.0f);
    EXPECT_EQ (editor->flashStartMs[0], zelv::editorclock::never);

    // Hard sync on: the glow follows the flash and settles at 0.6.
    setParamValue ("hard_sync", 1);
    ticks (30);
    EXPECT_FLOAT_EQ (editor->flashGlow[7], 0.6f);
    EXPECT_TRUE (tick().empty());

    // Off: the steady part fades from 0.6 to 0 over 10 ticks.
    setParamValue ("hard_sync", 0);
    ticks (9);
    EXPECT_GT (editor->flashGlow[7], 0.0f);
    EXPECT_TRUE (has (tick(), spritePixels ("hard_sync_scritta", 8)));
    EXPECT_EQ (editor->flashGlow[7], 0.0f);
}

TEST_F (EditorTimer, ControlFadesMarkTheirAreas)
{
    setParamValue ("fx_delay_mode", 1);
    const auto stereo = pixelArea (
        editor->unionOfAreas ({ editor->spriteArea ("delay_st_ratio_tacca"), zelv::stereoRatioLabelArea }), 2);
    EXPECT_TRUE (has (tick(), stereo));
    EXPECT_FLOAT_EQ (editor->stereoRatioShown, 0.11f);
    ticks (9);
    EXPECT_EQ (editor->stereoRatioShown, 1.0f);
    EXPECT_TRUE (tick().empty());

    // Oscillator 3 to the pulse wave: its pulse-width control comes alive.
    const float dy = 2.0f * zelv::oscRowStep;
    setParamValue ("osc3_wave", 5);
    const auto pw = pixelArea (
        editor->unionOfAreas ({ editor->spriteArea ("osc_pw_tacca_ON"), zelv::oscPwArea }).translated (0, dy), 2);
    EXPECT_TRUE (has (tick(), pw));
    EXPECT_FLOAT_EQ (editor->pwShown[2], 0.11f);

    setParamValue ("osc3_dist_send", 0.5f);
    const auto dist = pixelArea (
        editor->unionOfAreas ({ editor->spriteArea ("osc_dist_tacca_ON"), zelv::oscDistArea }).translated (0, dy), 2);
    EXPECT_TRUE (has (tick(), dist));
    ticks (10);
    EXPECT_EQ (editor->pwShown[2], 1.0f);
    EXPECT_EQ (editor->distShown[2], 1.0f);
}

TEST_F (EditorTimer, ParameterChangesRepaintTheWholePanelOnce)
{
    const auto whole = std::vector { editor->getLocalBounds() };

    // A host change: the next tick repaints everything and updates the knob modes.
    const auto noteKnob = std::find_if (editor->knobs.begin(), editor->knobs.end(),
                                        [] (const zelv::Knob& k) { return k.paramId == "fx_delay_note"; });
    ASSERT_NE (noteKnob, editor->knobs.end());
    setParamValue ("fx_delay_sync", 1);
    EXPECT_FALSE (noteKnob->slider->isVisible());
    EXPECT_EQ (tick(), whole);
    EXPECT_TRUE (noteKnob->slider->isVisible());
    EXPECT_TRUE (tick().empty());

    // Changed and changed back between two ticks: nothing to show.
    const float cutoff = param ("filter_cutoff");
    setParamValue ("filter_cutoff", 500);
    setParamValue ("filter_cutoff", cutoff);
    EXPECT_TRUE (tick().empty());

    // Two parameters whose weighted sum stays the same: no whole repaint.
    const float before = editor->parameterChecksum();
    setParamValue ("osc1_wave", 4); // index 0, from 2 of 0..5: +0.4 x 1
    setParamValue ("osc1_level", 0.8f); // index 1, from 1: -0.2 x 2
    ASSERT_EQ (editor->parameterChecksum(), before);
    EXPECT_FALSE (has (tick(), editor->getLocalBounds()));

    // A non-finite value repaints once, never on every tick.
    processor->apvts.getParameter ("filter_resonance")->setValueNotifyingHost (std::nanf (""));
    tick();
    EXPECT_TRUE (tick().empty());
    EXPECT_TRUE (tick().empty());
}

TEST_F (EditorTimer, PresetLabelFollowsExceptDuringARename)
{
    processor->currentPresetName = "Glass Choir";
    tick();
    EXPECT_EQ (editor->presetLabel.getText(), "Glass Choir");

    editor->presetLabel.setEditable (true);
    editor->presetLabel.showEditor();
    ASSERT_TRUE (editor->presetLabel.isBeingEdited());
    processor->currentPresetName = "Night Courier";
    tick();
    EXPECT_EQ (editor->presetLabel.getText(), "Glass Choir");

    editor->presetLabel.hideEditor (true);
    tick();
    EXPECT_EQ (editor->presetLabel.getText(), "Night Courier");
}

TEST_F (EditorTimer, PopupDeadlineHoldsAcrossTheCounterWrap)
{
    auto& popup = editor->valuePopup;

    // Without a deadline the popup stays.
    popup.setVisible (true);
    ticks (5);
    EXPECT_TRUE (popup.isVisible());

    // Armed just before the counter wraps, due just after it (and one due at 0).
    for (const Ms start : { 0xffffff00u, 0u - 900u })
    {
        now = start;
        popup.setVisible (true);
        editor->armPopupDeadline (900);
        const Ms deadline = editor->popupHideAtMs;
        while ((juce::int32) (now + 33 - deadline) <= 0)
        {
            tick();
            ASSERT_TRUE (popup.isVisible()) << now;
        }
        tick();
        EXPECT_FALSE (popup.isVisible());
        EXPECT_FALSE (editor->popupDeadlineArmed);
    }
}

TEST_F (EditorTimer, FadesAndFlashesRunAcrossTheCounterWrap)
{
    now = 0xffffff00u;
    setParamValue ("osc3_level", 0.5f);
    tick();
    ticks (9);
    EXPECT_EQ (editor->oscPower[2], 1.0f);
    EXPECT_LT (now, 0x1000u); // wrapped meanwhile
    ticks (10);
    EXPECT_EQ (editor->oscIgnite[2], 0.0f);
    EXPECT_EQ (editor->oscIgniteStartMs[2], zelv::editorclock::never);
    EXPECT_TRUE (tick().empty());
}
