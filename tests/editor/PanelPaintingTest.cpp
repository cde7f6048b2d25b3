/*
 * Tests the editor panel's painting through the PanelRig fixture. Each test sets parameters or the
 * editor's animation fields, paints with tracePanel() or paintPanel(), and then checks either the
 * recorded `traces` (sprite name, rectangle, opacity, angle, text, colour) or pixels of the
 * painted image. The `traces` list describes only the most recent tracePanel() call, so every
 * check reads the state set just before it. Table-driven tests call resetToDefaults() before each
 * case so that one case's setup does not carry into the next, while ValueTextsAsTheyArePainted
 * deliberately lets its settings accumulate.
 */
#include "editor/PanelRig.h"
#include "ui/editor/EditorTables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

using namespace editortest;

namespace
{
// Adds small helpers for setting parameters and converting traced pixel rectangles back into
// canvas units, so the expected positions can be written in canvas coordinates.
class PanelPainting : public PanelRig
{
protected:
    // The base SetUp can skip the test, and resetToDefaults() is called only when it has not,
    // because a skipped test has nothing to reset.
    void SetUp() override
    {
        PanelRig::SetUp();
        if (! IsSkipped())
            resetToDefaults();
    }

    void set (const juce::String& id, float value) { setParamValue (id, value); }

    // A raw value the host setter could not reach (it snaps to the interval).
    void setRaw (const juce::String& id, float value) { processor->apvts.getRawParameterValue (id)->store (value); }

    // Divides the rectangle's top-left corner by the editor's canvas scale, so a pixel x of 100 at
    // a scale of 0.25 gives a canvas x of 400, which matches the coordinates findSprite() reports.
    juce::Point<float> canvasOf (juce::Rectangle<float> pixels) const
    {
        return pixels.getPosition() / editor->canvasScale();
    }

    // Sets a parameter's 0 to 1 value and returns the one it keeps (choices snap).
    float setNormalised (const juce::String& id, float v)
    {
        auto* parameter = processor->apvts.getParameter (id);
        // The value goes in through the host path, so it is clamped and snapped exactly as the
        // host's value would be, and the value read back afterwards is the one actually stored.
        parameter->setValueNotifyingHost (v);
        return parameter->getValue();
    }

    // The traces of the last paint whose sprite name starts with `prefix`.
    std::vector<Editor::DrawTrace> tracesStartingWith (const juce::String& prefix) const
    {
        // copy_if keeps the traces in paint order, so callers can rely on draw order.
        std::vector<Editor::DrawTrace> found;
        std::copy_if (traces.begin(), traces.end(), std::back_inserter (found),
                      [&] (const Editor::DrawTrace& t) { return t.name.startsWith (prefix); });
        return found;
    }
};

// One expected draw in a ChoiceCase: a sprite name, which is matched against the traces together
// with an optional opacity and a position taken from the sprite's own rectangle.
struct Drawn
{
    juce::String name;
    float opacity = -1.0f; // -1: any
    float dx = 0.0f, dy = 0.0f; // offset from the sprite's own rectangle
};

// The loop calls `setup` after resetting to defaults. `drawn` is searched for in the order given,
// while each name in `absent` must not be traced anywhere in the paint.
struct ChoiceCase
{
    const char* what;
    std::function<void()> setup;
    std::vector<Drawn> drawn; // in this order, others may come between
    std::vector<juce::String> absent;
};
} // namespace

