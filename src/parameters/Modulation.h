#pragma once

// The modulation matrix's vocabulary: its sources and destinations by index,
// shared by the parameter layout, the voices, the processor's effect
// modulation and the editor's matrix texts.

namespace zelv::params
{
inline constexpr int numMatrixSlots = 12;
} // namespace zelv::params

/** Modulation sources, indexed like modSourceNames(). */
namespace modsrc
{
enum Index
{
    none = 0,
    lfo1,
    lfo2,
    envAmp,
    envFilter,
    velocity,
    aftertouch,
    modWheel,
    keyTrack,
    gate,
    drift,
    count
};
} // namespace modsrc

/** Modulation destinations, indexed like modDestNames(). */
namespace moddest
{
enum Index
{
    cutoff = 0,
    pitch,
    level,
    pan,
    oscLevel, // + oscillator 0..2
    oscPan = 7, // + oscillator
    oscDetune = 10, // + oscillator
    oscDistSend = 13, // + oscillator
    distDrive = 16,
    subLevel,
    subDistDrive,
    resonance,
    envAmount,
    unisonVoices,
    unisonDetune,
    unisonSpread,
    masterLevel,
    masterTune,
    masterOctave,
    ampAttack,
    ampDecay,
    ampSustain,
    ampRelease,
    fltAttack,
    fltDecay,
    fltSustain,
    fltRelease,
    delayTime,
    delayFeedback,
    delayMix,
    reverbMix,
    oscPulseWidth = 39, // + oscillator
    none = 42,
    count
};

/** True for the destinations that the processor evaluates, not the voice. */
constexpr bool isEffectDestination (int d) noexcept { return d >= delayTime && d <= reverbMix; }

/** The effect destinations in order, counted from delayTime. */
inline constexpr int numEffectDestinations = reverbMix - delayTime + 1;
} // namespace moddest
