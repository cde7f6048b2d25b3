/*
 * Renders one synthesiser voice. Parameters are read once per processor block, turned by the
 * modulation matrix into a block setup, and then the block runs in chunks, each a fixed row of
 * passes: envelopes, modulation, smoothing, oscillators, copy mix, filter and output. Note start,
 * legato and note stop drive the envelopes, the glide and the LFOs. The voice shares the tempo,
 * the last note frequency and a MIDI state (note counter, block counter, aftertouch and mod wheel)
 * with the other voices through references. A rate change either starts the state afresh or
 * rescales it, depending on which of the two rate methods is called.
 */
#include "voice/OrviksynthVoice.h"

#include "parameters/Parameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// Linear approximation of +-2 semitones at a Pitch sum of +-1.
constexpr double pitchModulationScale = 2.0 * 0.057762;

float velocityCurveFor (float v) noexcept { return v >= 0.0f ? std::pow (std::min (v, 1.0f), 1.2f) : 0.0f; }

/** The value the LFO's next step will give, without stepping it. */
float peekNextSample (const OrvikLfo& lfo) noexcept
{
    // Only the copy steps, so the LFO's own counters, phase and random state are untouched.
    auto copy = lfo;
    return copy.getNextSample();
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
    // Each parameter handle is attached once here and read later through get().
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

    // A random seed lets the voices start their unison copies at different phases.
    random.setSeedRandomly();
    // Until the host sets a rate, every unit runs at 44100 Hz.
    oscillators.setSampleRate (44100.0);
    chunk = std::make_unique<Chunk>();
    voicelanes::chooseInstructionSet();

    for (auto& lfo : lfos)
        lfo.sampleRate = 44100.0;

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (44100.0);
}

double OrviksynthVoice::frequencyOfNote (int midiNoteNumber) noexcept
{
    // Note 69 is 440 Hz and each 12 notes double it, so note 81 gives 880 Hz.
    return 440.0 * std::exp2 ((double) (midiNoteNumber - 69) / 12.0);
}

//==============================================================================
bool OrviksynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    if (dynamic_cast<OrviksynthSound*> (sound) == nullptr)
        return false;

    // In the mono modes only voice 0 accepts the sound, so the synthesiser never starts a second
    // voice.
    return ! voicemode::isMono ((int) plainParams[vparam::voiceMode].get()) || voiceIndex == 0;
}

void OrviksynthVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound*,
                                 int currentPitchWheelPosition)
{
    pitchWheelMoved (currentPitchWheelPosition);
    noteFreq = frequencyOfNote (midiNoteNumber);

    velocity = newVelocity;
    velocityCurve = velocityCurveFor (newVelocity);

    gate = true;
    // The shared counter is incremented before it is read, so each note start gets a new, larger
    // stamp.
    noteStamp = (int64_t) ++sharedMidiState->noteOnCounter;

    // Glide: the mono modes glide from this voice's last note, the others from
    // the last note of any voice, and only for glide times above half a millisecond.
    const auto mode = (int) plainParams[vparam::voiceMode].get();
    const auto glideSeconds = (double) plainParams[vparam::glideTime].get();
    const auto mono = voicemode::isMono (mode);

    // Stopped first, so a glide from the previous note cannot continue when no new glide starts.
    glide.stop();

    // In the mono modes the glide starts whatever the glide time; otherwise only above 0.5 ms.
    if (mono || glideSeconds > 0.0005)
        glide.start (mono ? ownLastFreq : sharedLastFreq, noteFreq, glideSeconds, getSampleRate());

    // Both are updated after the glide has read the previous values.
    ownLastFreq = noteFreq;
    sharedLastFreq = noteFreq;

    // Copy 0 of each oscillator runs on; the other copies start at random phases.
    oscillators.setFrequency (noteFreq);
    oscillators.randomisePhases (random, numOscillators);

    // Makes the next applyBlockSetup snap the smoothers and pans to their targets instead of
    // moving from the previous note's values.
    firstBlock = true;

    // Read before retrigger, which uses it to decide whether the sub oscillator restarts at phase
    // 0.
    subRestartOnNote = plainParams[vparam::subFix].get() > 0.5f;
    retrigger();
}