TEST_F (PanelPainting, SpriteChoiceFollowsTheState)
{
    // This is the vertical distance between oscillator rows, so a dy of row2 means one row below
    // the sprite's own rectangle and row2 - 2 * row2 means one row above it.
    const float row2 = zelv::oscRowStep;
    // Opacities written as products are checked to 0.01. For example, the master glow case expects
    // 0.45 from 0.9 times the 0.5 ignition, and the hard-sync label expects 0.54 for a glow of
    // 0.6.
    const ChoiceCase cases[] = {
        { "layers back to front",
          [] {},
          { { "SFONDO" },
            { "cornice_OSC_one_ON" },
            { "staffa_collegamento" },
            { "distortion_scritta" },
            { "pitchbend" },
            { "tasto_tube_ON" },
            { "tasto_drive_OFF" },
            { "MASTER_ADSR_MATRIX_blocco" },
            { "matrix_frecce" },
            { "master_scritta" },
            { "master_tacca_ON" },
            { "matrix_riquadro_ON", 0.45f },
            { "adsr_pomello" },
            { "matrix_pomello" },
            { "SUB_OSC_OFF_blocco" },
            { "FILTER_UNISON_TUNE_blocco" },
            { "velocity_blocco" },
            { "LFO_FX_blocco" },
            { "lfo_riga" },
            { "lfo_scritte_centro" },
            { "LR_meter_blocco" },
            { "preset_freccia_su" },
            { "preset_freccia_giu" } },
          { "hq_ON", "hq_OFF" } },
        { "master off, settled",
          [this] { set ("level", 0), editor->masterPower = 0; },
          { { "griglia_sinistra_SPENTA", 1 },
            { "griglia_destra_SPENTA", 1 },
            { "master_scritta_OFF", 1 },
            { "master_tacca_OFF" } },
          { "griglia_sinistra_FORMA", "griglia_destra_FORMA", "master_scritta", "master_tacca_ON" } },
        { "master on, no notes",
          [] {},
          { { "master_scritta", 1 }, { "master_tacca_ON" } },
          { "griglia_sinistra_SPENTA", "griglia_sinistra_FORMA", "master_scritta_OFF" } },
        { "master half way, a note flash and the ignition",
          [this] { editor->masterPower = 0.5f, editor->noteFlash = 0.8f, editor->masterIgnite = 0.5f; },
          { { "griglia_sinistra_SPENTA", 0.5f },
            { "griglia_destra_SPENTA", 0.5f },
            { "griglia_sinistra_FORMA", 0.3f },
            { "griglia_destra_FORMA", 0.3f },
            { "master_scritta_OFF", 0.5f },
            { "master_scritta", 0.5f },
            { "master_scritta", 0.45f } }, // the glow: 0.9 x 0.5
          {} },
        { "voice mode 4 (Stack)",
          [this] { set ("voice_mode", 4); },
          { { "voice_MONO_OFF" }, { "voice_POLY_OFF" }, { "voice_LEGATO_OFF" } },
          { "voice_MONO_ON", "voice_POLY_ON", "voice_LEGATO_ON", "voice_LEGATO_BRIGHT" } },
        { "voice mode 2 (Legato) flashing",
          [this] { set ("voice_mode", 2), editor->voiceModeFlash = 0.6f; },
          { { "voice_MONO_OFF" }, { "voice_POLY_OFF" }, { "voice_LEGATO_ON", 1 }, { "voice_LEGATO_BRIGHT", 0.6f } },
          { "voice_LEGATO_OFF", "voice_POLY_ON" } },
        { "filter HP 24, LP 12, flashing",
          [this] {
              // Commas chain the calls into one expression statement, which runs them left to
              // right just as separate statements would.
              set ("filter_type", 1), set ("filter_slope_hp", 1), set ("filter_slope_lp", 0),
                  editor->filterFlash = 0.5f;
          },
          { { "filtro_HP_ON" }, { "filtro_HP24_ON" }, { "filtro_LP12_OFF" }, { "filtro_HP24_BRIGHT", 0.5f } },
          { "filtro_LP_ON", "filtro_LP12_ON", "filtro_HP12_ON" } },
        { "filter LP",
          [] {},
          { { "filtro_LP_ON" }, { "filtro_HP12_OFF" }, { "filtro_LP12_ON" } },
          { "filtro_HP_ON", "filtro_LP12_BRIGHT" } },
        { "LFO 2 saw down, synced, no retrigger",
          [this] { set ("lfo2_wave", 3), set ("lfo2_sync", 1); },
          { { "lfo_onda_sine_ON" },
            { "lfo_sync_OFF" },
            { "lfo_retrig_OFF" },
            { "lfo_onda_saw_dw_ON", -1, 987 },
            { "lfo_sync_ON", -1, 987 },
            { "lfo_retrig_OFF", -1, 987 },
            { "lfo_sync_scritta_ON", -1, 987 },
            { "lfo_note_box_ON", -1, 987 },
            { "lfo_note_ON", -1, 987 } },
          { "lfo_retrig_scritta_ON", "lfo_sync_BRIGHT" } },
        { "LFO 1 flashes; a switched-off button never flashes",
          [this]
          {
              // Retrigger is switched on here while sync is left off.
              set ("lfo1_retrig", 1);
              // The case expects the first and third values to show up as the sine and retrigger
              // BRIGHT opacities. The middle value belongs to the sync button, which is off, so
              // "lfo_sync_BRIGHT" must stay absent.
              editor->lfoFlash[0][0] = 0.5f, editor->lfoFlash[0][1] = 0.7f, editor->lfoFlash[0][2] = 0.4f;
          },
          { { "lfo_onda_sine_BRIGHT", 0.5f }, { "lfo_retrig_BRIGHT", 0.4f }, { "lfo_retrig_scritta_ON" } },
          { "lfo_sync_BRIGHT", "lfo_sync_scritta_ON" } },
        { "distortion Tube", [] {}, { { "tasto_tube_ON" }, { "tasto_drive_OFF" } }, { "tasto_tube_OFF" } },
        { "distortion Clip lights the drive button",
          [this] { set ("fx_dist_type", 1); },
          { { "tasto_tube_OFF" }, { "tasto_drive_ON" } },
          { "tasto_tube_ON" } },
        { "distortion Overdrive",
          [this] { set ("fx_dist_type", 2); },
          { { "tasto_tube_OFF" }, { "tasto_drive_ON" } },
          { "tasto_drive_OFF" } },
        { "sub off, its switches on",
          [this] { set ("sub_on", 0), set ("sub_fix", 1), set ("sub_to_filter", 1); },
          { { "SUB_OSC_OFF_blocco" },
            { "sub_mix_tacca_OFF" },
            { "sub_dist_tacca_OFF" },
            { "sub_fix_tacca_OFF" },
            { "sub_fltr_tacca_OFF" } },
          { "sub_onda_sine_ON", "sub_fix_cerchio_ON", "sub_fix_cerchio_SPENTO", "sub_fltr_cerchio_ON",
            "sub_fix_tacca_ON", "sub_fltr_tacca_ON", "SUB_OSC_ON_blocco" } },
        { "sub on, square, fix on, filter off",
          [this] { set ("sub_on", 1), set ("sub_wave", 2), set ("sub_fix", 1), set ("sub_to_filter", 0); },
          { { "SUB_OSC_ON_blocco" },
            { "sub_onda_square_ON" },
            { "sub_fix_cerchio_ON" },
            { "sub_fltr_cerchio_SPENTO" },
            { "sub_mix_tacca_ON" },
            { "sub_dist_tacca_ON" },
            { "sub_fix_tacca_ON" },
            { "sub_fltr_tacca_OFF" } },
          { "sub_onda_sine_ON", "sub_fltr_cerchio_ON", "SUB_OSC_OFF_blocco" } },
        { "oscillator 2 at level 0.0005 is switched off",
          [this] { setRaw ("osc2_level", 0.0005f); },
          { { "cornice_OSC_two" }, { "titolo_OSCILLATOR_two" }, { "OSC_OFF_blocco", -1, 0, row2 - 2 * row2 } },
          { "cornice_OSC_two_ON" } },
        { "oscillator 2 at level 0.0006 is lit",
          [this] { setRaw ("osc2_level", 0.0006f); },
          { { "cornice_OSC_two_ON" },
            { "titolo_OSCILLATOR_two_ON" },
            { "OSC_ON_blocco", -1, 0, row2 },
            { "osc_volume_tacca_ON", -1, 0, row2 } },
          { "cornice_OSC_two" } },
        { "pulse width 0.01 shows picture 00",
          [this] { set ("osc1_wave", 5), set ("osc1_pulse_width", 0.01f), editor->pwShown[0] = 1; },
          { { "osc_onda_pulse_SEL" }, { "osc_pulse_pw_00" }, { "osc_pw_tacca_ON", 1 } },
          { "osc_pw_tacca_ON_neutro", "osc_pulse_pw_01" } },
        { "pulse width 0.5 shows picture 08",
          [this] { set ("osc1_wave", 5), set ("osc1_pulse_width", 0.5f), editor->pwShown[0] = 1; },
          { { "osc_pulse_pw_08" } },
          { "osc_pulse_pw_07", "osc_pulse_pw_09" } },
        { "pulse width 0.99 shows picture 16",
          [this] { set ("osc1_wave", 5), set ("osc1_pulse_width", 0.99f), editor->pwShown[0] = 1; },
          { { "osc_pulse_pw_16" } },
          { "osc_pulse_pw_15" } },
        { "oscillator 1 saw without a send: both controls neutral",
          [] {},
          { { "OSC_ON_blocco", 1 },
            { "OSC_ON_blocco_neutro" },
            { "OSC_ON_blocco_neutro" },
            { "osc_onda_saw_SEL" },
            { "osc_pw_tacca_ON_neutro", 1 },
            { "osc_dist_tacca_ON_neutro", 1 } },
          { "osc_pw_tacca_ON", "osc_dist_tacca_ON", "osc_pulse_pw_08" } },
        { "half way through the pulse-width fade",
          [this] { editor->pwShown[0] = 0.5f; },
          { { "OSC_ON_blocco", 1 },
            { "OSC_ON_blocco_neutro" },
            { "OSC_ON_blocco", 0.5f },
            { "osc_pw_tacca_ON_neutro", 0.5f },
            { "osc_pw_tacca_ON", 0.5f } },
          {} },
        { "oscillator 2 label fading in and flashing",
          [this] { set ("osc2_level", 0.5f), editor->oscPower[1] = 0.5f, editor->oscIgnite[1] = 0.5f; },
          { { "osc_scritte", 1, 0, 0 }, { "osc_scritte", 0.5f, 0, row2 }, { "osc_scritte", 0.45f, 0, row2 } },
          {} },
        { "HQ switch only while its panel is open", [this] { set ("hq", 1); }, {}, { "hq_ON", "hq_OFF" } },
        { "HQ panel open, HQ off",
          [this] { set ("hq", 0), editor->hqPanelOpen = true; },
          { { "hq_OFF" }, { "preset_freccia_su" } },
          { "hq_ON" } },
        { "delay synced, Stereo shown",
          [this] { set ("fx_delay_sync", 1), set ("fx_delay_mode", 1), editor->stereoRatioShown = 1; },
          { { "delay_NOTE_ON" }, { "delay_STEREO_ON" }, { "delay_st_ratio_tacca", 1 } },
          { "delay_TIME_ON", "delay_st_ratio_scritta_OFF" } },
        { "delay free, Mono settled",
          [] {},
          { { "delay_TIME_ON" },
            { "delay_st_ratio_scritta_OFF", 1 },
            { "delay_MONO_ON" },
            { "delay_st_ratio_tacca", 0.35f } },
          { "delay_NOTE_ON" } },
        { "matrix row 1 in use",
          [this] { set ("mod1_source", 1), set ("mod1_dest", 0); },
          { { "matrix_riquadro_ON", 1 }, { "matrix_riquadro_ON", 1, 908 }, { "matrix_riquadro_ON", 0.45f, 0, 104 } },
          {} },
        { "hard-sync label glowing",
          [this] { editor->flashGlow[7] = 0.6f; },
          { { "LR_meter_blocco" }, { "hard_sync_scritta", 0.54f } },
          { "unison_voice_scritta" } },
    };

    for (const auto& c : cases)
    {
        // Labels every failure inside this iteration with the case's `what`, so a failing row can
        // be identified.
        SCOPED_TRACE (c.what);
        // Each case starts from the defaults, so a parameter or flash value set by an earlier case
        // cannot change what this one paints.
        resetToDefaults();
        c.setup();
        tracePanel();
        // Checks that painting leaves the editor's shared sprite alpha back at 1 after every case.
        EXPECT_EQ (editor->spriteAlpha, 1.0f);

        // Holds the index just past the last match, which enforces the listed order: if one name
        // matches trace 4, the next one is searched from trace 5. Other traces may lie in between.
        size_t from = 0;
        for (const auto& d : c.drawn)
        {
            // The sprite's own rectangle, in canvas units, is the base that d.dx and d.dy are
            // added to.
            const auto* sprite = editor->findSprite (d.name);
            // ASSERT ends the whole test, because without the sprite there is no position to
            // compare against.
            ASSERT_NE (sprite, nullptr) << d.name;
            const juce::Point<float> at (sprite->x + d.dx, sprite->y + d.dy);
            // The same name may be drawn several times, for example once per oscillator row.
            // Position and opacity therefore pick out which of those draws is meant, within half a
            // canvas unit and 0.01 of opacity.
            const auto match = std::find_if (traces.begin() + (long) from, traces.end(),
                                             [&] (const Editor::DrawTrace& t)
                                             {
                                                 // Thumbs sit on their tracks, not at their own rectangle.
                                                 return t.name == d.name
                                                        && (t.operation == "drawSpriteAt"
                                                            || canvasOf (t.rect).getDistanceFrom (at) < 0.5f)
                                                        && (d.opacity < 0 || std::abs (t.opacity - d.opacity) < 0.01f);
                                             });
            // This is EXPECT rather than ASSERT so the remaining names are still checked. The
            // search start only moves forward on a match, so one missing sprite does not hide
            // later ones.
            EXPECT_NE (match, traces.end()) << d.name << " at " << at.toString() << " opacity " << d.opacity;
            if (match != traces.end())
                from = (size_t) (match - traces.begin()) + 1;
        }
        // traceOf searches the whole paint, so an absent name fails no matter where it appears.
        for (const auto& name : c.absent)
            EXPECT_EQ (traceOf (name), nullptr) << name;
    }
}

