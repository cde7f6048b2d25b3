/*
 * Derives, once per block, everything a voice needs from its parameter values, the modulation
 * matrix and the block context, and writes it into this record. The matrix sums are taken first;
 * every later step reads its modulation through m. Amplitude and filter envelope times pass
 * through scaledSeconds, so modulation scales them by a factor of at least 0.1 before they are
 * clamped to the record's range. Levels, sends and pans are stored as targets, not as smoothed
 * values. Unison is set up last, after the oscillator pans it spreads from.
 */
#include "voice/VoiceBlockSetup.h"

#include "voice/DistortionADAA.h"
#include "voice/VoiceFilter.h"

#include <cmath>

namespace
{
float clampSeconds (float seconds) noexcept
{
    // Both amplitude and filter envelope times end here, so every one of their stage times lies
    // within 0.001..10 s whatever the modulation.
    return juce::jlimit (VoiceBlockSetup::minEnvelopeSeconds, VoiceBlockSetup::maxEnvelopeSeconds, seconds);
}

/** A time parameter scaled by a modulation sum (and a controller scale): at least a tenth. */
float scaledSeconds (float seconds, float modulation, float controllerScale = 1.0f) noexcept
{
    // Each factor has a floor of 0.1. For example, 0.5 s with a modulation of -0.95 gives max
    // (0.1, 0.05) = 0.1, so 0.05 s; a controller scale of 2 then makes it 0.1 s before the clamp.
    return clampSeconds (seconds * std::max (0.1f, 1.0f + modulation) * std::max (0.1f, controllerScale));
}

/** Truncation toward zero of a bounded modulation term. */
int truncateModulation (float v) noexcept { return (int) juce::jlimit (-64.0f, 64.0f, v); }
} // namespace