void OrviksynthVoice::legatoTo (int midiNoteNumber, float newVelocity)
{
    // Captured before the gate is set, because the sostenuto release below depends on it.
    const auto wasReleased = ! gate;
    const auto f = frequencyOfNote (midiNoteNumber);
    velocity = newVelocity;
    gate = true;

    // The glide starts from the previous target, also when a glide is under way.
    glide.start (ownLastFreq, f, (double) plainParams[vparam::glideTime].get(), getSampleRate());

    noteFreq = f;
    ownLastFreq = f;
    oscillators.setFrequency (f);

    // Only plain mono restarts the envelopes and LFOs; in the other modes that reach here, only
    // the pitch and velocity change.
    if ((int) plainParams[vparam::voiceMode].get() == voicemode::mono)
    {
        // A voice the sostenuto pedal released sounds again here without a new
        // start, and the synthesiser clears a voice's sostenuto hold only at a
        // start: left set, the hold would make it ignore its final note-off.
        if (wasReleased)
            setSostenutoPedalDown (false);

        velocityCurve = velocityCurveFor (newVelocity);
        retrigger();
    }
}

void OrviksynthVoice::retrigger() noexcept
{
    if (subRestartOnNote)
        oscillators.setSubPhase (0.0);

    ampEnv.noteOn();
    osc1Env.noteOn();
    filterEnv.noteOn();
    restartLfos();
}

void OrviksynthVoice::restartLfos() noexcept
{
    // A retrigger setting above 0.5 restarts the phase and draws a new held value; either way, the
    // delay and fade start again.
    for (int n = 0; n < 2; ++n)
        lfos[n].restart (lfoParams[n][lfoparam::retrig].get() > 0.5f);
}

void OrviksynthVoice::stopNote (float, bool allowTailOff)
{
    gate = false;

    // With a tail-off the envelopes release, and renderNextBlock ends the note once both the
    // amplifier and oscillator 1 envelopes are idle; without one, everything stops now.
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
            // CC values run 0..127, so 127 gives 1.
            ccVolume = v / 127.0f;
            break;
        case 10:
            // 64 is the centre and 127 gives 1, while 0 gives about -1.016; balanceGains clamps it
            // later.
            ccPan = (v - 64.0f) / 63.0f;
            break;
        case 11:
            ccExpression = v / 127.0f;
            break;
        case 71:
            ccResonance = (v - 64.0f) / 64.0f;
            break;
        case 72:
            // 64 gives a scale of 1, 96 gives 2, 0 gives 0.25 and 127 gives about 3.9.
            ccReleaseScale = std::exp2 ((v - 64.0f) / 32.0f);
            break;
        case 73:
            ccAttackScale = std::exp2 ((v - 64.0f) / 32.0f);
            break;
        case 74:
            // In cutoff exponent units: 64 adds nothing, 0 gives -2 and 127 about +1.97.
            ccCutoff = (v - 64.0f) / 32.0f;
            break;
        default:
            break;
    }
}

//==============================================================================
void OrviksynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    // Rejects zero, negative and non-number rates.
    if (! (newRate > 0.0))
        return;

    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    oscillators.setSampleRate (newRate);
    oscillators.randomisePhases (random, 0);

    // A one-pole coefficient for a 10 ms time constant: at 48000 Hz it is 1 - exp (-1 / 480),
    // about 0.00208.
    smoothCoeff = (float) (1.0 - std::exp (-1.0 / (0.01 * newRate)));
    smoothers.setCoefficient (smoothCoeff);

    for (auto& lfo : lfos)
        lfo.prepare (newRate);

    drift.prepare (newRate);

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (newRate);

    oscillators.setSubPhase (0.0);

    filters.clear (0, numFilterChannels);
    // A non-number compares unequal to every exponent, so the next chunk recomputes the filter
    // coefficients.
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