TEST_F (PanelPainting, IndicatorsTurnWithTheNormalisedValueWithinTheirSweep)
{
    const struct
    {
        const char* param;
        float value;
        const char* sprite;
        float degrees;
    } cases[] = {
        { "filter_cutoff", 20, "filter_cutoff_tacca", -135 },
        { "filter_cutoff", 20000, "filter_cutoff_tacca", 135 },
        { "sub_level", 1, "sub_mix_tacca_OFF", 130 },
        { "sub_level", 0, "sub_mix_tacca_OFF", -130 },
        { "osc1_semitone", -12, "osc_semi_tacca_ON", -143.8f },
        { "osc1_level", 1, "osc_volume_tacca_ON", 144.8f },
        { "drift_rate", 20, "rate_tacca", 126 },
        { "stack_voices", 1, "stack_voice_tacca", -125.6f },
        { "fx_delay_stereo_ratio", 0, "delay_st_ratio_tacca", -135 },
        { "level", 0.35f, "master_tacca_ON", -40.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.param);
        resetToDefaults();
        set (c.param, c.value);
        tracePanel();
        const auto* t = traceOf (c.sprite);
        // A missing indicator ends the test, since there is no angle to read.
        ASSERT_NE (t, nullptr);
        // The other rows pin their own sweep limits, for example ±130 for sub_level and 144.8 at
        // full osc1_level.
        EXPECT_NEAR (t->angleDegrees, c.degrees, 0.01f);
    }
}

