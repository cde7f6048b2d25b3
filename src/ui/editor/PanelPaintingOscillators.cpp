/*
 * Paints the three oscillator rows, one below the other, each offset by oscRowStep. A row counts
 * as lit when its level is above 0.0005. A lit row draws its block, wave selection, pulse picture
 * and indicators. The pulse-width and distortion-send areas crossfade between a neutral and a lit
 * look by pwShown and distShown. A row that is off uses the switched-off artwork, which is shifted
 * up from its row-3 layout. The lettering fades by oscPower and glows by oscIgnite, and the value
 * texts are drawn in both states, dimmer when the row is off.
 */
#include "parameters/Parameters.h"
#include "ui/assets/PixelRounding.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PanelTexts.h"
#include "ui/editor/PluginEditor.h"

// The three oscillator rows, lit or switched off. A lit row's pulse-width and
// distortion-send controls fade to neutral grey while they have no effect.
using namespace zelv;

namespace
{
// stem builds both the lit and the switched-off sprite names, and halfSweep is the turn to either
// side in degrees.
struct OscIndicator
{
    const char* stem; // "osc_" + stem + "_tacca_ON" / "_OFF"
    const char* param;
    float halfSweep;
};

// Every oscillator indicator but detune turns 143.8 degrees either way.
constexpr OscIndicator oscIndicators[] = {
    { "semi", "semitone", 143.8f }, { "oct", "octave", 143.8f },     { "pw", "pulse_width", 143.8f },
    { "pan", "pan", 143.8f },       { "dist", "dist_send", 143.8f }, { "detune", "detune", 135.0f },
};

// The switched-off block and its indicators are laid out for row 3.
constexpr float offLookShift = -2.0f * oscRowStep;

// One value read-out: the formatter from paneltext, and its position and width in canvas units for
// row 1, to which the row offset is added.
struct OscText
{
    const char* param;
    juce::String (*format) (float);
    float x, y, maxWidth;
};

const OscText oscTexts[] = {
    { "semitone", paneltext::signedInteger, 827.0f, 1388.0f, 62.0f },
    { "octave", paneltext::signedInteger, 1012.0f, 1388.0f, 62.0f },
    { "pulse_width", paneltext::percent, 1198.0f, 1390.0f, 62.0f },
    { "pan", paneltext::pan, 1384.0f, 1388.0f, 62.0f },
    { "dist_send", paneltext::percent, 1569.0f, 1389.0f, 62.0f },
    { "detune", paneltext::signedInteger, 783.0f, 433.0f, 66.0f },
};
} // namespace

