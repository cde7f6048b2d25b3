/*
 * Binds a cached parameter to its entry in the value-tree state and defines the ID and suffix
 * tables that the header's enums index. Each Index value picks its string by position, so a table
 * must keep its enum's order. An extra initialiser will not compile, and a missing one leaves a
 * null pointer at the end.
 */
#include "voice/VoiceParameters.h"

// When no parameter has the ID, raw stays null, the debug assertion fires, and get() returns
// fallback. The range fields keep whatever they held before.
void CachedParameter::attach (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    raw = state.getRawParameterValue (id);
    jassert (raw != nullptr);

    if (auto* parameter = state.getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        minimum = range.start;
        maximum = range.end;
        // getDefaultValue is normalised to 0..1, so it is converted to the plain value that get()
        // returns for a null pointer or a NaN.
        fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
}

namespace vparam
{
// Must list the IDs in vparam::Index order, ending just before count.
const char* const ids[count] = {
    "voice_mode",
    "glide_time",
    "stack_voices",
    "velocity_sens",
    "pitchbend_up",
    "pitchbend_down",
    "level",
    "master_tune",
    "master_octave",
    "attack",
    "decay",
    "sustain",
    "release",
    "osc1_adsr_own",
    "osc1_attack",
    "osc1_decay",
    "osc1_sustain",
    "osc1_release",
    "filter_type",
    "filter_slope_lp",
    "filter_slope_hp",
    "filter_cutoff",
    "filter_resonance",
    "filter_env_amount",
    "filter_keyfollow",
    "filter_attack",
    "filter_decay",
    "filter_sustain",
    "filter_release",
    "drift_rate",
    "drift_depth",
    "unison_voices",
    "unison_detune",
    "unison_spread",
    "hard_sync",
    "fx_dist_type",
    "fx_dist_drive",
    "osc1_fx_pan",
    "sub_on",
    "sub_wave",
    "sub_level",
    "sub_fix",
    "sub_dist_send",
    "sub_to_filter",
};
}

namespace lfoparam
{
const char* const suffixes[count] = { "sync", "wave", "depth", "delay", "fadein", "note", "rate", "retrig" };
}

namespace oscparam
{
// Same order as oscparam::Index: pulse_width sits at pulseWidth, dist_send at distSend.
const char* const suffixes[count] = {
    "wave", "level", "pan", "detune", "octave", "semitone", "pulse_width", "dist_send"
};
}

namespace modparam
{
const char* const suffixes[count] = { "source", "dest", "amount" };
}