void OrviksynthVoice::rescaleSampleRate (double newRate)
{
    const auto oldRate = getSampleRate();

    // An unchanged rate, or a voice that has no rate yet, leaves everything as it is.
    if (! (newRate > 0.0) || ! (oldRate > 0.0) || newRate == oldRate)
        return;

    // Set first, so that getSampleRate returns the new rate from here on.
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    // Unlike setCurrentPlaybackSampleRate, this keeps phases, LFO positions and envelope states;
    // only the rates change.
    oscillators.rescaleSampleRate (newRate);

    for (auto& lfo : lfos)
        lfo.setSampleRate (newRate);

    drift.setSampleRate (newRate);

    for (auto* env : { &ampEnv, &osc1Env, &filterEnv })
        env->setSampleRate (newRate);

    // A glide under way keeps its duration in seconds.
    glide.rescale (oldRate, newRate);

    smoothCoeff = (float) (1.0 - std::exp (-1.0 / (0.01 * newRate)));
    smoothers.setCoefficient (smoothCoeff);

    filters.clear (0, numFilterChannels);
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

//==============================================================================
void OrviksynthVoice::readParameters (VoiceParameterValues& values) const noexcept
{
    // The block works on this copy, not on the live parameters.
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
        // Wave and depth are written directly every block; the wave choice arrives as a float and
        // is truncated.
        lfo.wave = (int) p[lfoparam::wave];
        lfo.depth = p[lfoparam::depth];
        lfo.setDelayAndFade ((double) p[lfoparam::delay], (double) p[lfoparam::fadein]);

        // A sync value above 0.5 makes one cycle last one note length at the shared tempo;
        // otherwise the rate is in Hz.
        if (p[lfoparam::sync] > 0.5f)
            lfo.setSynced ((int) p[lfoparam::note], tempoBpm);
        else
            lfo.setRate ((double) p[lfoparam::rate]);
    }
}

int OrviksynthVoice::currentLayerChannel() const noexcept
{
    // The first of channels 1..4 that this voice plays, or 0 when none.
    for (int channel = 1; channel <= 4; ++channel)
        if (isPlayingChannel (channel))
            return channel;

    return 0;
}

void OrviksynthVoice::setUpBlock (int numSamples) noexcept
{
    // Set up before the peeks below, so the block values use this block's rate, wave and depth.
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

    // The slots must be set before compute, which reads them through the matrix.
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
    // Kept separately because renderModulation uses it for every chunk.
    bendRatio = blockSetup.bendRatio;

    applyBlockSetup();
}

void OrviksynthVoice::applyBlockSetup() noexcept
{
    const auto& s = blockSetup;

    ampEnv.setParameters (s.ampEnv);
    filterEnv.setParameters (s.filterEnv);
    osc1Env.setParameters (s.osc1Env);

    const auto copies = s.unison.count;
    // Pan targets are copied only for the active copies; entries beyond them keep older values.
    oscillators.setBlock (s.shapes, copies, s.unison.ratio);

    for (int i = 0; i < numOscillators; ++i)
    {
        for (int u = 0; u < copies; ++u)
        {
            pans[i].targetLeft[u] = s.unison.panLeft[i][u];
            pans[i].targetRight[u] = s.unison.panRight[i][u];
        }
    }

    // The bus filters start from rest whenever oscillator 1's bus share returns.
    if (! s.hasBusShare())
        filters.clear (busALeft, 4);

    if (s.subOn)
        oscillators.setSubWave (s.subWaveChoice);

    setSmoothingTargets();

    if (firstBlock)
    {
        // On a note's first block, pans of inactive copies are zeroed so that they cannot leak
        // once the copy count grows.
        smoothers.snapToTargets();

        for (auto& p : pans)
        {
            for (int u = 0; u < maxUnison; ++u)
            {
                p.left[u] = u < copies ? p.targetLeft[u] : 0.0f;
                p.right[u] = u < copies ? p.targetRight[u] : 0.0f;
            }
        }

        firstBlock = false;
    }

    // Set every block so that mixCopies moves the pans towards the new targets; mixCopies then
    // reports whether they still move.
    pansMoving = true;
    // Forces the coefficients to be recomputed under the new setup.
    lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
}