void OrviksynthAudioProcessorEditor::paintOscillators (juce::Graphics& g)
{
    // The fade areas are given in canvas units, and the scale turns them into whole-pixel clip
    // rectangles.
    const float s = canvasScale();

    for (int i = 0; i < 3; ++i)
    {
        const float dy = (float) i * oscRowStep;
        const auto id = [i] (const char* name) { return params::oscId (i + 1, name); };
        const juce::String row = oscNames[(size_t) i];
        // The same 0.0005 threshold decides oscPower in seedAnimationState.
        const bool lit = rawValue (id ("level")) > 0.0005f;

        if (lit)
        {
            drawSprite (g, "cornice_OSC_" + row + "_ON", 0.0f, 0.0f);
            drawSprite (g, "titolo_OSCILLATOR_" + row + "_ON", 0.0f, 0.0f);

            // The block, with the two fading controls cut out while they are
            // not fully lit; inside them the neutral block under the lit one.
            const struct
            {
                float shown;
                juce::Rectangle<int> area;
            } fades[] = { { pwShown[i], geometry::enclosingPixels (oscPwArea.translated (0.0f, dy), s) },
                          { distShown[i], geometry::enclosingPixels (oscDistArea.translated (0.0f, dy), s) } };
            {
                // The saved state restores the clip after the excluded areas, so the later passes
                // start from the full clip again.
                const juce::Graphics::ScopedSaveState state (g);
                for (const auto& fade : fades)
                    if (fade.shown < 1.0f)
                        g.excludeClipRegion (fade.area);
                drawSprite (g, "OSC_ON_blocco", 0.0f, dy);
            }
            for (const auto& fade : fades)
            {
                // This skips areas that are fully shown (1 or above), because the first pass has
                // already painted them lit; a NaN also fails the test and is skipped.
                if (! (fade.shown < 1.0f))
                    continue;
                const juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (fade.area);
                drawSprite (g, "OSC_ON_blocco_neutro", 0.0f, dy);
                // At shown 0 only the neutral block shows; in between, the lit block is drawn over
                // it at that opacity.
                if (fade.shown > 0.0f)
                    drawSpriteFaded (g, "OSC_ON_blocco", 0.0f, dy, fade.shown);
            }

            const int wave = intValue (id ("wave"));
            drawSprite (g, juce::String ("osc_onda_") + oscWaveNames[(size_t) juce::jlimit (0, 5, wave)] + "_SEL", 0.0f,
                        dy);
            if (wave == 5)
            {
                // Pulse width 0.01..0.99 maps onto pictures 0..16: for 0.5, (0.5 - 0.01) / 0.98 *
                // 16 = 8, which gives "osc_pulse_pw_08". Values outside the range clamp to 00 or
                // 16.
                const int picture =
                    juce::jlimit (0, 16, roundHalfEven ((rawValue (id ("pulse_width")) - 0.01f) / 0.98f * 16.0f));
                drawSprite (g, "osc_pulse_pw_" + juce::String (picture).paddedLeft ('0', 2), 0.0f, dy);
            }

            for (const auto& k : oscIndicators)
            {
                const juce::String name = juce::String ("osc_") + k.stem + "_tacca_ON";
                const float v = normalisedValue (id (k.param));
                const juce::String stem = k.stem;
                // The two fading indicators crossfade. With shown at 0.25, the neutral one is
                // drawn at 0.75 and the lit one at 0.25, and each is skipped at its own end.
                if (stem == "pw" || stem == "dist")
                {
                    const float shown = stem == "pw" ? pwShown[i] : distShown[i];
                    if (shown < 1.0f)
                        drawTaccaFaded (g, name + "_neutro", v, dy, k.halfSweep, 1.0f - shown);
                    if (shown > 0.0f)
                        drawTaccaFaded (g, name, v, dy, k.halfSweep, shown);
                }
                else
                {
                    drawTacca (g, name, v, dy, k.halfSweep);
                }
            }
            // The volume indicator turns slightly further than the others, 144.8 degrees either
            // way.
            drawTacca (g, "osc_volume_tacca_ON", normalisedValue (id ("level")), dy, 144.8f);
        }
        else
        {
            drawSprite (g, "cornice_OSC_" + row, 0.0f, 0.0f);
            drawSprite (g, "titolo_OSCILLATOR_" + row, 0.0f, 0.0f);
            // For row index i the off artwork lands at (i - 2) * oscRowStep, so the third row uses
            // it unshifted and the first is moved up two steps.
            drawSprite (g, "OSC_OFF_blocco", 0.0f, dy + offLookShift);
            for (const auto& k : oscIndicators)
                drawTacca (g, juce::String ("osc_") + k.stem + "_tacca_OFF", normalisedValue (id (k.param)),
                           dy + offLookShift, k.halfSweep);
        }

        // The lettering is skipped once power has faded out, and the glow is drawn only while
        // ignite is still above zero.
        if (oscPower[i] > 0.001f)
        {
            drawSpriteFaded (g, "osc_scritte", 0.0f, dy, oscPower[i]);
            if (oscIgnite[i] > 0.001f)
                drawSpriteGlow (g, "osc_scritte", dy, oscIgnite[i]);
        }

        // Read-outs stay drawn on an off row, at a lower alpha.
        const juce::Colour colour (lit ? 0xf2ffffffu : 0x73ffffffu);
        for (const auto& text : oscTexts)
            drawValue (g, text.format (rawValue (id (text.param))), { text.x, text.y + dy }, 46.0f, colour,
                       text.maxWidth);
    }
}
