#include "voice/OrviksynthVoice.h"

#include "parameters/Parameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Linear approximation of +-2 semitones at a Pitch sum of +-1.
constexpr double pitchModulationScale = 2.0 * 0.057762;

constexpr float smoothingSnap = 1.0e-5f;

// Filter states beyond this are treated as runaway and cleared.
constexpr float maxFilterState = 1.0e15f;
// Float states below this are flushed to zero (well above the denormal range).
constexpr float tinyFloatState = 1.0e-20f;
constexpr double tinyDoubleState = 1.0e-30;

float velocityCurveFor (float v) noexcept { return v >= 0.0f ? std::pow (std::min (v, 1.0f), 1.2f) : 0.0f; }

/** The value the LFO's next step will give, without stepping it. */
float peekNextSample (const OrvikLfo& lfo) noexcept
{
    auto copy = lfo;
    return copy.getNextSample();
}

/** Moves v one smoothing step towards t; false once it has arrived. */
inline bool smoothTowards (float& v, float t, float coeff) noexcept
{
    v += coeff * (t - v);

    if (std::abs (t - v) < smoothingSnap)
    {
        v = t;
        return false;
    }

    return true;
}

void flushTiny (float& v) noexcept
{
    if (std::abs (v) < tinyFloatState)
        v = 0.0f;
}

void flushTiny (double& v) noexcept
{
    if (std::abs (v) < tinyDoubleState)
        v = 0.0;
}
} // namespace

//==============================================================================
OrviksynthVoice::OrviksynthVoice (juce::AudioProcessorValueTreeState& state, float& tempo, double& lastFreq, int index,
                                  SharedMidiState& midiState)
    : apvts (state),
      tempoBpm (tempo),
      voiceIndex (index),
      sharedLastFreq (lastFreq),
      sharedMidiState (&midiState),
      drift (index)
{
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < lfoparam::count; ++k)
            lfoParams[n][k].attach (apvts, zelv::params::lfoId (n + 1, lfoparam::suffixes[k]));

    for (int s = 0; s < ModMatrix::numSlots; ++s)
        for (int k = 0; k < modparam::count; ++k)
            modParams[s][k].attach (apvts, zelv::params::modId (s + 1, modparam::suffixes[k]));

    for (int n = 0; n < numOscillators; ++n)
        for (int k = 0; k < oscparam::count; ++k)
            oscParams[n][k].attach (apvts, zelv::params::oscId (n + 1, oscparam::suffixes[k]));

    for (int k = 0; k < vparam::count; ++k)
        plainParams[k].attach (apvts, vparam::ids[k]);

    random.setSeedRandomly();

    for (auto& osc : oscillators)
    {
        osc.sampleRate = 44100.0;
        osc.phase = 0.0;
        osc.wave = OrvikOscillator::saw;
        osc.pulseWidth = 0.5f;
    }

    for (auto& shaper : shapers)
        shaper.lastType = -1;

    for (auto& lfo : lfos)
        lfo.sampleRate = 44100.0;

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (44100.0);
}

double OrviksynthVoice::frequencyOfNote (int midiNoteNumber) noexcept
{
    return 440.0 * std::exp2 ((double) (midiNoteNumber - 69) / 12.0);
}

//==============================================================================
bool OrviksynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    if (dynamic_cast<OrviksynthSound*> (sound) == nullptr)
        return false;

    return ! voicemode::isMono ((int) plainParams[vparam::voiceMode].get()) || voiceIndex == 0;
}

void OrviksynthVoice::setGlideFrom (double originFreq, double targetFreq, double glideSeconds) noexcept
{
    if (originFreq > 0.0 && targetFreq > 0.0 && glideSeconds > 0.0)
    {
        glideOctaves = std::log2 (originFreq / targetFreq);
        glideStep = -glideOctaves / std::max (glideSeconds * getSampleRate(), 1.0);
    }
    else
    {
        glideOctaves = 0.0;
        glideStep = 0.0;
    }
}

void OrviksynthVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*,
                                 int currentPitchWheelPosition)
{
    pitchWheelMoved (currentPitchWheelPosition);
    noteFreq = frequencyOfNote (midiNoteNumber);

    velocity = newVelocity;
    velocityCurve = velocityCurveFor (newVelocity);

    gate = true;
    noteStamp = (int64_t) ++sharedMidiState->noteOnCounter;

    // Glide: the mono modes glide from this voice's last note, the others from
    // the last note of any voice, and only for glide times above half a millisecond.
    const auto mode = (int) plainParams[vparam::voiceMode].get();
    const auto glideSeconds = (double) plainParams[vparam::glideTime].get();
    const auto mono = voicemode::isMono (mode);

    glideOctaves = 0.0;
    glideStep = 0.0;

    if (mono || glideSeconds > 0.0005)
        setGlideFrom (mono ? ownLastFreq : sharedLastFreq, noteFreq, glideSeconds);

    ownLastFreq = noteFreq;
    sharedLastFreq = noteFreq;

    // Copy 0 of each oscillator runs on; the other copies start at random phases.
    for (int k = 0; k < numOscillatorCopies; ++k)
    {
        oscillators[k].setFrequency (noteFreq);

        if (k >= numOscillators)
            oscillators[k].phase = random.nextDouble();
    }

    firstBlock = true;

    subOsc.restartOnNote = plainParams[vparam::subFix].get() > 0.5f;
    retrigger();
}

void OrviksynthVoice::legatoTo (int midiNoteNumber, float newVelocity)
{
    const auto f = frequencyOfNote (midiNoteNumber);
    velocity = newVelocity;
    gate = true;

    // The glide starts from the previous target, also when a glide is under way.
    setGlideFrom (ownLastFreq, f, (double) plainParams[vparam::glideTime].get());

    noteFreq = f;
    ownLastFreq = f;

    for (auto& osc : oscillators)
        osc.setFrequency (f);

    if ((int) plainParams[vparam::voiceMode].get() == voicemode::mono)
    {
        velocityCurve = velocityCurveFor (newVelocity);
        retrigger();
    }
}

void OrviksynthVoice::retrigger() noexcept
{
    if (subOsc.restartOnNote)
        subOsc.phase = 0.0;

    ampEnv.noteOn();
    osc1Env.noteOn();
    filterEnv.noteOn();
    restartLfos();
}

void OrviksynthVoice::restartLfos() noexcept
{
    for (int n = 0; n < 2; ++n)
        lfos[n].restart (lfoParams[n][lfoparam::retrig].get() > 0.5f);
}

void OrviksynthVoice::stopNote (float, bool allowTailOff)
{
    gate = false;

    if (allowTailOff)
    {
        ampEnv.noteOff();
        osc1Env.noteOff();
        filterEnv.noteOff();
        return;
    }

    ampEnv.reset();
    osc1Env.reset();
    filterEnv.reset();
    endNote();
}

void OrviksynthVoice::endNote() noexcept
{
    clearCurrentNote();
    sanitiseStates();
}

void OrviksynthVoice::pitchWheelMoved (int newPitchWheelValue) { pitchWheel = newPitchWheelValue; }

void OrviksynthVoice::controllerMoved (int controllerNumber, int newControllerValue)
{
    const auto v = (float) newControllerValue;

    switch (controllerNumber)
    {
        case 7:
            ccVolume = v / 127.0f;
            break;
        case 10:
            ccPan = (v - 64.0f) / 63.0f;
            break;
        case 11:
            ccExpression = v / 127.0f;
            break;
        case 71:
            ccResonance = (v - 64.0f) / 64.0f;
            break;
        case 72:
            ccReleaseScale = std::exp2 ((v - 64.0f) / 32.0f);
            break;
        case 73:
            ccAttackScale = std::exp2 ((v - 64.0f) / 32.0f);
            break;
        case 74:
            ccCutoff = (v - 64.0f) / 32.0f;
            break;
        default:
            break;
    }
}