void OrviksynthVoice::setSmoothingTargets() noexcept
{
    const auto& s = blockSetup;

    for (int i = 0; i < numOscillators; ++i)
    {
        smoothers.setTarget (oscLevel + i, s.oscLevelTarget[i]);
        smoothers.setTarget (oscSend + i, s.oscSendTarget[i]);
    }

    smoothers.setTarget (subLevel, s.subLevelTarget);
    smoothers.setTarget (subSend, s.subSendTarget);
    // The stack gain is folded into the smoothed voice level.
    smoothers.setTarget (voiceLevel, s.levelTarget * s.stackGain);
    smoothers.setTarget (unisonGain, s.unison.gain);
}

void OrviksynthVoice::sanitiseStates() noexcept
{
    // A state that is no longer a finite number would silence the voice for
    // good; each unit clears its own.
    filters.snapToZero();
    oscillators.sanitise();
}

OrviksynthVoice::OutputRouting OrviksynthVoice::routeOutputs (juce::AudioBuffer<float>& buffer,
                                                              int startSample) const noexcept
{
    OutputRouting routing;
    const auto numChannels = buffer.getNumChannels();

    // With no channels the routing stays disabled and writeOutput writes nothing.
    if (numChannels <= 0)
        return routing;

    routing.enabled = true;

    if (numChannels == 1)
    {
        // Mono: both sides of every pair into the one channel.
        for (auto& ch : routing.channels)
            ch = buffer.getWritePointer (0, startSample);

        // Every output pointer, bus pairs included, lands on channel 0, and the 0.5 gain halves
        // the sum of the two sides.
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

    // Clips the piece to the buffer; a negative start is rejected just after.
    numSamples = std::min (numSamples, outputBuffer.getNumSamples() - startSample);

    if (numSamples <= 0 || startSample < 0)
        return;

    // Parameters are read and states cleaned once per processor block; the
    // pieces a MIDI event splits it into reuse them.
    const auto blockCounter = sharedMidiState->blockCounter;
    // A counter of 0 always counts as a new block; otherwise, each new counter value marks one.
    const auto newBlock = blockCounter == 0 || blockCounter != lastBlockCounter;
    lastBlockCounter = blockCounter;

    if (newBlock)
    {
        sanitiseStates();
        readParameters (parameterValues);
    }

    // Runs for every piece, so the matrix's block values and the smoothing targets follow each
    // MIDI split.
    setUpBlock (numSamples);
    const auto routing = routeOutputs (outputBuffer, startSample);

    // The block runs in chunks, each as a row of passes over all its samples.
    for (int done = 0; done < numSamples;)
    {
        // renderEnvelopes may shorten the chunk so that it ends where the note ends.
        const auto length = renderEnvelopes (std::min (numSamples - done, Chunk::size));
        renderModulation (length);
        renderSmoothing (length);
        renderOscillators (length);
        mixCopies (length);
        renderFilter (length);
        writeOutput (routing, done, length);
        done += length;

        if (! ampEnv.isActive() && ! osc1Env.isActive())
        {
            // endNote already sanitises, so the final sanitise is skipped.
            endNote();
            return;
        }
    }

    sanitiseStates();
}

// The chunk's envelope values; a chunk ends with the sample in which the
// note ends.
int OrviksynthVoice::renderEnvelopes (int numSamples) noexcept
{
    auto& c = *chunk;
    const auto ampIdleAfter = ampEnv.render (c.ampEnv, numSamples);
    const auto osc1IdleAfter = osc1Env.render (c.osc1Env, numSamples);
    // The chunk lasts until the later of the two envelopes goes idle, at least 1 sample: with the
    // amplifier idle after 10 and oscillator 1 after 40 of 64 samples, the length is 40.
    const auto length = juce::jlimit (1, numSamples, std::max (ampIdleAfter, osc1IdleAfter));

    filterEnv.render (c.filterEnv, length);
    // The last sample's values become the next block's envelope sources.
    envAmpValue = c.ampEnv[length - 1];
    envFilterValue = c.filterEnv[length - 1];
    return length;
}

namespace
{
/** Balance: turns one side down, never raises the other. */
void balanceGains (float p, float& left, float& right) noexcept
{
    // At p = 0.5 the left gain is 0.5 and the right stays 1; at p = -1 the right is 0.
    left = right = 1.0f;

    if (p != 0.0f)
    {
        p = juce::jlimit (-1.0f, 1.0f, p);
        left = p > 0.0f ? 1.0f - p : 1.0f;
        right = p < 0.0f ? 1.0f + p : 1.0f;
    }
}
} // namespace

// Glide, LFOs, the per-sample matrix sums and everything they move: pitch,
// pulse widths, cutoff, level and balance.
void OrviksynthVoice::renderModulation (int numSamples) noexcept
{
    auto& c = *chunk;
    const auto& s = blockSetup;
    const auto staticPitch = (double) bendRatio * s.masterRatio;
    const auto blockCutoff = s.driftCutoffOffset + s.keyFollowOctaves + ccCutoff;
    // The envelope amount is scaled by 5 in cutoff exponent units.
    const auto envelopeDepth = 5.0f * s.envAmount;
    const auto balanceBase = ccPan + s.stackPan;

    // Without a glide or a per-sample pitch sum every pitch of the chunk is the same.
    c.steadyPitch = ! glide.isGliding() && ! matrix.targetsPerSample (ModMatrix::samplePitch);
    glide.render (c.glideRatio, numSamples);

    bool lfoPerSample[2] {};

    if (matrix.hasPerSampleSlots())
    {
        // The LFO tracks first, then the sums; destinations no slot aims at
        // keep their block values.
        for (int n = 0; n < 2; ++n)
            if ((lfoPerSample[n] = matrix.usesSourcePerSample (modsrc::lfo1 + n)))
                lfos[n].render (c.lfo[n], numSamples);

        const auto pitchMoves = matrix.targetsPerSample (ModMatrix::samplePitch);
        const auto levelMoves = matrix.targetsPerSample (ModMatrix::sampleLevel);
        const auto panMoves = matrix.targetsPerSample (ModMatrix::samplePan);
        ModSources src = s.sources;
        float pm[ModMatrix::numPerSample] {};

        for (int i = 0; i < numSamples; ++i)
        {
            for (int n = 0; n < 2; ++n)
                if (lfoPerSample[n])
                    src[(size_t) (modsrc::lfo1 + n)] = c.lfo[n][i];

            src[modsrc::envAmp] = c.ampEnv[i];
            src[modsrc::envFilter] = c.filterEnv[i];
            matrix.sumPerSample (src, pm);

            if (s.perSamplePulseWidth)
                for (int o = 0; o < numOscillators; ++o)
                    c.pulseWidth[o][i] =
                        OrvikOscillator::pulseWidthFor (s.pulseWidthParameter[o], pm[ModMatrix::samplePulseWidth + o]);

            // A per-sample cutoff sum of 0.5 adds 1 to the exponent.
            c.cutoffExponent[i] = 2.0f * pm[ModMatrix::sampleCutoff] + envelopeDepth * c.filterEnv[i] + blockCutoff;

            if (pitchMoves) // the Pitch modulation never turns the pitch negative
                c.pitch[i] =
                    (float) (c.glideRatio[i] * staticPitch
                             * std::max (0.0, 1.0 + pitchModulationScale * (double) pm[ModMatrix::samplePitch]));

            if (levelMoves)
                c.levelFactor[i] = juce::jlimit (0.0f, 2.0f, 1.0f + pm[ModMatrix::sampleLevel]) * s.driftLevelFactor;

            if (panMoves)
                balanceGains (balanceBase + pm[ModMatrix::samplePan], c.balanceLeft[i], c.balanceRight[i]);
        }

        // Destinations that no per-sample slot moves are filled with their steady values.
        if (! pitchMoves)
            for (int i = 0; i < numSamples; ++i)
                c.pitch[i] = (float) (c.glideRatio[i] * staticPitch);

        if (! levelMoves)
            std::fill (c.levelFactor, c.levelFactor + numSamples, s.driftLevelFactor);

        if (! panMoves)
        {
            float left, right;
            balanceGains (balanceBase, left, right);
            std::fill (c.balanceLeft, c.balanceLeft + numSamples, left);
            std::fill (c.balanceRight, c.balanceRight + numSamples, right);
        }
    }
    else
    {
        // Without per-sample slots, the cutoff has no matrix term here.
        for (int i = 0; i < numSamples; ++i)
        {
            c.pitch[i] = (float) (c.glideRatio[i] * staticPitch);
            c.cutoffExponent[i] = envelopeDepth * c.filterEnv[i] + blockCutoff;
        }

        float left, right;
        balanceGains (balanceBase, left, right);
        std::fill (c.levelFactor, c.levelFactor + numSamples, s.driftLevelFactor);
        std::fill (c.balanceLeft, c.balanceLeft + numSamples, left);
        std::fill (c.balanceRight, c.balanceRight + numSamples, right);
    }

    // An LFO that no per-sample destination reads only moves on.
    for (int n = 0; n < 2; ++n)
        if (! lfoPerSample[n])
            lfos[n].advance (numSamples);
}

void OrviksynthVoice::renderSmoothing (int numSamples) noexcept
{
    auto& c = *chunk;
    const auto& s = blockSetup;

    // The smoothers step sample by sample only while moving; otherwise each track is a constant.
    if (smoothers.isMoving())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            smoothers.process();

            for (int k = 0; k < numSmoothed; ++k)
                c.smoothed[k][i] = smoothers.getCurrent (k);
        }
    }
    else
    {
        for (int k = 0; k < numSmoothed; ++k)
            std::fill (c.smoothed[k], c.smoothed[k] + numSamples, smoothers.getCurrent (k));
    }

    // Checks only the ends of the chunk, which relies on the smoothing being monotonic; drive is
    // computed only where a send is non-zero.
    const auto sends = [&] (int k) { return c.smoothed[k][0] > 0.0f || c.smoothed[k][numSamples - 1] > 0.0f; };

    for (int o = 0; o < numOscillators; ++o)
        if (sends (oscSend + o))
            for (int i = 0; i < numSamples; ++i)
                c.drive[o][i] = DistortionADAA::oscillatorDrive (c.smoothed[oscSend + o][i], s.distDrive);

    if (s.subOn && sends (subSend))
        for (int i = 0; i < numSamples; ++i)
            c.subDrive[i] =
                DistortionADAA::subDrive (c.smoothed[subSend][i], s.sums[moddest::subDistDrive], s.distDrive);
}

