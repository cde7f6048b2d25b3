#pragma once

// Tables of the panel's painting that the artwork preview composes alike.
namespace zelv
{
struct IndicatorRow
{
    const char* sprite;
    const char* param;
};

// The voice, unison and filter block's fourteen indicators, in drawing order,
// all turning 135 degrees either way.
inline constexpr IndicatorRow filterBlockIndicators[] = {
    { "unison_voice_tacca", "unison_voices" },   { "unison_detune_tacca", "unison_detune" },
    { "unison_spread_tacca", "unison_spread" },  { "master_velocity_tacca", "velocity_sens" },
    { "master_tune_tacca", "master_tune" },      { "master_octave_tacca", "master_octave" },
    { "filter_cutoff_tacca", "filter_cutoff" },  { "filter_resonance_tacca", "filter_resonance" },
    { "filter_env_tacca", "filter_env_amount" }, { "filter_kf_tacca", "filter_keyfollow" },
    { "filter_A_tacca", "filter_attack" },       { "filter_D_tacca", "filter_decay" },
    { "filter_S_tacca", "filter_sustain" },      { "filter_R_tacca", "filter_release" },
};
} // namespace zelv