TEST_F (PanelPainting, MeterBarsGrowWithTheLevelInDecibels)
{
    // Probes in the left bar's column, on the canvas.
    const auto probe = [this] (const juce::Image& image, float y)
    {
        // Maps a canvas position to an image pixel through canvasScale() and rounds to the nearest
        // pixel, so the probe follows the image at any scale.
        return image.getPixelAt (juce::roundToInt (3494.0f * editor->canvasScale()),
                                 juce::roundToInt (y * editor->canvasScale()));
    };
    // The colour checks use wide thresholds on each channel, so they accept anti-aliased or
    // blended pixels as long as the dominant colour is clear.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120 && c.getBlue() < 120; };
    const auto isWhite = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };

    // This paint with the editor's initial meter levels is the baseline that very low levels must
    // reproduce pixel for pixel.
    const auto silent = paintPanel();
    // A level of 0.001 (-60 dB) must draw nothing more than a level of exactly 0.
    for (const float level : { 0.001f, 0.0f })
    {
        editor->meterLevel[0] = level;
        const auto image = paintPanel();
        for (const float y : { 1500.0f, 1000.0f, 750.0f })
            EXPECT_EQ (probe (image, y), probe (silent, y)) << level << " at " << y;
    }

    // 0 dB: red from y = 719 to 1544.
    editor->meterLevel[0] = 1.0f;
    auto image = paintPanel();
    for (const float y : { 1530.0f, 1100.0f, 740.0f })
        EXPECT_TRUE (isRed (probe (image, y))) << y;
    // 690 lies above the bar's top at y = 719, so it must not be red.
    EXPECT_FALSE (isRed (probe (image, 690.0f)));

    // About -6 dB: a white bar about 742 units high, top near y = 802.
    editor->meterLevel[0] = 0.5f;
    // A level of 0.5 is 20·log10(0.5), or about -6.02 dB, which draws a white bar instead of a red
    // one.
    image = paintPanel();
    for (const float y : { 1530.0f, 1100.0f, 820.0f })
        EXPECT_TRUE (isWhite (probe (image, y))) << y;
    // 780 lies just above the bar's top near 802.
    EXPECT_FALSE (isWhite (probe (image, 780.0f)));

    // The right bar follows its own level.
    editor->meterLevel[0] = 0.0f;
    // The left meter goes back to 0 so that any red in its column could only come from the wrong
    // channel.
    editor->meterLevel[1] = 1.0f;
    image = paintPanel();
    EXPECT_FALSE (isRed (probe (image, 1100.0f)));
    // Probes the right bar's column at the same height the left one was just probed.
    EXPECT_TRUE (isRed (image.getPixelAt (juce::roundToInt (3558.0f * editor->canvasScale()),
                                          juce::roundToInt (1100.0f * editor->canvasScale()))));
}