void OrviksynthVoice::renderOscillators (int numSamples) noexcept
{
    auto& c = *chunk;
    const auto& s = blockSetup;

    OscillatorBank::ChunkInputs in;
    in.numSamples = numSamples;
    in.pitch = c.pitch;
    in.steadyPitch = c.steadyPitch;
    in.hardSync = s.hardSync;
    in.curve = s.distType;
    in.subOn = s.subOn;
    in.subSend = c.smoothed[subSend];
    in.subDrive = c.subDrive;

    for (int o = 0; o < numOscillators; ++o)
    {
        const auto* level = c.smoothed[oscLevel + o];
        const auto* send = c.smoothed[oscSend + o];
        // A null pulse width means the oscillator bank uses its block width.
        in.pulseWidth[o] = s.perSamplePulseWidth ? c.pulseWidth[o] : nullptr;
        in.level[o] = level;
        in.send[o] = send;
        in.drive[o] = c.drive[o];

        // Smoothing is monotonic, so a value that is 0 at both ends of the
        // chunk and aims at 0 is 0 throughout: such an oscillator only moves on.
        in.silent[o] = level[0] == 0.0f && level[numSamples - 1] == 0.0f && smoothers.getTarget (oscLevel + o) == 0.0f
                       && send[0] == 0.0f && send[numSamples - 1] == 0.0f && smoothers.getTarget (oscSend + o) == 0.0f;
        c.silent[o] = in.silent[o];
    }

    oscillators.render (in, c.tracks);
}