//==============================================================================
void OrviksynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    if (! (newRate > 0.0))
        return;

    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    for (auto& osc : oscillators)
    {
        osc.setSampleRate (newRate);
        osc.phase = random.nextDouble();
    }

    smoothCoeff = (float) (1.0 - std::exp (-1.0 / (0.01 * newRate)));

    for (auto& lfo : lfos)
        lfo.prepare (newRate);

    drift.prepare (newRate);

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (newRate);

    subOsc.setSampleRate (newRate);
    subOsc.phase = 0.0;

    clearFilterChannels (0, numFilterChannels);
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

void OrviksynthVoice::rescaleSampleRate (double newRate)
{
    const auto oldRate = getSampleRate();

    if (! (newRate > 0.0) || ! (oldRate > 0.0) || newRate == oldRate)
        return;

    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    for (auto& osc : oscillators)
        osc.rescaleSampleRate (newRate);

    subOsc.rescaleSampleRate (newRate);

    for (auto& lfo : lfos)
        lfo.setSampleRate (newRate);

    drift.setSampleRate (newRate);

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (newRate);

    // A glide under way keeps its duration in seconds.
    glideStep *= oldRate / newRate;

    smoothCoeff = (float) (1.0 - std::exp (-1.0 / (0.01 * newRate)));

    clearFilterChannels (0, numFilterChannels);
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

//==============================================================================
void OrviksynthVoice::readParameters (VoiceParameterValues& values) const noexcept
{
    for (int k = 0; k < vparam::count; ++k)
        values.plain[k] = plainParams[k].get();

    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < lfoparam::count; ++k)
            values.lfo[n][k] = lfoParams[n][k].get();

    for (int n = 0; n < numOscillators; ++n)
        for (int k = 0; k < oscparam::count; ++k)
            values.osc[n][k] = oscParams[n][k].get();

    for (int s = 0; s < ModMatrix::numSlots; ++s)
        for (int k = 0; k < modparam::count; ++k)
            values.mod[s][k] = modParams[s][k].get();
}

void OrviksynthVoice::setUpLfos (const VoiceParameterValues& values) noexcept
{
    for (int n = 0; n < 2; ++n)
    {
        const auto& p = values.lfo[n];
        auto& lfo = lfos[n];
        lfo.wave = (int) p[lfoparam::wave];
        lfo.depth = p[lfoparam::depth];
        lfo.setDelayAndFade ((double) p[lfoparam::delay], (double) p[lfoparam::fadein]);

        if (p[lfoparam::sync] > 0.5f)
            lfo.setSynced ((int) p[lfoparam::note], tempoBpm);
        else
            lfo.setRate ((double) p[lfoparam::rate]);
    }
}

int OrviksynthVoice::currentLayerChannel() const noexcept
{
    for (int channel = 1; channel <= 4; ++channel)
        if (isPlayingChannel (channel))
            return channel;

    return 0;
}

void OrviksynthVoice::setUpBlock (int numSamples) noexcept
{
    readParameters (parameterValues);
    setUpLfos (parameterValues);

    VoiceBlockContext context;
    const auto note = getCurrentlyPlayingNote();

    // The LFO block values are the values of the block's first sample: the LFOs
    // are stepped once per sample only, so they keep their period whatever the
    // block sizes.
    auto& src = context.sources;
    src[modsrc::none] = 0.0f;
    src[modsrc::lfo1] = peekNextSample (lfos[0]);
    src[modsrc::lfo2] = peekNextSample (lfos[1]);
    src[modsrc::envAmp] = envAmpValue;
    src[modsrc::envFilter] = envFilterValue;
    src[modsrc::velocity] = velocity;
    src[modsrc::aftertouch] = sharedMidiState->aftertouch;
    src[modsrc::modWheel] = sharedMidiState->modWheel;
    src[modsrc::keyTrack] = juce::jlimit (-1.0f, 1.0f, (float) (note - 60) / 60.0f);
    src[modsrc::gate] = gate ? 1.0f : 0.0f;
    src[modsrc::drift] = drift.getModulationValue(); // before this block's update

    matrix.setSlots (parameterValues.mod);

    drift.update (parameterValues[vparam::driftRate], parameterValues[vparam::driftDepth], numSamples);

    context.sampleRate = getSampleRate();
    context.note = note;
    context.midiChannel = currentLayerChannel();
    context.pitchWheel = pitchWheel;
    context.velocityCurve = velocityCurve;
    context.ccVolume = ccVolume;
    context.ccExpression = ccExpression;
    context.ccResonance = ccResonance;
    context.ccAttackScale = ccAttackScale;
    context.ccReleaseScale = ccReleaseScale;
    context.driftPitchFactor = drift.getPitchFactor();
    context.driftLevelFactor = drift.getLevelFactor();
    context.driftCutoffOffset = drift.getCutoffOffset();

    blockSetup.compute (parameterValues, matrix, context);
    bendRatio = blockSetup.bendRatio;

    applyBlockSetup();
}