// The cases run in order without a reset, and each sets just the one parameter its read-out shows.
// Rounding is pinned here too: a detune of -37.6 reads "-38", a master tune of -0.5 reads "0" with
// no sign, and a pan of -0.004 reads "C".
TEST_F (PanelPainting, ValueTextsAsTheyArePainted)
{
    const float row2 = zelv::oscRowStep;
    const struct
    {
        const char* param;
        float value;
        juce::Point<float> centre;
        const char* text;
    } cases[] = {
        { "osc1_semitone", 5, { 827, 1388 }, "+5" },
        { "osc1_semitone", 0, { 827, 1388 }, "0" },
        { "osc2_octave", -2, { 1012, 1388 + row2 }, "-2" },
        { "osc1_pulse_width", 0.5f, { 1198, 1390 }, "50" },
        { "osc1_pan", -0.25f, { 1384, 1388 }, "L25" },
        { "osc1_pan", 0.3f, { 1384, 1388 }, "R30" },
        { "osc1_pan", -0.004f, { 1384, 1388 }, "C" },
        { "osc3_dist_send", 0.4f, { 1569, 1389 + 2 * row2 }, "40" },
        { "osc1_detune", -37.6f, { 783, 433 }, "-38" },
        { "master_tune", 12.4f, { 4965, 413 }, "+12" },
        { "master_tune", -0.5f, { 4965, 413 }, "0" },
        { "master_octave", -2, { 5264, 413 }, "-2" },
        { "velocity_sens", 0.7f, { 4667, 413 }, "70" },
        { "pitchbend_up", 7, { 350.5f, 3656.5f }, "7" },
        { "pitchbend_down", 12, { 350.5f, 4080 }, "12" },
        { "mod3_source", 1, { 2395, 2783.5f }, "LFO1" },
        { "mod3_dest", 0, { 3303, 2783.5f }, "CUTOFF" },
        { "mod6_dest", 42, { 3303, 3097 }, "NONE" },
        { "lfo1_note", 0, { 4421.3f, 2643.9f }, "1/64" },
        { "lfo2_note", 22, { 5408.3f, 2643.9f }, "64/4" },
        { "fx_delay_time", 0.375f, { 4675, 3158 }, "375 ms" },
        { "fx_delay_time", 2.0f, { 4675, 3158 }, "2000 ms" },
        { "fx_delay_time", 0.01f, { 4675, 3158 }, "10 ms" },
        { "stack_voices", 3, { 5421, 3850 }, "3" },
    };
    for (const auto& c : cases)
    {
        // Adds the parameter and value to any failure message, since several rows share the same
        // parameter.
        SCOPED_TRACE (juce::String (c.param) + " " + juce::String (c.value));
        set (c.param, c.value);
        tracePanel();
        // textAt looks up the text drawn at that centre in the last trace, and "" when nothing was
        // drawn there.
        EXPECT_EQ (textAt (c.centre), c.text);
    }

    // A synced delay shows its note; the note read-outs dim with their sync switch.
    set ("fx_delay_sync", 1);
    // With sync on, the read-out shows the text at index 4 of the shared note-length table instead
    // of a time in milliseconds.
    set ("fx_delay_note", 4);
    set ("lfo1_sync", 1);
    tracePanel();
    EXPECT_EQ (textAt ({ 4675, 3158 }), zelv::params::noteLengthTexts()[4]);
    // Returns a default Colour when no text is found there, so a missing read-out fails the colour
    // checks below instead of dereferencing null.
    const auto colourAt = [this] (juce::Point<float> centre)
    {
        const auto* t = textTraceAt (centre);
        return t != nullptr ? t->colour : juce::Colour();
    };
    // LFO 1 was just synced, so its note read-out is drawn in the lit colour.
    EXPECT_EQ (colourAt ({ 4421.3f, 2643.9f }), juce::Colour (0xf2ffffff));
    // LFO 2 is still free, so its note read-out is drawn in a dimmed colour.
    EXPECT_EQ (colourAt ({ 5408.3f, 2643.9f }), juce::Colour (0x59ffffff));
    EXPECT_EQ (colourAt ({ 2395, 2783.5f }), juce::Colour (0xf2ffffff)); // row 3 in use
    // Matrix row 1 was never given a source, so its read-out gets a different colour from row 3's.
    EXPECT_EQ (colourAt ({ 2395, 2575 }), juce::Colour (0x80ffffff));
    EXPECT_EQ (colourAt ({ 827, 1388 }), juce::Colour (0xf2ffffff)); // oscillator 1 lit
    // The same read-out one oscillator row lower, for oscillator 3, gets its own colour.
    EXPECT_EQ (colourAt ({ 827, 1388 + 2 * row2 }), juce::Colour (0x73ffffff));

    // The open range field shows its value instead of the painted one.
    editor->openPbEntry ("pitchbend_down");
    tracePanel();
    EXPECT_EQ (textAt ({ 350.5f, 3656.5f }), "7");
    EXPECT_EQ (textAt ({ 350.5f, 4080 }), "");
}