void OrviksynthVoice::mixCopies (int numSamples) noexcept
{
    auto& c = *chunk;

    voicelanes::CopyMixPass pass;

    for (int o = 0; o < numOscillators; ++o)
    {
        // A silent oscillator hands no track to the mix.
        pass.osc[o] = c.silent[o] ? nullptr : c.tracks.osc[o];
        pass.level[o] = c.smoothed[oscLevel + o];
        pass.pans[o] = &pans[o];
    }

    pass.smoothPans = pansMoving;
    pass.coefficient = smoothCoeff;
    pass.copies = blockSetup.unison.count;
    pass.numSamples = numSamples;
    pass.sum1Left = c.sum1Left;
    pass.sum1Right = c.sum1Right;
    pass.sum23Left = c.sum23Left;
    pass.sum23Right = c.sum23Right;
    // Once this returns false, the pans stay put until the next block sets pansMoving again.
    pansMoving = voicelanes::mixCopies (pass);
}

// Unison gain, sub oscillator, balance and the filter channels.
void OrviksynthVoice::renderFilter (int numSamples) noexcept
{
    auto& c = *chunk;
    const auto& s = blockSetup;
    const auto hasBus = s.hasBusShare();

    // Oscillator 1's shares of the main pair and the buses, and the sub
    // oscillator's part of the main pair (before or after the filter).
    const float* gain = c.smoothed[unisonGain];
    const float* left = c.balanceLeft;
    const float* right = c.balanceRight;

    if (s.subOn)
    {
        for (int i = 0; i < numSamples; ++i)
            c.sub[i] = c.tracks.sub[i * voicelanes::width] * c.smoothed[subLevel][i] * OrvikOscillator::subLevelScale;
    }

    // The sub goes into the main pair before the filter, or into post, which writeOutput adds
    // after the filter.
    const auto subToFilter = s.subOn && s.subToFilter;
    const auto subAfter = s.subOn && ! s.subToFilter;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sub = subToFilter ? c.sub[i] : 0.0f;
        auto* io = c.filterIO + i * FilterBank::numChannels;
        // Oscillator 1 has channels of its own so that writeOutput can apply its own envelope to
        // them.
        const auto main1 = s.osc1Dry * gain[i];
        io[main23Left] = (c.sum23Left[i] * gain[i] + sub) * left[i];
        io[main23Right] = (c.sum23Right[i] * gain[i] + sub) * right[i];
        io[main1Left] = c.sum1Left[i] * main1 * left[i];
        io[main1Right] = c.sum1Right[i] * main1 * right[i];
        c.post[i] = subAfter ? c.sub[i] : 0.0f;
    }

    if (hasBus)
    {
        // Written only with a bus share; without one, the filter pass runs on 4 channels and the
        // bus channels stay untouched.
        for (int i = 0; i < numSamples; ++i)
        {
            auto* io = c.filterIO + i * FilterBank::numChannels;
            const auto busLeft = gain[i] * left[i], busRight = gain[i] * right[i];
            io[busALeft] = c.sum1Left[i] * s.osc1BusA * busLeft;
            io[busARight] = c.sum1Right[i] * s.osc1BusA * busRight;
            io[busBLeft] = c.sum1Left[i] * s.osc1BusB * busLeft;
            io[busBRight] = c.sum1Right[i] * s.osc1BusB * busRight;
        }
    }

    voicelanes::FilterPass pass;
    pass.damping = s.damping;
    pass.highPass = s.highPass;
    pass.twoStages = s.twoStages;
    pass.channels = hasBus ? FilterBank::numChannels : 4;
    pass.numSamples = numSamples;
    pass.io = c.filterIO;

    // Coefficients from the same approximations whether the cutoff moves or
    // not, so the output never depends on where a block is split.
    voicelanes::FilterTrackPass track;
    track.cutoffBase = s.cutoffBase;
    track.cutoffMin = s.cutoffMin;
    track.cutoffMax = s.cutoffMax;
    track.piOverRate = (float) (juce::MathConstants<double>::pi / getSampleRate());
    track.damping = s.damping;
    track.exponent = c.cutoffExponent;

    const auto* exponent = c.cutoffExponent;

    // A constant exponent computes one coefficient set, and only when it differs from the last
    // one; stride 0 makes every sample use it.
    if (std::all_of (exponent + 1, exponent + numSamples, [e = exponent[0]] (float x) { return x == e; }))
    {
        // One cutoff for the chunk.
        if (exponent[0] != lastCutoffExponent)
        {
            lastCutoffExponent = exponent[0];
            track.numSamples = 1;
            track.g = &filterCoefficients.g;
            track.h1 = &filterCoefficients.h1;
            track.h2 = &filterCoefficients.h2;
            track.cutoff = &lastCutoff;
            voicelanes::filterTrack (track);
        }

        pass.g = &filterCoefficients.g;
        pass.h1 = &filterCoefficients.h1;
        pass.h2 = &filterCoefficients.h2;
        pass.coefficientStride = 0;
    }
    else
    {
        track.numSamples = numSamples;
        track.g = c.g;
        track.h1 = c.h1;
        track.h2 = c.h2;
        track.cutoff = c.cutoff;
        voicelanes::filterTrack (track);

        lastCutoff = c.cutoff[numSamples - 1];
        // The exponent is reset so that a following constant chunk recomputes its coefficients.
        lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
        pass.g = c.g;
        pass.h1 = c.h1;
        pass.h2 = c.h2;
        pass.coefficientStride = 1;
    }

    filters.process (pass);
}

