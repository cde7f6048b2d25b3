/*
 * Paints the whole panel from sprites, back to front. Later draws cover earlier ones, so the order
 * of calls is the layering. Sprite tables and parameters are read fresh on each paint, while the
 * fades and flashes are the member values the timer moves. drawSpriteFaded and drawTaccaFaded pass
 * an opacity through the shared spriteAlpha member and reset it to 1 afterwards; without that
 * reset, every later sprite would inherit the fade.
 */
#include "processor/PluginProcessor.h"
#include "ui/assets/PixelRounding.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PanelTexts.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

// The panel, back to front: background, grids, oscillators, the master and
// matrix column, the sub oscillator, the filter and LFO/effects sections,
// meters, glows and the last small sprites. Every paint reads the parameters
// afresh; only the animation values come from the timer.
using namespace zelv;

namespace
{
const juce::Colour white { 0xffffffff };
// Matrix text is near-opaque white when its row has a source and half-transparent when it has
// none.
const juce::Colour matrixTextLit { 0xf2ffffff }, matrixTextDim { 0x80ffffff };

// Keeps NaN and infinite parameter values from placing a thumb off its track.
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

void OrviksynthAudioProcessorEditor::drawSpriteFaded (juce::Graphics& g, const juce::String& name, float dx, float dy,
                                                      float alpha)
{
    spriteAlpha = alpha;
    drawSprite (g, name, dx, dy);
    // The reset is required because drawSprite reads spriteAlpha on every call.
    spriteAlpha = 1.0f;
}

void OrviksynthAudioProcessorEditor::drawTaccaFaded (juce::Graphics& g, const juce::String& name, float value, float dy,
                                                     float halfSweep, float alpha)
{
    spriteAlpha = alpha;
    drawTacca (g, name, value, dy, halfSweep);
    spriteAlpha = 1.0f;
}

void OrviksynthAudioProcessorEditor::paint (juce::Graphics& g)
{
    updateWantedScale (g.getInternalContext().getPhysicalPixelScaleFactor());

    // Black under the background, so anything the background leaves uncovered shows as black.
    g.fillAll (juce::Colours::black);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawSprite (g, "SFONDO", 0.0f, 0.0f);

    // The MIDI grids: dark while the master level is off, flashing with notes.
    if (masterPower < 0.999f)
        for (const char* grid : { "griglia_sinistra_SPENTA", "griglia_destra_SPENTA" })
            drawSpriteFaded (g, grid, 0.0f, 0.0f, 1.0f - masterPower);
    // The flash is scaled by masterPower, so the grids stay dark while the master is off. Example:
    // note flash 1 with masterPower 0.5 gives alpha 0.75 × 0.5 = 0.375.
    if (const float flash = std::max (gridFlicker, noteFlash) * masterPower; flash > 0.0f)
        for (const char* grid : { "griglia_sinistra_FORMA", "griglia_destra_FORMA" })
            drawSpriteFaded (g, grid, 0.0f, 0.0f, 0.75f * flash);

    paintOscillators (g);

    for (const char* name : { "staffa_collegamento", "distortion_scritta", "pitchbend" })
        drawSprite (g, name, 0.0f, 0.0f);

    // The range field shows its circle's value while it is open.
    for (const auto& circle : pitchBendCircles)
        if (! (pbEntry.isVisible() && pbEntryParam == circle.paramId))
            drawValue (g, paneltext::integer (rawValue (circle.paramId)), { circle.x, circle.y }, 78.0f, white, 60.0f);

    // Distortion type 0 lights the tube button; any other type lights the drive button.
    const bool tube = intValue ("fx_dist_type") == 0;
    drawSprite (g, tube ? "tasto_tube_ON" : "tasto_tube_OFF", 0.0f, 0.0f);
    drawSprite (g, tube ? "tasto_drive_OFF" : "tasto_drive_ON", 0.0f, 0.0f);

    drawSprite (g, "MASTER_ADSR_MATRIX_blocco", 0.0f, 0.0f);
    drawSprite (g, "matrix_frecce", 0.0f, 0.0f);

    // The OFF and ON labels crossfade with masterPower; near-invisible layers are skipped.
    if (masterPower < 0.999f)
        drawSpriteFaded (g, "master_scritta_OFF", 0.0f, 0.0f, 1.0f - masterPower);
    if (masterPower > 0.001f)
        drawSpriteFaded (g, "master_scritta", 0.0f, 0.0f, masterPower);
    if (masterIgnite > 0.001f)
        drawSpriteGlow (g, "master_scritta", 0.0f, masterIgnite);

    // The ON/OFF threshold is the same 0.0005 the timer uses. The tick's angle comes from the
    // normalised level.
    drawTacca (g, rawValue ("level") > 0.0005f ? "master_tacca_ON" : "master_tacca_OFF", normalisedValue ("level"),
               0.0f, 135.0f);

    paintMatrixRows (g);
    // Every ADSR and matrix fader thumb is drawn, visible or not, at its plain normalised value.
    paintFaderThumbs (g, { "adsr_pomello", "matrix_pomello" }, false);
    paintSubOscillator (g);
    paintFilter (g);
    paintLfoFx (g);

    drawSprite (g, "LR_meter_blocco", 0.0f, 0.0f);
    paintMeters (g);

    // The glows come after every section so that they sit on top.
    for (int i = 0; i < (int) flashLabels.size(); ++i)
        if (flashGlow[i] > 0.001f)
            drawSpriteGlow (g, flashLabels[(size_t) i].name, 0.0f, flashGlow[i]);

    if (hqPanelOpen)
        drawSprite (g, isOn ("hq") ? "hq_ON" : "hq_OFF", 0.0f, 0.0f);

    drawSprite (g, "preset_freccia_su", 0.0f, 0.0f);
    drawSprite (g, "preset_freccia_giu", 0.0f, 0.0f);
}

void OrviksynthAudioProcessorEditor::paintMatrixRows (juce::Graphics& g)
{
    // Rows 1 to 6; the destination text dims with its source.
    for (int r = 0; r < (int) matrixRowY.size(); ++r)
    {
        // Source 0 marks an unused row: its boxes drop to alpha 0.45 and its texts are dimmed.
        const int source = intValue (params::modId (r + 1, "source"));
        const int destination = intValue (params::modId (r + 1, "dest"));
        const float boxAlpha = source > 0 ? 1.0f : 0.45f;
        drawSpriteFaded (g, "matrix_riquadro_ON", 0.0f, matrixRowDy[(size_t) r], boxAlpha);
        // The same box sprite again, moved 908 units right, for the destination column.
        drawSpriteFaded (g, "matrix_riquadro_ON", 908.0f, matrixRowDy[(size_t) r], boxAlpha);

        const auto colour = source > 0 ? matrixTextLit : matrixTextDim;
        const float y = matrixRowY[(size_t) r];
        drawValue (g, modSourceText (source).toUpperCase(), { 2395.0f, y }, 44.0f, colour, 250.0f);
        drawValue (g, modDestText (destination).toUpperCase(), { 3303.0f, y }, 44.0f, colour, 250.0f);
    }
}

void OrviksynthAudioProcessorEditor::paintFaderThumbs (juce::Graphics& g,
                                                       std::initializer_list<const char*> thumbSprites, bool onlyShown)
{
    // `onlyShown`: a hidden slider (the other control of a pair) gets no
    // thumb, and an inverted slider's thumb sits at 1 - v, where its value is.
    for (const auto& fader : faders)
    {
        // Skips faders whose sprite is not one of the requested thumb sprites.
        if (std::none_of (thumbSprites.begin(), thumbSprites.end(),
                          [&] (const char* sprite) { return fader.sprite == sprite; }))
            continue;
        if (onlyShown && ! fader.slider->isVisible())
            continue;

        float v = finiteOrZero (normalisedValue (fader.paramId));
        if (onlyShown && fader.slider->inverted)
            v = 1.0f - v;
        // The thumb is placed linearly between start and end. Example: start 100, end 500, v 0.25
        // gives 200.
        drawSpriteAt (g, fader.sprite, fader.start + (fader.end - fader.start) * v);
    }
}

void OrviksynthAudioProcessorEditor::paintSubOscillator (juce::Graphics& g)
{
    const bool on = isOn ("sub_on");
    drawSprite (g, on ? "SUB_OSC_ON_blocco" : "SUB_OSC_OFF_blocco", 0.0f, 0.0f);

    if (on)
    {
        // Clamped to 0..2 so that an out-of-range choice cannot index past subWaveNames.
        const int wave = juce::jlimit (0, (int) subWaveNames.size() - 1, intValue ("sub_wave"));
        drawSprite (g, juce::String ("sub_onda_") + subWaveNames[(size_t) wave] + "_ON", 0.0f, 0.0f);
        drawSprite (g, isOn ("sub_fix") ? "sub_fix_cerchio_ON" : "sub_fix_cerchio_SPENTO", 0.0f, 0.0f);
        drawSprite (g, isOn ("sub_to_filter") ? "sub_fltr_cerchio_ON" : "sub_fltr_cerchio_SPENTO", 0.0f, 0.0f);
    }

    // The mix and distortion ticks are always drawn, lit or unlit according to the sub switch.
    const juce::String suffix = on ? "_ON" : "_OFF";
    drawTacca (g, "sub_mix_tacca" + suffix, normalisedValue ("sub_level"), 0.0f, 130.0f);
    drawTacca (g, "sub_dist_tacca" + suffix, normalisedValue ("sub_dist_send"), 0.0f, 135.0f);
    // The fix and filter ticks light only when both the sub and their own switch are on.
    drawSprite (g, on && isOn ("sub_fix") ? "sub_fix_tacca_ON" : "sub_fix_tacca_OFF", 0.0f, 0.0f);
    drawSprite (g, on && isOn ("sub_to_filter") ? "sub_fltr_tacca_ON" : "sub_fltr_tacca_OFF", 0.0f, 0.0f);
}

void OrviksynthAudioProcessorEditor::paintMeters (juce::Graphics& g)
{
    // Each bar grows upwards from y = 1544 over 825 canvas units for -60 to 0 dB.
    const float s = canvasScale();
    const float barX[2] = { 3484.0f, 3548.0f };
    for (int c = 0; c < 2; ++c)
    {
        const float level = meterLevel[c];
        // Example: level 0.1 gives 20 × log10(0.1) = -20 dB, so n = 40 / 60 ≈ 0.667. The bar is
        // then 550 units tall with its top at 994. A level of 0 or a non-finite level gives -60 dB
        // and no bar.
        const float db = level > 0.0f && std::isfinite (level) ? std::max (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
        const float n = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
        if (n <= 0.0f)
            continue;

        // Levels above -1 dB are drawn red.
        const auto rgb = db > -1.0f ? juce::Colour (0xffff3b30) : white;
        const float top = 1544.0f - 825.0f * n, height = 825.0f * n;
        g.setColour (rgb.withAlpha ((juce::uint8) 0x2e));
        // Two layers: a faint bar 44 units wide starting 12 units to the left, then a 20-unit bar
        // on top of it, both converted to pixels by s.
        g.fillRoundedRectangle (juce::Rectangle<float> (barX[c] - 12.0f, top, 44.0f, height) * s, 12.0f * s);
        g.setColour (rgb.withAlpha ((juce::uint8) 0xeb));
        g.fillRoundedRectangle (juce::Rectangle<float> (barX[c], top, 20.0f, height) * s, 10.0f * s);
    }
}