TEST_F (PanelPainting, NonFiniteParametersDrawNoBrokenGeometry)
{
    // NaN goes in through the host path first, where the parameters can clamp or snap it.
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (std::nanf (""));
    // Then NaN is stored raw in every ranged parameter's value, which the host path cannot reach,
    // so painting sees genuinely non-finite values.
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            setRaw (ranged->getParameterID(), std::nanf (""));

    tracePanel();
    // Without this check an empty trace would pass every check in the loop below without testing
    // anything.
    ASSERT_FALSE (traces.empty());
    for (const auto& t : traces)
    {
        // Every drawn rectangle and rotation has to stay finite, and no text may print "nan" or
        // "inf".
        EXPECT_TRUE (std::isfinite (t.rect.getX()) && std::isfinite (t.rect.getY()) && std::isfinite (t.rect.getWidth())
                     && std::isfinite (t.rect.getHeight()))
            << t.name;
        EXPECT_TRUE (std::isfinite (t.angleDegrees)) << t.name;
        EXPECT_FALSE (t.text.containsIgnoreCase ("nan") || t.text.containsIgnoreCase ("inf")) << t.text;
    }
    // With a non-finite value, the master tune read-out shows "0" and the pan read-out shows "C".
    EXPECT_EQ (textAt ({ 4965, 413 }), "0");
    EXPECT_EQ (textAt ({ 1384, 1388 }), "C");
}