void OrviksynthVoice::writeOutput (const OutputRouting& routing, int offset, int numSamples) noexcept
{
    if (! routing.enabled)
        return;

    const auto& c = *chunk;
    const auto& s = blockSetup;
    const auto g = routing.gain;
    auto* const* out = routing.channels;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto level = c.levelFactor[i] * c.smoothed[voiceLevel][i];
        const auto ampGain = c.ampEnv[i] * level;
        // With its own envelope, oscillator 1's channels follow osc1Env instead of the amplifier
        // envelope.
        const auto osc1Gain = s.osc1OwnEnvelope ? c.osc1Env[i] * level : ampGain;
        const auto* io = c.filterIO + i * FilterBank::numChannels;
        const auto k = offset + i;

        out[0][k] += g * (io[main1Left] * osc1Gain + io[main23Left] * ampGain + c.post[i] * ampGain);
        out[1][k] += g * (io[main1Right] * osc1Gain + io[main23Right] * ampGain + c.post[i] * ampGain);
    }

    if (s.hasBusShare())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto level = c.levelFactor[i] * c.smoothed[voiceLevel][i];
            const auto osc1Gain = (s.osc1OwnEnvelope ? c.osc1Env[i] : c.ampEnv[i]) * level;
            const auto* io = c.filterIO + i * FilterBank::numChannels;
            const auto k = offset + i;

            for (int ch = 2; ch < numOutputChannels; ++ch)
                out[ch][k] += g * io[busALeft + ch - 2] * osc1Gain;
        }
    }
}