void OrviksynthVoice::applyBlockSetup() noexcept
{
    const auto& s = blockSetup;

    ampEnv.setParameters (s.ampEnv);
    filterEnv.setParameters (s.filterEnv);
    osc1Env.setParameters (s.osc1Env);

    targetLevel = s.levelTarget * s.stackGain;

    const auto copies = s.unison.count;

    for (int u = 0; u < copies; ++u)
    {
        for (int i = 0; i < numOscillators; ++i)
        {
            oscillators[numOscillators * u + i].setShape (s.shapes[i]);
            targetPanL[u][i] = s.unison.panLeft[i][u];
            targetPanR[u][i] = s.unison.panRight[i][u];
        }
    }

    // The bus filters start from rest whenever oscillator 1's bus share returns.
    if (! s.hasBusShare())
        clearFilterChannels (busALeft, 4);

    if (s.subOn)
        subOsc.setupAsSub (s.subWaveChoice, noteFreq);

    if (firstBlock)
    {
        snapToTargets (copies);
        firstBlock = false;
    }

    smoothing = true;
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

void OrviksynthVoice::snapToTargets (int copies) noexcept
{
    const auto& s = blockSetup;

    for (int i = 0; i < numOscillators; ++i)
    {
        smoothOscLevel[i] = s.oscLevelTarget[i];
        smoothOscSend[i] = s.oscSendTarget[i];
    }

    for (int u = 0; u < maxUnison; ++u)
    {
        for (int i = 0; i < numOscillators; ++i)
        {
            smoothPanL[u][i] = u < copies ? targetPanL[u][i] : 0.0f;
            smoothPanR[u][i] = u < copies ? targetPanR[u][i] : 0.0f;
        }
    }

    smoothSubLevel = s.subLevelTarget;
    smoothSubSend = s.subSendTarget;
    smoothLevel = targetLevel;
    smoothUnisonGain = s.unison.gain;
}

bool OrviksynthVoice::smoothTowardsTargets (int copies) noexcept
{
    const auto& s = blockSetup;
    const auto c = smoothCoeff;
    auto moving = false;

    for (int i = 0; i < numOscillators; ++i)
    {
        moving |= smoothTowards (smoothOscLevel[i], s.oscLevelTarget[i], c);
        moving |= smoothTowards (smoothOscSend[i], s.oscSendTarget[i], c);
    }

    for (int u = 0; u < copies; ++u)
    {
        for (int i = 0; i < numOscillators; ++i)
        {
            moving |= smoothTowards (smoothPanL[u][i], targetPanL[u][i], c);
            moving |= smoothTowards (smoothPanR[u][i], targetPanR[u][i], c);
        }
    }

    moving |= smoothTowards (smoothSubLevel, s.subLevelTarget, c);
    moving |= smoothTowards (smoothSubSend, s.subSendTarget, c);
    moving |= smoothTowards (smoothLevel, targetLevel, c);
    moving |= smoothTowards (smoothUnisonGain, s.unison.gain, c);
    return moving;
}

void OrviksynthVoice::clearFilterChannels (int first, int count) noexcept
{
    for (int ch = first; ch < first + count; ++ch)
        for (auto& stage : svfState[ch])
            stage[0] = stage[1] = 0.0f;
}

void OrviksynthVoice::sanitiseStates() noexcept
{
    // A state that is no longer a finite number would silence the voice for
    // good; clear it. Tiny values are flushed so that no denormal lingers.
    for (int ch = 0; ch < numFilterChannels; ++ch)
    {
        auto valid = true;

        for (auto& stage : svfState[ch])
            for (auto v : stage)
                valid = valid && std::isfinite (v) && std::abs (v) < maxFilterState;

        if (! valid)
        {
            clearFilterChannels (ch, 1);
            continue;
        }

        for (auto& stage : svfState[ch])
            for (auto& v : stage)
                flushTiny (v);
    }

    for (auto& shaper : shapers)
    {
        if (! (std::isfinite (shaper.prevX) && std::isfinite (shaper.prevF) && std::isfinite (shaper.prevY)
               && std::isfinite (shaper.dcState)))
        {
            shaper.reset();
            continue;
        }

        flushTiny (shaper.prevY);
        flushTiny (shaper.dcState);
    }
}

OrviksynthVoice::OutputRouting OrviksynthVoice::routeOutputs (juce::AudioBuffer<float>& buffer,
                                                              int startSample) const noexcept
{
    OutputRouting routing;
    const auto numChannels = buffer.getNumChannels();

    if (numChannels <= 0)
        return routing;

    routing.enabled = true;

    if (numChannels == 1)
    {
        // Mono: both sides of every pair into the one channel.
        for (auto& ch : routing.channels)
            ch = buffer.getWritePointer (0, startSample);

        routing.gain = 0.5f;
        return routing;
    }

    // Pairs the buffer lacks fold into the main pair.
    const auto pairs = std::min (numChannels, numOutputChannels) / 2;

    for (int k = 0; k < numOutputChannels; ++k)
        routing.channels[k] = buffer.getWritePointer (k / 2 < pairs ? k : k % 2, startSample);

    return routing;
}

//==============================================================================
void OrviksynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! ampEnv.isActive() && ! osc1Env.isActive())
    {
        // Both envelopes idle: nothing to render, and a note still held by the
        // synthesiser is released so that the voice cannot stay busy for ever.
        if (isVoiceActive())
            clearCurrentNote();

        return;
    }

    numSamples = std::min (numSamples, outputBuffer.getNumSamples() - startSample);

    if (numSamples <= 0 || startSample < 0)
        return;

    sanitiseStates();
    setUpBlock (numSamples);

    const auto& s = blockSetup;
    const auto routing = routeOutputs (outputBuffer, startSample);
    const auto sampleRate = getSampleRate();

    const auto copies = s.unison.count;
    const auto perSampleModulation = matrix.hasPerSampleSlots();
    const auto hasBus = s.hasBusShare();
    const auto highPass = s.highPass;
    const auto twoStages = s.twoStages;
    const auto blockCutoffExponent = s.driftCutoffOffset + s.keyFollowOctaves + ccCutoff;
    const auto balanceBase = ccPan + s.stackPan;
    const auto shaperType = s.distType;
    const auto outputGain = routing.gain;

    const bool lfoPerSample[2] = { matrix.usesSourcePerSample (modsrc::lfo1),
                                   matrix.usesSourcePerSample (modsrc::lfo2) };
    ModSources src = s.sources;
    float pm[ModMatrix::numPerSample] {};

    for (int i = 0; i < numSamples; ++i)
    {
        // 1. Smoothing.
        if (smoothing)
            smoothing = smoothTowardsTargets (copies);

        // 2. Envelopes.
        const auto ampValue = ampEnv.getNextSample();
        const auto osc1Value = osc1Env.getNextSample();
        const auto filterValue = filterEnv.getNextSample();
        envAmpValue = ampValue;
        envFilterValue = filterValue;

        // 3. Glide.
        if (glideStep != 0.0)
        {
            glideOctaves += glideStep;

            // Arrived when less than half a step remains, so that rounding in
            // the sum never adds a sample to the glide.
            if ((glideStep > 0.0 && glideOctaves >= -0.5 * glideStep)
                || (glideStep < 0.0 && glideOctaves <= -0.5 * glideStep))
                glideOctaves = glideStep = 0.0;
        }

        const auto glideRatio = glideOctaves != 0.0 ? std::exp2 (glideOctaves) : 1.0;

        // 4. Per-sample sources and sums. An LFO whose value no per-sample
        // destination reads only moves on.
        for (int n = 0; n < 2; ++n)
        {
            if (lfoPerSample[n])
                src[(size_t) (modsrc::lfo1 + n)] = lfos[n].getNextSample();
            else
                lfos[n].advance();
        }

        if (perSampleModulation)
        {
            src[modsrc::envAmp] = ampValue;
            src[modsrc::envFilter] = filterValue;
            matrix.sumPerSample (src, pm);
        }

        // 5. Per-sample pulse widths.
        if (s.perSamplePulseWidth)
        {
            for (int osc = 0; osc < numOscillators; ++osc)
            {
                const auto width =
                    OrvikOscillator::pulseWidthFor (s.pulseWidthParameter[osc], pm[ModMatrix::samplePulseWidth + osc]);
                for (int u = 0; u < copies; ++u)
                    oscillators[numOscillators * u + osc].pulseWidth = width;
            }
        }

        // 6. Waveshaper drives.
        float drive[numOscillators];

        for (int osc = 0; osc < numOscillators; ++osc)
            drive[osc] = DistortionADAA::oscillatorDrive (smoothOscSend[osc], s.distDrive);

        // 7. Pitch; the Pitch modulation never turns the pitch negative.
        const auto pitchRatio = glideRatio * (double) bendRatio * s.masterRatio
                                * std::max (0.0, 1.0 + pitchModulationScale * (double) pm[ModMatrix::samplePitch]);

        // 8. Oscillator bank: every active copy, then the waveshapers, then the
        // pans, each as its own pass so that the independent copies overlap.
        float x[numOscillatorCopies];

        for (int u = 0; u < copies; ++u)
        {
            const auto f = s.unison.ratio[u] * pitchRatio;
            auto* copy = oscillators + numOscillators * u;

            for (int osc = 0; osc < numOscillators; ++osc)
                x[numOscillators * u + osc] = copy[osc].step (f);

            if (s.hardSync)
            {
                copy[1].syncTo (copy[0]);
                copy[2].syncTo (copy[0]);
            }
        }

        for (int osc = 0; osc < numOscillators; ++osc)
        {
            const auto send = smoothOscSend[osc];

            if (send > 0.0f)
                for (int k = osc; k < numOscillators * copies; k += numOscillators)
                    x[k] = (1.0f - send) * x[k] + send * shapers[k].process (x[k], drive[osc], shaperType);
        }

        // Left and right sums of oscillator 1, and of oscillators 2 and 3.
        float sum1L = 0.0f, sum1R = 0.0f, main23L = 0.0f, main23R = 0.0f;

        for (int u = 0; u < copies; ++u)
        {
            const auto* xu = x + numOscillators * u;
            sum1L += smoothPanL[u][0] * xu[0];
            sum1R += smoothPanR[u][0] * xu[0];
            const auto y2 = smoothOscLevel[1] * xu[1];
            const auto y3 = smoothOscLevel[2] * xu[2];
            main23L += smoothPanL[u][1] * y2 + smoothPanL[u][2] * y3;
            main23R += smoothPanR[u][1] * y2 + smoothPanR[u][2] * y3;
        }

        // 9. Unison gain; oscillator 1 is shared between the main pair and the buses.
        const auto unisonGain = smoothUnisonGain;
        sum1L *= smoothOscLevel[0];
        sum1R *= smoothOscLevel[0];
        auto main1L = sum1L * s.osc1Dry * unisonGain;
        auto main1R = sum1R * s.osc1Dry * unisonGain;
        auto busAL = sum1L * s.osc1BusA;
        auto busAR = sum1R * s.osc1BusA;
        auto busBL = sum1L * s.osc1BusB;
        auto busBR = sum1R * s.osc1BusB;
        main23L *= unisonGain;
        main23R *= unisonGain;

        // 10. Sub oscillator.
        auto post = 0.0f;

        if (s.subOn)
        {
            auto y = subOsc.step (pitchRatio);
            const auto send = smoothSubSend;

            if (send > 0.0f)
            {
                const auto subDrive = DistortionADAA::subDrive (send, s.sums[moddest::subDistDrive], s.distDrive);
                y = (1.0f - send) * y + send * shapers[subShaperIndex].process (y, subDrive, shaperType);
            }

            y *= smoothSubLevel * OrvikOscillator::subLevelScale;

            if (s.subToFilter)
            {
                main23L += y;
                main23R += y;
            }
            else
            {
                post = y;
            }
        }

        // 11. Balance: turns one side down, never raises the other.
        {
            auto p = balanceBase + pm[ModMatrix::samplePan];
            auto gainL = 1.0f, gainR = 1.0f;

            if (p != 0.0f)
            {
                p = juce::jlimit (-1.0f, 1.0f, p);
                gainL = p > 0.0f ? 1.0f - p : 1.0f;
                gainR = p < 0.0f ? 1.0f + p : 1.0f;
                main1L *= gainL;
                main1R *= gainR;
                main23L *= gainL;
                main23R *= gainR;
            }

            const auto busGainL = unisonGain * gainL;
            const auto busGainR = unisonGain * gainR;
            busAL *= busGainL;
            busAR *= busGainR;
            busBL *= busGainL;
            busBR *= busGainR;
        }

        // 12. Filter.
        const auto exponent =
            2.0f * pm[ModMatrix::sampleCutoff] + 5.0f * filterValue * s.envAmount + blockCutoffExponent;

        if (exponent != lastCutoffExponent)
        {
            lastCutoffExponent = exponent;
            lastCutoff = juce::jlimit (s.cutoffMin, s.cutoffMax, s.cutoffBase * std::exp2 (exponent));
            filterCoefficients = VoiceFilter::Coefficients::make (lastCutoff, sampleRate, s.damping);
        }

        const auto& fc = filterCoefficients;
        main23L = VoiceFilter::processChannel (main23L, fc, &svfState[main23Left][0][0], highPass, twoStages);
        main23R = VoiceFilter::processChannel (main23R, fc, &svfState[main23Right][0][0], highPass, twoStages);
        main1L = VoiceFilter::processChannel (main1L, fc, &svfState[main1Left][0][0], highPass, twoStages);
        main1R = VoiceFilter::processChannel (main1R, fc, &svfState[main1Right][0][0], highPass, twoStages);

        if (hasBus)
        {
            busAL = VoiceFilter::processChannel (busAL, fc, &svfState[busALeft][0][0], highPass, twoStages);
            busAR = VoiceFilter::processChannel (busAR, fc, &svfState[busARight][0][0], highPass, twoStages);
            busBL = VoiceFilter::processChannel (busBL, fc, &svfState[busBLeft][0][0], highPass, twoStages);
            busBR = VoiceFilter::processChannel (busBR, fc, &svfState[busBRight][0][0], highPass, twoStages);
        }

        // Gains.
        const auto levelFactor = juce::jlimit (0.0f, 2.0f, 1.0f + pm[ModMatrix::sampleLevel]) * s.driftLevelFactor;
        const auto ampGain = ampValue * levelFactor * smoothLevel;
        const auto osc1Gain = s.osc1OwnEnvelope ? osc1Value * levelFactor * smoothLevel : ampGain;

        // Output.
        if (routing.enabled)
        {
            auto* const* out = routing.channels;
            out[0][i] += outputGain * (main1L * osc1Gain + main23L * ampGain + post * ampGain);
            out[1][i] += outputGain * (main1R * osc1Gain + main23R * ampGain + post * ampGain);

            if (hasBus)
            {
                out[2][i] += outputGain * busAL * osc1Gain;
                out[3][i] += outputGain * busAR * osc1Gain;
                out[4][i] += outputGain * busBL * osc1Gain;
                out[5][i] += outputGain * busBR * osc1Gain;
            }
        }

        if (! ampEnv.isActive() && ! osc1Env.isActive())
        {
            endNote();
            return;
        }
    }

    sanitiseStates();
}