TEST_F (PanelPainting, PulsePictureFollowsTheWidthOverItsWholeRange)
{
    // Picture p of 00..16 spans 0.01..0.99 evenly, rounded to the nearest.
    const auto expectedPicture = [] (float raw)
    {
        // The arithmetic is done in double because 0.01 and 0.98 are double literals. For example,
        // 0.5 gives 0.49 / 0.98 × 16 = 8, or "08", and 0.26 gives about 4.08, or "04". nearbyint
        // uses the current rounding mode, which by default rounds halves to even.
        const auto p = (int) std::nearbyint ((raw - 0.01) / 0.98 * 16.0);
        // Clamping maps the out-of-range -0.2 to picture 00 and 1.3 to picture 16.
        return "osc_pulse_pw_" + juce::String (juce::jlimit (0, 16, p)).paddedLeft ('0', 2);
    };
    // Every picture is expected at picture 00's rectangle, moved down by one oscillator row per
    // oscillator.
    const auto* sprite = editor->findSprite ("osc_pulse_pw_00");
    ASSERT_NE (sprite, nullptr);

    // Every step of the range, each row a third of the range apart from the
    // next, then values outside the range that the host setter cannot reach.
    std::vector<float> widths;
    // Covers the 99 values from 0.01 to 0.99 in steps of 0.01, and the two outside values make 101
    // widths in all.
    for (int step = 1; step <= 99; ++step)
        widths.push_back ((float) step / 100.0f);
    const float outside[] = { -0.2f, 1.3f };
    widths.insert (widths.end(), std::begin (outside), std::end (outside));

    // Every oscillator gets the same level and wave 5, which shows the pulse picture, so all three
    // rows draw one.
    for (int i = 1; i <= 3; ++i)
        set (zelv::params::oscId (i, "level"), 0.8f), set (zelv::params::oscId (i, "wave"), 5);
    for (size_t k = 0; k < widths.size(); ++k)
    {
        for (int i = 1; i <= 3; ++i)
        {
            // Oscillator i reads the list 33 places further on, wrapping modulo 101. At k = 0, for
            // example, the three oscillators get 0.01, 0.34 and 0.67.
            const float width = widths[(k + (size_t) (i - 1) * 33) % widths.size()];
            // Widths outside the range are stored raw, because set() would bring them back inside
            // it.
            if (width < 0.01f || width > 0.99f)
                setRaw (zelv::params::oscId (i, "pulse_width"), width);
            else
                set (zelv::params::oscId (i, "pulse_width"), width);
        }
        tracePanel();

        const auto pictures = tracesStartingWith ("osc_pulse_pw_");
        // Exactly one picture per oscillator must be drawn, no more and no fewer.
        EXPECT_EQ (pictures.size(), 3u);
        for (int i = 1; i <= 3; ++i)
        {
            // The expected picture is worked out from the value actually stored, not from the one
            // requested.
            const float raw = param (zelv::params::oscId (i, "pulse_width"));
            SCOPED_TRACE ("oscillator " + juce::String (i) + " pulse width " + juce::String (raw));
            const juce::Point<float> at (sprite->x, sprite->y + (float) (i - 1) * zelv::oscRowStep);
            const auto drawn = std::find_if (pictures.begin(), pictures.end(),
                                             [&] (const Editor::DrawTrace& t)
                                             { return canvasOf (t.rect).getDistanceFrom (at) < 0.5f; });
            // ASSERT ends the test here, because dereferencing a missing trace on the next line
            // would be invalid.
            ASSERT_NE (drawn, pictures.end());
            EXPECT_EQ (drawn->name, expectedPicture (raw));
        }
    }

    // Only the pulse wave shows a picture.
    for (const int wave : { 0, 3, 4 })
    {
        // None of these waves may draw any picture on any of the three rows.
        for (int i = 1; i <= 3; ++i)
            set (zelv::params::oscId (i, "wave"), (float) wave);
        tracePanel();
        EXPECT_TRUE (tracesStartingWith ("osc_pulse_pw_").empty()) << "wave " << wave;
    }
}

// Checks that the delay's indicator angle and read-out follow the note while sync is on and the
// time otherwise.
TEST_F (PanelPainting, DelayIndicatorAndReadOutFollowTheNoteWhileSynced)
{
    // Each row changes the time or the note alone: only the one in use moves them.
    const struct
    {
        bool synced;
        float seconds;
        int note;
    } cases[] = {
        { false, 0.1f, 0 }, { false, 1.5f, 0 }, { false, 1.5f, 20 },
        { true, 0.1f, 3 },  { true, 1.5f, 3 },  { true, 1.5f, 18 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.synced ? "synced" : "free") + " time " + juce::String (c.seconds) + " note "
                      + juce::String (c.note));
        set ("fx_delay_sync", c.synced ? 1.0f : 0.0f);
        set ("fx_delay_time", c.seconds);
        set ("fx_delay_note", (float) c.note);
        tracePanel();

        // When synced, v is the note index divided by 22. When free, it is the stored normalised
        // value of the time parameter.
        const float v = c.synced ? (float) c.note / 22.0f : processor->apvts.getParameter ("fx_delay_time")->getValue();
        const auto* indicator = traceOf ("delay_time_tacca");
        ASSERT_NE (indicator, nullptr);
        // The sweep is ±135 degrees. A synced note 3 gives v = 3/22 ≈ 0.136, which is (0.273 - 1)
        // × 135 ≈ -98.2 degrees.
        EXPECT_NEAR (indicator->angleDegrees, (2.0f * v - 1.0f) * 135.0f, 0.01f);
        // A free time is shown as milliseconds rounded to the nearest one, so 0.1 s reads "100
        // ms".
        EXPECT_EQ (textAt ({ 4675, 3158 }), c.synced ? zelv::params::noteLengthTexts()[c.note]
                                                     : juce::String (juce::roundToInt (c.seconds * 1000.0f)) + " ms");
    }
}

