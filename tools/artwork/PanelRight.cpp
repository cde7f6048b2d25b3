/*
 * Paints the right half of the panel: voice mode, unison, tune and velocity, the filter and its
 * envelope, both LFOs, reverb, delay, and the drift, glide and stack controls. paintFilterBlock,
 * paintLfoFxBlock and paintLfoRow lay down everything unlit; the other painters each draw one key,
 * switch or caption in its lit state at the same place. Position helpers such as filterTypeKey,
 * lfoKey, noteWindow and the delayKeys table are shared by the base and lit painters, so both land
 * on the same spot. The second LFO repeats the first, shifted right by scene::lfoStep; the lit LFO
 * painters draw at offset zero only.
 */
#include "Painters.h"
#include "PanelCommon.h"

#include "ui/assets/SpriteTables.h"

namespace art
{
namespace
{
// Paired by index with voiceNames; paintVoiceKey expects index 0 to 2.
const float voiceKeyX[] { 3827.8f, 4096.7f, 4365.6f };
const char* const voiceNames[] { "MONO", "POLY", "LEGATO" };

// Key order for both LFOs; the index is the wave number used by paintLfoWave.
const Wave lfoWaves[] { Wave::sine, Wave::triangle, Wave::sawUp, Wave::sawDown, Wave::square, Wave::sampleHold };

// The keys sit on a regular grid; their click areas wander by a few units around it.
Rectangle<float> lfoKey (int wave, float dx)
{
    // Snaps the click-area centre to the nearest column of a 228.5-unit grid anchored at 3940. A
    // centre at 4172 gives (4172 − 3940) / 228.5 ≈ 1.02, which rounds to 1, so the column is
    // 4168.5.
    const float column = juce::roundToInt ((scene::lfoKeyCentre[wave][0] - 3940.0f) / 228.5f) * 228.5f + 3940.0f;
    // Centres above 2140 go on the upper row at 2090 and the rest on the lower row at 2195; the
    // drawn key is 8 units narrower and 6 shorter than the click area.
    const float row = scene::lfoKeyCentre[wave][1] < 2140 ? 2090.0f : 2195.0f;
    return Rectangle<float> (scene::lfoKeyW - 8, scene::lfoKeyH - 6).withCentre ({ column + dx, row });
}

// HP is the upper key and LP the lower, both 116 × 58 at the same x.
Rectangle<float> filterTypeKey (bool hp) { return { 5142, hp ? 1294.0f : 1365.0f, 116, 58 }; }

// Each 56 × 48 slope key sits to the right of the filter-type key of the same kind.
Rectangle<float> slopeKey (bool hp) { return Rectangle<float> (56, 48).withCentre ({ 5297, hp ? 1326.0f : 1394.0f }); }

// Retrig is on the left and sync on the right, both on the same row.
Point<float> lfoSwitchCentre (bool sync) { return { sync ? 4292.7f : 4140.6f, 2643.0f }; }

// The same centre serves the note-length read-out, the NOTE caption above it and the lit note box.
Rectangle<float> noteWindow (float dx) { return Rectangle<float> (140, 62).withCentre ({ 4421.3f + dx, 2643.9f }); }

// One delay key: sprite is the name paintDelayKey matches against, text is its lettering, x and y
// its centre and w and h its size.
struct DelayKey
{
    const char* sprite;
    const char* text;
    float x, y, w, h;
};

// The first two keys are the time/note pair; the last three are the mode keys.
const DelayKey delayKeys[] {
    { "delay_TIME_ON", "TIME", 4887, 2990, 118, 54 },     { "delay_NOTE_ON", "NOTE", 4887, 3072, 118, 54 },
    { "delay_MONO_ON", "MONO", 4690, 3731, 186, 56 },     { "delay_PINGPONG_ON", "PING-PONG", 4687, 3815, 186, 56 },
    { "delay_STEREO_ON", "STEREO", 4693, 3899, 186, 56 },
};

void drawTextKey (Graphics& g, Rectangle<float> key, const juce::String& text, const KeyLook& look,
                  float capHeight = 24.0f)
{
    drawKey (g, key, look);
    drawText (g, text, key.getCentre(), capHeight, Ink::flat, keySymbolColour (look), 0.14f);
}

// A flash label: light lettering on the dark block, inside its glow area;
// centred, or from `left` when that is given.
void drawFlashLabel (Graphics& g, int row, const juce::String& text, float capHeight, float left = 0)
{
    // row picks one entry of zelv::flashLabels; only its area is used, for the centre or the
    // baseline height.
    const auto area = zelv::flashLabels[(size_t) row].area;
    // left at or below zero, the default, centres the text; a positive left starts the lettering
    // there.
    if (left <= 0)
    {
        drawText (g, text, area.getCentre(), capHeight, Ink::engraved, col::engraved, 0.12f);
        return;
    }
    // Stroke width is 8 % of cap height with a floor of 1.5: a 26-unit cap gives 2.08 and an
    // 18-unit cap gives 1.5.
    engrave (g, Lettering::pathFromLeft (text, { left, area.getCentreY() }, capHeight, 0.12f), col::engraved,
             juce::jmax (1.5f, capHeight * 0.08f));
}
} // namespace

//==============================================================================
void paintFilterBlock (Graphics& g)
{
    drawHeading (g, "VOICE MODE", { 4096.7f, 190 }, 780, 22.0f);

    // Unison.
    drawHeading (g, "UNISON", { 3927, 522 }, 200, 24.0f);
    // Seven steps with a major at every step gives eight major ticks and no minor ones.
    drawKnob (g, "unison_voice_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("unison_voice_tacca"), 7, 1));
    drawKnob (g, "unison_detune_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("unison_detune_tacca")));
    drawKnob (g, "unison_spread_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("unison_spread_tacca")));
    // Flash rows 0 to 2 and 7 label the unison controls and hard sync; rows 3 to 6 are labelled in
    // paintLfoFxBlock.
    drawFlashLabel (g, 0, "VOICES", 28.0f);
    drawFlashLabel (g, 1, "DETUNE", 28.0f);
    drawFlashLabel (g, 2, "SPREAD", 28.0f);
    drawFlashLabel (g, 7, "HARD SYNC", 26.0f);

    // Tune and octave, legends under their read-outs.
    drawKnob (g, "master_tune_tacca", 0, KnobFinish::normal,
              scaleFor (*scene::findKnob ("master_tune_tacca"), 20, 10, true));
    drawKnob (g, "master_octave_tacca", 0, KnobFinish::normal,
              scaleFor (*scene::findKnob ("master_octave_tacca"), 6, 3, true));
    // Read-out windows 1 and 2 are tune and octave; window 0 is velocity, labelled in
    // paintVelocityBlock.
    drawLegend (g, "TUNE", { scene::tuneWindows[1].x, 478 });
    drawLegend (g, "OCTAVE", { scene::tuneWindows[2].x, 478 });

    // Filter.
    drawHeading (g, "FILTER", { 4440, 872 }, 430, 28.0f);
    // Twenty steps with a major every fifth step gives five majors along the sweep.
    drawKnob (g, "filter_cutoff_tacca", 0, KnobFinish::normal,
              scaleFor (*scene::findKnob ("filter_cutoff_tacca"), 20, 5));
    drawLegend (g, "CUTOFF", { 4499, 1458 });
    drawKnob (g, "filter_resonance_tacca", 0, KnobFinish::normal,
              scaleFor (*scene::findKnob ("filter_resonance_tacca"), 20, 5));
    drawLegend (g, "RESONANCE", { 4863, 1180 });
    drawKnob (g, "filter_env_tacca", 0, KnobFinish::normal,
              scaleFor (*scene::findKnob ("filter_env_tacca"), 0, 0, true));
    drawKnob (g, "filter_kf_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("filter_kf_tacca")));
    drawLegend (g, "ENV", { 5108, 997 }, Ink::engraved, col::engraved, 24.0f);
    drawLegend (g, "KEY", { 5108, 1145 }, Ink::engraved, col::engraved, 24.0f);

    // Dimmed column headings over the type keys and the slope keys.
    drawLegend (g, "TYPE", { 5200, 1262 }, Ink::engraved, col::engraved.withMultipliedAlpha (0.75f), 18.0f);
    drawLegend (g, "dB", { 5297, 1262 }, Ink::engraved, col::engraved.withMultipliedAlpha (0.75f), 18.0f);
    KeyLook look;
    look.corner = 10;
    // Both type keys are laid down unlit; paintFilterType draws the selected one lit over its own
    // key.
    drawTextKey (g, filterTypeKey (true), "HP", look, 26.0f);
    drawTextKey (g, filterTypeKey (false), "LP", look, 26.0f);

    // Knob stems and legends are paired by index.
    const char* envNames[] { "filter_A_tacca", "filter_D_tacca", "filter_S_tacca", "filter_R_tacca" };
    const char* envLegends[] { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    for (int i = 0; i < 4; ++i)
    {
        const auto* k = scene::findKnob (envNames[i]);
        drawKnob (g, envNames[i], 0, KnobFinish::normal, scaleFor (*k));
        drawLegend (g, envLegends[i], { k->x, 1768 }, Ink::engraved, col::engraved, 22.0f);
    }
    drawHeading (g, "FILTER ENVELOPE", { 4815, 1832 }, 760, 20.0f);

    // Seat of the hard-sync button.
    Path seat;
    // A dark 140-unit seat under the hard-sync button, whose 50-unit button paintHardSync draws at
    // the same centre.
    seat.addEllipse (3927 - 70, 1651 - 70, 140, 140);
    g.setColour (juce::Colour (0xff0b0c0e));
    g.fillPath (seat);
}

void paintVelocityBlock (Graphics& g)
{
    drawKnob (g, "master_velocity_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("master_velocity_tacca")));
    // Shares the legend height with the tune and octave legends, under read-out window 0.
    drawLegend (g, "VELOCITY", { scene::tuneWindows[0].x, 478 });
}

void paintVoiceKey (Graphics& g, int index, bool lit)
{
    KeyLook look;
    look.lit = lit;
    // A 232 × 74 key centred on the column for that index.
    const auto key = Rectangle<float> (232, 74).withCentre ({ voiceKeyX[index], 262.9f });
    drawTextKey (g, key, voiceNames[index], look, 26.0f);
}

void paintFilterType (Graphics& g, bool hp)
{
    KeyLook look;
    // Always lit: it is the picture of the selected type.
    look.lit = true;
    look.corner = 10;
    drawTextKey (g, filterTypeKey (hp), hp ? "HP" : "LP", look, 26.0f);
}

void paintSlopeKey (Graphics& g, bool hp, bool slope24, bool lit)
{
    KeyLook look;
    look.lit = lit;
    look.corner = 9;
    // hp sets the position and slope24 only the lettering, so each slope key can show 12 or 24.
    drawTextKey (g, slopeKey (hp), slope24 ? "24" : "12", look, 22.0f);
}

void paintHardSync (Graphics& g, bool on)
{
    KeyLook look;
    look.lit = on;
    drawRoundButton (g, { 3927, 1651 }, 50, look);
}

//==============================================================================
void paintLfoFxBlock (Graphics& g)
{
    for (int n = 0; n < 2; ++n)
    {
        // The second LFO is the first moved right by scene::lfoStep.
        const float dx = scene::lfoStep * (float) n;
        drawHeading (g, n == 0 ? "LFO 1" : "LFO 2", { 4168 + dx, 2016 }, 600, 24.0f);
        KeyLook look;
        look.corner = 11;
        // All six keys are drawn unlit; paintLfoWave draws the selected one lit.
        for (int w = 0; w < 6; ++w)
        {
            const auto key = lfoKey (w, dx);
            drawKey (g, key, look);
            drawWaveSymbol (g, lfoWaves[w], key.withSizeKeepingCentre (92, 36), keySymbolColour (look), 5.0f);
        }
        // One fader slot on each row listed in scene::lfoFaderY, spanning the same left and right
        // for every row.
        for (float y : scene::lfoFaderY)
            drawFaderSlot (g, { scene::lfoFaderLeft + dx, y }, { scene::lfoFaderRight + dx, y }, 0, false);
    }

    // Reverb.
    drawHeading (g, "REVERB", { 4105, 2858 }, 470, 26.0f);
    const char* top[] { "reverb_pre_tacca", "reverb_size_tacca", "reverb_damp_tacca" };
    const char* topLegend[] { "PRE-DELAY", "SIZE", "DAMP" };
    const char* eq[] { "reverb_low_tacca", "reverb_mid_tacca", "reverb_high_tacca" };
    const char* eqLegend[] { "LOW", "MID", "HIGH" };
    // Each pass draws one upper knob and the EQ knob under it; the EQ knobs add a centre mark.
    for (int i = 0; i < 3; ++i)
    {
        const auto* k = scene::findKnob (top[i]);
        drawKnob (g, top[i], 0, KnobFinish::normal, scaleFor (*k));
        drawLegend (g, topLegend[i], { k->x, 2944 }, Ink::engraved, col::engraved, 22.0f);
        const auto* e = scene::findKnob (eq[i]);
        drawKnob (g, eq[i], 0, KnobFinish::normal, scaleFor (*e, 0, 0, true));
        drawLegend (g, eqLegend[i], { e->x, 3906 }, Ink::engraved, col::engraved, 22.0f);
    }
    {
        // Twenty steps with a major every second step give eleven majors for the numbers 0 to 10,
        // as on the level knob.
        auto s = scaleFor (*scene::findKnob ("reverb_mix_tacca"), 20, 2);
        s.numbers = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
        drawKnob (g, "reverb_mix_tacca", 0, KnobFinish::normal, s);
        drawLegend (g, "MIX", { 4105, 3596 });
    }

    // Delay.
    drawHeading (g, "DELAY", { 4835, 2858 }, 470, 26.0f);
    drawKnob (g, "delay_time_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("delay_time_tacca")));
    drawLegend (g, "TIME", { 4675, 2944 }, Ink::engraved, col::engraved, 22.0f);
    {
        auto s = scaleFor (*scene::findKnob ("delay_mix_tacca"), 20, 2);
        s.numbers = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
        drawKnob (g, "delay_mix_tacca", 0, KnobFinish::normal, s);
        drawLegend (g, "MIX", { 4793, 3596 });
    }
    // The feedback slot runs from the bottom up, with both ends on one x.
    drawFaderSlot (g, { scene::delayFaderX, scene::delayFaderBottom }, { scene::delayFaderX, scene::delayFaderTop }, 8,
                   false);
    drawLegend (g, "FEEDBACK", { scene::delayFaderX, 3302 }, Ink::engraved, col::engraved, 20.0f);
    KeyLook look;
    look.corner = 10;
    // All delay keys are laid down unlit; paintDelayKey draws a lit one over the key it names.
    for (auto& k : delayKeys)
        drawTextKey (g, Rectangle<float> (k.w, k.h).withCentre ({ k.x, k.y }), k.text, look, 22.0f);
    drawLegend (g, "MODE", { 4690, 3670 }, Ink::engraved, col::engraved.withMultipliedAlpha (0.75f), 18.0f);

    // Stereo ratio: its label lights blue in the stereo mode and greys otherwise.
    drawKnob (g, "delay_st_ratio_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("delay_st_ratio_tacca")));
    // ST. RATIO is lettered in blue on this base picture.
    drawText (g, "ST. RATIO", { 4922, 3903 }, 22.0f, Ink::flat, juce::Colour (0xff4aa6ff), 0.1f);

    // Drift, glide, stack.
    drawKnob (g, "rate_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("rate_tacca")));
    drawKnob (g, "depth_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("depth_tacca")));
    drawKnob (g, "glide_time_tacca", 0, KnobFinish::normal, scaleFor (*scene::findKnob ("glide_time_tacca")));
    {
        auto s = scaleFor (*scene::findKnob ("stack_voice_tacca"), 3, 1);
        s.numbers = { "1", "2", "3", "4" };
        drawKnob (g, "stack_voice_tacca", 0, KnobFinish::normal, s);
    }
    // RATE, DEPTH and GLIDE start from x = 5410; DRIFT is larger and starts further right at 5478.
    drawFlashLabel (g, 3, "RATE", 26.0f, 5410);
    drawFlashLabel (g, 4, "DEPTH", 26.0f, 5410);
    drawFlashLabel (g, 5, "DRIFT", 30.0f, 5478);
    drawFlashLabel (g, 6, "GLIDE", 26.0f, 5410);
    {
        // Rate and depth belong to the drift.
        Path bracket;
        // A vertical at x = 5376 from 3093 to 3342 with short ticks back to 5392 at both ends,
        // plus an arm at 3214 out to 5458 toward the DRIFT label.
        bracket.startNewSubPath (5392, 3093);
        bracket.lineTo (5376, 3093);
        bracket.lineTo (5376, 3342);
        bracket.lineTo (5392, 3342);
        bracket.startNewSubPath (5376, 3214);
        bracket.lineTo (5458, 3214);
        Path outline;
        juce::PathStrokeType (3.0f).createStrokedPath (outline, bracket);
        engrave (g, outline, col::engraved.withMultipliedAlpha (0.4f), 1.5f);
    }
    drawLegend (g, "STACK", { 5542, 3850 }, Ink::engraved, col::engraved, 24.0f);
}

void paintLfoRow (Graphics& g)
{
    for (int n = 0; n < 2; ++n)
    {
        const float dx = scene::lfoStep * (float) n;
        drawWindow (g, noteWindow (dx), 10);
        // Captions are drawn at 70 % alpha; paintLfoCaption redraws one of them lit at the same
        // spot.
        const auto c = col::engraved.withMultipliedAlpha (0.7f);
        // RETRIG and SYNC sit under their switches and NOTE under the note window.
        drawText (g, "RETRIG", { 4142 + dx, 2713.5f }, 20.0f, Ink::engraved, c, 0.12f);
        drawText (g, "SYNC", { 4294 + dx, 2713.5f }, 20.0f, Ink::engraved, c, 0.12f);
        drawText (g, "NOTE", { 4421 + dx, 2714 }, 20.0f, Ink::engraved, c, 0.12f);
    }
}

void paintLfoCentreLabels (Graphics& g)
{
    const char* names[] { "RATE / NOTE", "DEPTH", "DELAY", "FADE IN" };
    for (int i = 0; i < 4; ++i)
    {
        // Each label shares its height with one row of faders.
        const float y = scene::lfoFaderY[i];
        drawText (g, names[i], { 4662, y }, 22.0f, Ink::engraved, col::engraved, 0.12f);
        // Pointers to both rows of faders.
        Path p;
        // Two small triangles with tips at 4470 and 4855, pointing left and right toward the two
        // LFOs' fader rows.
        p.addTriangle (4470, y, 4484, y - 8, 4484, y + 8);
        p.addTriangle (4855, y, 4841, y - 8, 4841, y + 8);
        engrave (g, p, col::engraved.withMultipliedAlpha (0.5f), 1.5f);
    }
}

void paintLfoWave (Graphics& g, int wave)
{
    KeyLook look;
    look.lit = true;
    look.corner = 11;
    // Drawn at offset zero, so this is the first LFO's key.
    const auto key = lfoKey (wave, 0);
    drawKey (g, key, look);
    drawWaveSymbol (g, lfoWaves[wave], key.withSizeKeepingCentre (92, 36), keySymbolColour (look), 5.5f, 7.0f);
}

void paintLfoSwitch (Graphics& g, bool sync, bool lit)
{
    KeyLook look;
    look.lit = lit;
    look.corner = 11;
    const auto c = lfoSwitchCentre (sync);
    drawKey (g, Rectangle<float> (92, 70).withCentre (c), look);
    // Lit: a tinted glowing LED with a white core over it; unlit: a small dark LED with no glow.
    if (lit)
    {
        drawLed (g, c, 10.0f, juce::Colour (0xffbfe3ff), 14.0f);
        drawLed (g, c, 6.0f, juce::Colours::white, 0);
    }
    else
    {
        drawLed (g, c, 9.0f, juce::Colour (0xff2c2e32), 0);
    }
}

void paintLfoCaption (Graphics& g, const juce::String& name)
{
    Point<float> at;
    juce::String text;
    // Each comma expression sets both the place and the text; any name other than the first two
    // falls through to SYNC.
    if (name == "lfo_note_ON")
        at = { 4421, 2714 }, text = "NOTE";
    else if (name == "lfo_retrig_scritta_ON")
        at = { 4142, 2713.5f }, text = "RETRIG";
    else
        at = { 4294, 2713.5f }, text = "SYNC";
    // A small glow and then a pale fill over it, as in paintOscLabels.
    const auto p = Lettering::path (text, at, 20.0f, 0.12f);
    glow (g, p, col::lit, 3.0f, 1.0f);
    g.setColour (juce::Colour (0xffd8edff));
    g.fillPath (p);
}

void paintLfoNoteBox (Graphics& g)
{
    Path p;
    // The box is drawn 4 units outside the note window, with a 13-unit corner.
    p.addRoundedRectangle (noteWindow (0).expanded (4), 13);
    glowStroke (g, p, 3.0f, col::lit, 4.0f, 1.0f);
    g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.3f));
    g.strokePath (p, juce::PathStrokeType (3.0f));
}

void paintDelayKey (Graphics& g, const juce::String& name)
{
    // Draws every entry whose sprite equals name; a name with no match draws nothing.
    for (auto& k : delayKeys)
        if (name == k.sprite)
        {
            KeyLook look;
            look.lit = true;
            look.corner = 10;
            drawTextKey (g, Rectangle<float> (k.w, k.h).withCentre ({ k.x, k.y }), k.text, look, 22.0f);
        }
}
} // namespace art