void VoiceBlockSetup::compute (const VoiceParameterValues& values, const ModMatrix& matrix,
                               const VoiceBlockContext& context) noexcept
{
    using namespace vparam;

    mode = values.truncated (voiceMode);

    // Pitch bend, each direction with its own range.
    {
        // Maps the 14-bit wheel to b in [-1, 1): 0 gives -1, 8192 gives 0, and 16383 gives
        // 8191/8192.
        const auto b = (float) (context.pitchWheel - 8192) / 8192.0f;
        // At the centre b is 0, so whichever range is picked the ratio stays 1.
        const auto range = (float) (b >= 0.0f ? values.truncated (pitchbendUp) : values.truncated (pitchbendDown));
        // The range is in semitones. For example, b = 0.5 with a range of 2 gives exp2 (1/12) ≈
        // 1.0595, one semitone up.
        bendRatio = std::exp2 (b * range / 12.0f);
    }

    sources = context.sources;
    // The sums must be filled before the first m (dest) below reads them. The sources are kept so
    // the record shows what the sums came from.
    matrix.sumAll (sources, sums);
    const auto m = [this] (int dest) { return sums[(std::size_t) dest]; };

    // Amplitude envelope.
    ampEnv.attack = scaledSeconds (values[attack], m (moddest::ampAttack), context.ccAttackScale);
    ampEnv.decay = scaledSeconds (values[decay], m (moddest::ampDecay));
    ampEnv.sustain = juce::jlimit (0.0f, 1.0f, values[sustain] + m (moddest::ampSustain));
    ampEnv.release = scaledSeconds (values[release], m (moddest::ampRelease), context.ccReleaseScale);

    // Velocity sensitivity blends between no velocity effect (1) and the full curve value. For
    // example, a curve of 0.5 at sensitivity 0.5 gives 0.75. A masterLevel modulation of -1 or
    // less mutes the voice through the max.
    levelTarget = ((context.velocityCurve - 1.0f) * values[velocitySens] + 1.0f)
                  * std::max (0.0f, 1.0f + m (moddest::masterLevel)) * values[level] * context.ccVolume
                  * context.ccExpression;

    // Filter.
    highPass = values.truncated (filterType) != 0;
    // The slope parameter is read from the high-pass or low-pass set to match the filter type; a
    // value of 1 selects the second stage.
    twoStages = values.truncated (highPass ? filterSlopeHp : filterSlopeLp) == 1;
    cutoffBase = values[filterCutoff];
    // Resonance modulation counts twice and the resonance controller 3.9 times. dampingFor then
    // limits the result, so any q below 0.1 gives damping 10.
    q = values[filterResonance] + 2.0f * m (moddest::resonance) + 3.9f * context.ccResonance;
    damping = VoiceFilter::dampingFor (q);
    envAmount = juce::jlimit (-1.0f, 1.0f, values[filterEnvAmount] + m (moddest::envAmount));
    // Both cutoff limits follow the rate. At 44100 Hz the maximum is 0.45 x 44100 = 19845 Hz and
    // the minimum stays 20 Hz.
    cutoffMax = VoiceFilter::maxCutoffFor (context.sampleRate);
    cutoffMin = VoiceFilter::minCutoffFor (context.sampleRate);

    filterEnv.attack = scaledSeconds (values[filterAttack], m (moddest::fltAttack));
    filterEnv.decay = scaledSeconds (values[filterDecay], m (moddest::fltDecay));
    filterEnv.sustain = juce::jlimit (0.0f, 1.0f, values[filterSustain] + m (moddest::fltSustain));
    filterEnv.release = scaledSeconds (values[filterRelease], m (moddest::fltRelease));

    // Stack layers: the layer channel sets the voice's place in the stack.
    {
        const auto raw = values.truncated (stackVoices);

        // Layering needs at least two stack voices and a layered mode. Layers are capped at 4, so
        // layers - 1 is never 0 below.
        if (raw >= 2 && voicemode::isLayered (mode))
        {
            const auto layers = std::min (raw, 4);
            // A channel outside 1..layers takes the first layer's place.
            const auto j = (context.midiChannel >= 1 && context.midiChannel <= layers) ? context.midiChannel - 1 : 0;
            // The position runs from -0.5 to 0.5. For example, with 4 layers on channel 3: j = 2,
            // so position = 2/3 - 0.5 ≈ 0.167, giving 2.67 cents of detune, a pan of 0.133 and a
            // gain of 1/sqrt (4) = 0.5.
            const auto position = (float) j / (float) (layers - 1) - 0.5f;
            stackDetuneCents = 16.0f * position;
            stackPan = 0.8f * position;
            stackGain = 1.0f / std::sqrt ((float) layers);
        }
        else
        {
            stackDetuneCents = 0.0f;
            stackPan = 0.0f;
            stackGain = 1.0f;
        }
    }

    // Master tuning and drift.
    {
        // A masterTune modulation of 1 adds 100 cents, one semitone, on top of the stack detune
        // and the parameter.
        const auto cents =
            (double) stackDetuneCents + 100.0 * (double) m (moddest::masterTune) + (double) values[masterTune];
        // Octave modulation counts 3 octaves per unit and is truncated before the parameter is
        // added; the total is held to ±3 octaves.
        const auto octave = juce::jlimit (
            -3, 3, truncateModulation (3.0f * m (moddest::masterOctave)) + values.truncated (masterOctave));
        // For example, an octave of 1 and 50 cents gives exp2 (1 + 50/1200) ≈ 2.059, which the
        // drift factor then scales.
        masterRatio = std::exp2 ((double) octave + cents / 1200.0) * context.driftPitchFactor;
    }

    // Octaves of cutoff follow relative to note 60. Note 72 at a key follow of 1 gives +1 octave;
    // notes below 60 give negative values.
    keyFollowOctaves = (float) (context.note - 60) * values[filterKeyfollow] / 12.0f;
    driftLevelFactor = context.driftLevelFactor;
    driftCutoffOffset = context.driftCutoffOffset;

    // Unison and waveshaper.
    const auto copies = UnisonLayout::copyCountFor (values[unisonVoices], m (moddest::unisonVoices));
    const auto detuneCents = UnisonLayout::detuneCentsFor (values[unisonDetune], m (moddest::unisonDetune));
    const auto spread = UnisonLayout::spreadFor (values[unisonSpread], m (moddest::unisonSpread));

    hardSync = values.isOn (vparam::hardSync);
    distType = DistortionADAA::normaliseType (values.truncated (vparam::distType));
    distDrive = DistortionADAA::blockDrive (values[vparam::distDrive], m (moddest::distDrive));

    // Oscillators.
    for (int i = 0; i < 3; ++i)
    {
        const auto& osc = values.osc[i];
        pulseWidthParameter[i] = osc[oscparam::pulseWidth];
        shapes[i] = OrvikOscillator::Shape::fromParameters (
            (int) osc[oscparam::wave],
            OrvikOscillator::detuneCentsFor (osc[oscparam::detune], m (moddest::oscDetune + i)),
            (int) osc[oscparam::octave], (int) osc[oscparam::semitone],
            OrvikOscillator::pulseWidthFor (osc[oscparam::pulseWidth], m (moddest::oscPulseWidth + i)));

        oscLevelTarget[i] = OrvikOscillator::levelTargetFor (osc[oscparam::level], m (moddest::oscLevel + i));
        oscPan[i] = OrvikOscillator::panFor (osc[oscparam::pan], m (moddest::oscPan + i));
        oscSendTarget[i] = OrvikOscillator::sendTargetFor (osc[oscparam::distSend], m (moddest::oscDistSend + i));
    }

    {
        // Oscillator 1 splits between the dry pair and the buses: the dry share is 1 - |p|, a
        // positive p goes to bus A and a negative one to bus B. For example, p = 0.25 gives dry
        // 0.75, A 0.25, B 0.
        const auto p = values[osc1FxPan];
        osc1Dry = 1.0f - std::abs (p);
        osc1BusA = std::max (p, 0.0f);
        osc1BusB = std::max (-p, 0.0f);
    }

    // The copy count and detune must be in place before setPans spreads each oscillator's pan over
    // the copies.
    unison.setCopies (copies, detuneCents);

    for (int i = 0; i < 3; ++i)
        unison.setPans (i, oscPan[i], spread);

    // Sub oscillator.
    subOn = values.isOn (vparam::subOn);
    subToFilter = values.isOn (vparam::subToFilter);
    subWaveChoice = values.truncated (subWave);
    subLevelTarget = values[subLevel] * std::max (0.0f, 1.0f + m (moddest::subLevel));
    // While the sub is off its send target is forced to 0.
    subSendTarget = subOn ? values[subDistSend] : 0.0f;
    // The sub drive factor has the same floor of 0.1 as the time factors.
    subDriveFactor = std::max (0.1f, 1.0f + m (moddest::subDistDrive));

    // Oscillator 1's own envelope takes its parameters as they stand.
    osc1Env.attack = values[osc1Attack];
    osc1Env.decay = values[osc1Decay];
    osc1Env.sustain = values[osc1Sustain];
    osc1Env.release = values[osc1Release];
    osc1OwnEnvelope = values.isOn (osc1AdsrOwn);

    // Whether the matrix routes to pulse width, in which case pulse widths are taken per sample
    // rather than once per block.
    perSamplePulseWidth = matrix.targetsPulseWidth();
}