TEST_F (PanelPainting, EveryShownFaderHasOneThumbWhereItsValueIs)
{
    // Every fader's track, from the minimum end (the maximum for the LFO note
    // faders, which run from the longest note to the shortest) to the other.
    struct Track
    {
        // The parameter ID, and the canvas points that value 0 and value 1 put the thumb's centre
        // at.
        juce::String id;
        juce::Point<float> start, end;
        juce::String sprite;
        // When set, the track's normalised value is flipped before placing the thumb, so that
        // start stays the minimum end.
        bool inverted = false;
    };
    std::vector<Track> tracks;
    // The ADSR tracks are vertical: start is the lower y and end the higher one.
    for (const auto& [id, x] :
         { std::pair { "attack", 2705.0f }, { "decay", 2802.0f }, { "sustain", 2899.0f }, { "release", 2996.0f } })
        tracks.push_back ({ id, { x, 2184 }, { x, 1534 }, "adsr_pomello" });
    // Canvas y of each of the six matrix rows, from top to bottom.
    const float matrixRowY[] = { 2575, 2679.5f, 2783.5f, 2888, 2992.5f, 3097 };
    for (int k = 1; k <= 6; ++k)
    {
        const float y = matrixRowY[k - 1];
        tracks.push_back ({ zelv::params::modId (k, "amount"), { 2610, y }, { 3089, y }, "matrix_pomello" });
    }
    for (int n = 1; n <= 2; ++n)
        for (const auto& [suffix, y] : { std::pair { "rate", 2299.0f },
                                         { "depth", 2381.0f },
                                         { "delay", 2463.0f },
                                         { "fadein", 2545.0f },
                                         { "note", 2299.0f } })
        {
            // LFO 2's tracks are the same as LFO 1's, moved 987 canvas units to the right.
            const float dx = 987.0f * (float) (n - 1);
            tracks.push_back ({ zelv::params::lfoId (n, suffix),
                                { 3883 + dx, y },
                                { 4453 + dx, y },
                                "lfo_pomello",
                                juce::String (suffix) == "note" });
        }
    tracks.push_back ({ "fx_delay_feedback", { 5031, 3229 }, { 5031, 2983 }, "delay_fader_pomello" });

    // The counts must match (4 ADSR, 6 matrix, 10 LFO and 1 delay, 21 in all), and every fader ID
    // must appear among the tracks.
    ASSERT_EQ (tracks.size(), editor->faders.size());
    for (const auto& f : editor->faders)
        EXPECT_TRUE (std::any_of (tracks.begin(), tracks.end(), [&] (const Track& t) { return t.id == f.paramId; }))
            << f.paramId;

    // An LFO shows its note fader while synced and its rate fader otherwise.
    const auto hidden = [this] (const Track& t)
    {
        // For a rate or note track, this returns true when "is note" differs from "is synced". So
        // a synced LFO hides its rate fader, and a free one hides its note fader.
        for (const int n : { 1, 2 })
            if (t.id == zelv::params::lfoId (n, "rate") || t.id == zelv::params::lfoId (n, "note"))
                return (t.id == zelv::params::lfoId (n, "note")) != (param (zelv::params::lfoId (n, "sync")) > 0.5f);
        return false;
    };

    // Four value sets: all at the minimum, all at the maximum, and a rising and a falling ramp in
    // steps of 1/23. With 21 tracks, the ramps give each fader a different value, which catches
    // thumbs drawn on the wrong track.
    const std::function<float (size_t)> valueSets[] = {
        [] (size_t) { return 0.0f; },
        [] (size_t) { return 1.0f; },
        [] (size_t j) { return (float) (j + 1) / 23.0f; },
        [] (size_t j) { return 1.0f - (float) (j + 1) / 23.0f; },
    };
    // Each LFO is synced in one pass and free in the other, so both its rate fader and its note
    // fader are checked.
    for (const auto& [sync1, sync2] : { std::pair { 1.0f, 0.0f }, { 0.0f, 1.0f } })
    {
        set ("lfo1_sync", sync1);
        set ("lfo2_sync", sync2);
        editor->updateDelayKnobMode(); // as the timer does after a change
        for (size_t round = 0; round < std::size (valueSets); ++round)
        {
            SCOPED_TRACE ("LFO 1 sync " + juce::String (sync1) + ", values " + juce::String ((int) round));
            std::vector<std::pair<const Track*, juce::Point<float>>> expected;
            for (size_t j = 0; j < tracks.size(); ++j)
            {
                // The expected position uses the value the parameter actually kept, since choice
                // parameters snap.
                float v = setNormalised (tracks[j].id, valueSets[round](j));
                if (tracks[j].inverted)
                    v = 1.0f - v;
                if (! hidden (tracks[j]))
                    expected.push_back ({ &tracks[j], tracks[j].start + (tracks[j].end - tracks[j].start) * v });
            }
            tracePanel();

            std::vector<Editor::DrawTrace> thumbs;
            std::copy_if (traces.begin(), traces.end(), std::back_inserter (thumbs),
                          [] (const Editor::DrawTrace& t) { return t.name.endsWith ("_pomello"); });
            // Thumbs are compared by their centre, unlike canvasOf(), which uses the top-left
            // corner.
            const auto canvasCentre = [this] (const Editor::DrawTrace& t)
            { return t.rect.getCentre() / editor->canvasScale(); };
            for (const auto& [track, centre] : expected)
            {
                const auto at = centre;
                const auto drawn =
                    std::find_if (thumbs.begin(), thumbs.end(),
                                  [&, sprite = track->sprite] (const Editor::DrawTrace& t)
                                  { return t.name == sprite && canvasCentre (t).getDistanceFrom (at) < 0.5f; });
                EXPECT_NE (drawn, thumbs.end()) << track->id << " at " << centre.toString();
                if (drawn != thumbs.end())
                    thumbs.erase (drawn);
            }
            // A leftover thumb means a fader was drawn twice, or drawn while it should be hidden.
            for (const auto& t : thumbs)
                ADD_FAILURE() << "a thumb drawn for no shown fader: " << t.name << " at "
                              << canvasCentre (t).toString();
        }
    }
}
