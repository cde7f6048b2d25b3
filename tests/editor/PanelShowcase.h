/*
 * Puts an editor into a busy, fully lit state in two steps. First it sets plain parameter values
 * on the processor. Then it writes the editor's animation fields directly, many of them read from
 * the editor's own targets for those parameters. Because of this, the parameters must be set
 * before the animation loop runs.
 */
#pragma once

// A panel with every section lit, for pictures, tests and benchmarks: the
// parameters of a busy patch and animation values as if each section had just
// been switched on.

#include "processor/PluginProcessor.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/PluginEditor.h"

namespace editortest
{
inline void applyShowcase (OrviksynthAudioProcessor& processor, OrviksynthAudioProcessorEditor& editor)
{
    // Values are in each parameter's own units, not normalised; convertTo0to1 maps them before
    // they are sent.
    const std::pair<const char*, float> values[] = {
        { "osc2_level", 0.8f },
        { "osc2_wave", 5 },
        { "osc2_pulse_width", 0.25f },
        { "osc2_dist_send", 0.4f },
        { "osc2_semitone", 7 },
        { "osc3_level", 0.6f },
        { "osc3_wave", 4 },
        { "osc3_pan", -0.25f },
        { "osc1_detune", 12 },
        { "hard_sync", 1 },
        { "unison_voices", 5 },
        { "unison_detune", 24 },
        { "voice_mode", 2 },
        { "filter_type", 1 },
        { "filter_slope_hp", 1 },
        { "filter_cutoff", 1800 },
        { "filter_resonance", 1.6f },
        { "filter_env_amount", 0.45f },
        { "lfo1_wave", 3 },
        { "lfo1_sync", 1 },
        { "lfo1_retrig", 1 },
        { "lfo1_depth", 0.4f },
        { "lfo2_wave", 5 },
        { "lfo2_rate", 4.5f },
        { "drift_depth", 0.3f },
        { "glide_time", 0.2f },
        { "stack_voices", 3 },
        { "mod1_source", 1 },
        { "mod1_dest", 0 },
        { "mod1_amount", 0.5f },
        { "mod2_source", 3 },
        { "mod2_dest", 19 },
        { "mod2_amount", -0.3f },
        { "fx_dist_type", 2 },
        { "fx_delay_sync", 1 },
        { "fx_delay_mode", 1 },
        { "fx_delay_mix", 0.3f },
        { "fx_reverb_mix", 0.35f },
        { "fx_reverb_eq_high", -4 },
        { "sub_on", 1 },
        { "sub_wave", 2 },
        { "sub_fix", 1 },
        { "sub_dist_send", 0.3f },
    };
    // An id the state has no parameter for is skipped, because getParameter returns null for it.
    for (const auto& [id, value] : values)
        if (auto* parameter = processor.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    // Called once the delay parameters above are set.
    editor.updateDelayKnobMode();

    // Animation values as if each section had just been switched on.
    for (int i = 0; i < 3; ++i)
    {
        // The shown and power values are set straight to their targets, so there is no fade.
        // Oscillators 2 and 3, at levels 0.8 and 0.6, get power 1.
        editor.oscPower[i] = editor.rawValue (zelv::params::oscId (i + 1, "level")) > 0.0005f ? 1.0f : 0.0f;
        editor.pwShown[i] = editor.pwTarget (i);
        editor.distShown[i] = editor.distTarget (i);
    }
    editor.oscIgnite[1] = 0.5f;
    editor.masterPower = 1.0f;
    editor.masterIgnite = 0.7f;
    editor.noteFlash = 1.0f;
    editor.stereoRatioShown = 1.0f;
    for (int i = 0; i < (int) zelv::flashLabels.size(); ++i)
        editor.flashGlow[i] = editor.flashTarget (i) ? (zelv::flashLabels[(size_t) i].sustain ? 0.6f : 0.9f) : 0.0f;
    editor.voiceModeFlash = 0.4f;
    editor.lfoFlash[0][0] = 0.5f;
    editor.meterLevel[0] = 0.5f;
    // The two meters are set to different levels, 0.5 and 0.93.
    editor.meterLevel[1] = 0.93f;
    editor.hqPanelOpen = true;
}
} // namespace editortest
