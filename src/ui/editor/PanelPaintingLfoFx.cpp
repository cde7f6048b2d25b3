/*
 * Paints the lower right block of the synth panel from the current parameter values, on each paint
 * call. The reverb, delay and voice-modulation indicators come from two local tables. Each LFO row
 * is drawn with the same sprites shifted right by its column step, and its wave, sync and retrig
 * buttons may flash. The delay's sync switch decides both which parameter its time knob follows
 * and whether the read-out shows a note name or milliseconds. stereoRatioShown fades the
 * stereo-ratio control in and out as it moves between 0 and 1.
 */
#include "processor/PluginProcessor.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PanelTexts.h"
#include "ui/editor/PluginEditor.h"

// The lower right block: reverb and delay knobs, drift, glide and stack, the
// two LFO rows with their buttons and note read-outs, the delay's time/note
// and mode buttons, the stereo-ratio control and the LFO and delay thumbs.
using namespace zelv;

namespace
{
// One indicator sprite, the parameter it follows and how far it turns to either side of centre, in
// degrees.
struct Indicator
{
    const char* sprite;
    const char* param;
    float halfSweep;
};

// Every reverb indicator turns the full 135 degrees either way.
constexpr Indicator reverbIndicators[] = {
    { "reverb_pre_tacca", "fx_reverb_predelay", 135.0f }, { "reverb_size_tacca", "fx_reverb_size", 135.0f },
    { "reverb_damp_tacca", "fx_reverb_damp", 135.0f },    { "reverb_low_tacca", "fx_reverb_eq_low", 135.0f },
    { "reverb_mid_tacca", "fx_reverb_eq_mid", 135.0f },   { "reverb_high_tacca", "fx_reverb_eq_high", 135.0f },
    { "reverb_mix_tacca", "fx_reverb_mix", 135.0f },
};

// These four turn a little less than 135 degrees, each with its own sweep.
constexpr Indicator voiceModulationIndicators[] = {
    { "rate_tacca", "drift_rate", 126.0f },
    { "depth_tacca", "drift_depth", 126.0f },
    { "glide_time_tacca", "glide_time", 125.7f },
    { "stack_voice_tacca", "stack_voices", 125.6f },
};
} // namespace

void OrviksynthAudioProcessorEditor::paintLfoFx (juce::Graphics& g)
{
    const juce::Colour white { 0xffffffff };
    // Gives the current choice's name for a choice parameter, and an empty text when the id names
    // no parameter or a parameter of another kind.
    const auto choiceText = [this] (const juce::String& id) -> juce::String
    {
        // A note read-out needs its choice parameter; without one it is left out.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (id)))
            return choice->getCurrentChoiceName();
        return {};
    };

    for (const char* name : { "LFO_FX_blocco", "lfo_riga", "lfo_scritte_centro" })
        drawSprite (g, name, 0.0f, 0.0f);

    // Read once so that the time indicator and the time read-out below always agree on which
    // parameter they show.
    const bool delaySynced = isOn ("fx_delay_sync");
    for (const auto& k : reverbIndicators)
        drawTacca (g, k.sprite, normalisedValue (k.param), 0.0f, k.halfSweep);
    drawTacca (g, "delay_time_tacca", normalisedValue (delaySynced ? "fx_delay_note" : "fx_delay_time"), 0.0f, 135.0f);
    drawTacca (g, "delay_mix_tacca", normalisedValue ("fx_delay_mix"), 0.0f, 135.0f);
    for (const auto& k : voiceModulationIndicators)
        drawTacca (g, k.sprite, normalisedValue (k.param), 0.0f, k.halfSweep);

    // l is 0 or 1, and the parameter ids count from 1, so l = 1 reads the second LFO's parameters
    // and draws them lfoColumnStep further right.
    for (int l = 0; l < 2; ++l)
    {
        const float dx = lfoColumnStep * (float) l;
        const auto id = [l] (const char* name) { return params::lfoId (l + 1, name); };
        // The clamp keeps the index into lfoWaveNames in 0..5 for any stored value.
        const int wave = juce::jlimit (0, 5, intValue (id ("wave")));
        const juce::String waveSprite = juce::String ("lfo_onda_") + lfoWaveNames[(size_t) wave];
        const bool syncOn = isOn (id ("sync")), retrigOn = isOn (id ("retrig"));

        drawSprite (g, waveSprite + "_ON", dx, 0.0f);
        drawSprite (g, syncOn ? "lfo_sync_ON" : "lfo_sync_OFF", dx, 0.0f);
        drawSprite (g, retrigOn ? "lfo_retrig_ON" : "lfo_retrig_OFF", dx, 0.0f);

        // A button that is switched off never flashes, even while its flash decays.
        const std::pair<juce::String, float> flashes[] = { { waveSprite + "_BRIGHT", lfoFlash[l][0] },
                                                           { "lfo_sync_BRIGHT", syncOn ? lfoFlash[l][1] : 0.0f },
                                                           { "lfo_retrig_BRIGHT", retrigOn ? lfoFlash[l][2] : 0.0f } };
        for (const auto& [sprite, amount] : flashes)
            if (amount > 0.001f)
                drawSpriteFaded (g, sprite, dx, 0.0f, amount);

        if (retrigOn)
            drawSprite (g, "lfo_retrig_scritta_ON", dx, 0.0f);
        if (syncOn)
            for (const char* name : { "lfo_sync_scritta_ON", "lfo_note_box_ON", "lfo_note_ON" })
                drawSprite (g, name, dx, 0.0f);

        // The note read-out is always drawn, near opaque while sync is on and faint while it is
        // off.
        drawValue (g, choiceText (id ("note")), { 4421.3f + dx, 2643.9f }, 32.0f,
                   juce::Colour (syncOn ? 0xf2ffffffu : 0x59ffffffu), 112.0f);
    }

    drawSprite (g, delaySynced ? "delay_NOTE_ON" : "delay_TIME_ON", 0.0f, 0.0f);
    // The "off" lettering fades in as the ratio control fades out, and it is skipped once the
    // control is essentially fully shown.
    if (stereoRatioShown < 0.999f)
        drawSpriteFaded (g, "delay_st_ratio_scritta_OFF", 0.0f, 0.0f, 1.0f - stereoRatioShown);

    // Clamped to 0..2 so any stored value picks one of delayModeNames.
    const int mode = juce::jlimit (0, 2, intValue ("fx_delay_mode"));
    drawSprite (g, juce::String ("delay_") + delayModeNames[(size_t) mode] + "_ON", 0.0f, 0.0f);
    // The indicator never goes fully dark: stereoRatioShown 0 gives alpha 0.35, 1 gives 1.0, and
    // 0.5 gives 0.675.
    drawTaccaFaded (g, "delay_st_ratio_tacca", normalisedValue ("fx_delay_stereo_ratio"), 0.0f, 135.0f,
                    0.35f + 0.65f * stereoRatioShown);

    // Always in milliseconds, also above one second.
    drawValue (g, delaySynced ? choiceText ("fx_delay_note") : paneltext::milliseconds (rawValue ("fx_delay_time")),
               { 4675.0f, 3158.0f }, 46.0f, white, 114.0f);

    paintFaderThumbs (g, { "lfo_pomello", "delay_fader_pomello" }, true);

    // The stack count is shown as a plain rounded integer.
    drawValue (g, paneltext::integer (rawValue ("stack_voices")), { 5421.0f, 3850.0f }, 48.0f, white, 66.0f);
}
