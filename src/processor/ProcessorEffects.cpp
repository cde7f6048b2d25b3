/*
 * Global effects that run at the device rate after the voices: a feedback delay with three modes,
 * and a reverb with a pre-delay and a three-band equaliser on its wet signal. prepare caches raw
 * parameter pointers and sizes the lines, scratch and filters. In each block, process reads the
 * host tempo, steps the global LFOs, samples the newest sounding voice, and adds up the matrix
 * slots aimed at effect destinations into offsets. The offsets ramp across the block from the
 * previous block's values, and both mix levels glide per sample. Tempo, LFOs, smoothed mixes and
 * last offsets live in the processor and are reached through state.
 */
#include "processor/ProcessorEffects.h"

#include "voice/OrviksynthVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every band uses a Q of about 1/sqrt(2).
constexpr float eqQ = 0.707f;
constexpr float eqNominalFrequency[ProcessorEffects::numEqBands] = { 200.0f, 1000.0f, 5000.0f };

// Highest equaliser frequency as a share of the rate: the bilinear formulas
// break down at the Nyquist frequency.
constexpr double eqMaxFrequencyRatio = 0.45;

// Delay and mix gating thresholds.
constexpr float mixOnThreshold = 0.001f;
// isEffectAudible uses these thresholds to keep an effect running while it is fading or modulated.
// snapThreshold ends a glide exactly on its target.
constexpr float smoothedOnThreshold = 0.0001f;
constexpr float modulationOnThreshold = 0.0001f;
constexpr float snapThreshold = 0.00001f;
// Feedback is capped below 1, so the delay loop always decays.
constexpr float maxDelayFeedback = 0.95f;
// Modulation can shorten the delay time to a tenth at most: an offset of -1 gives a factor of 0,
// which is held at 0.1.
constexpr float minDelayTimeFactor = 0.1f;

// Room for the longest synced note at the slowest tempo, and the longest pre-delay.
constexpr double maxDelaySeconds = 32.0;
// 200 ms. The pre-delay parameter is read in milliseconds.
constexpr double maxPreDelaySeconds = 0.2;

// Choice and integer raw values truncate; a value that is not a number matches nothing.
int truncated (float raw, int fallback) noexcept { return std::isfinite (raw) ? (int) raw : fallback; }

float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
} // namespace

// Each band starts as an identity second-order filter, so every object already holds three-term
// arrays that later assignments overwrite in place.
ProcessorEffects::ProcessorEffects (State effectState) : state (effectState)
{
    for (auto& c : eqCoefficients)
        c = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}

void ProcessorEffects::prepare (double newSampleRate, int maxBlockSize)
{
    auto& parameters = state.parameters;
    // Each lookup is a search by ID, so the pointers are cached here and only loaded inside the
    // callback. A missing ID leaves a null pointer, which read() turns into its fallback.
    auto param = [&parameters] (const juce::String& id) { return parameters.getRawParameterValue (id); };

    for (int n = 0; n < numLfos; ++n)
    {
        auto& p = lfoParams[(size_t) n];
        // IDs count from 1: LFO index 0 reads "lfo1_wave".
        p.wave = param (zelv::params::lfoId (n + 1, "wave"));
        p.depth = param (zelv::params::lfoId (n + 1, "depth"));
        p.sync = param (zelv::params::lfoId (n + 1, "sync"));
        p.rate = param (zelv::params::lfoId (n + 1, "rate"));
        p.note = param (zelv::params::lfoId (n + 1, "note"));
    }

    for (int slot = 0; slot < zelv::params::numMatrixSlots; ++slot)
    {
        auto& p = slotParams[(size_t) slot];
        // Slot index 0 reads "mod1_source", and slot 11 reads "mod12_source".
        p.source = param (zelv::params::modId (slot + 1, "source"));
        p.dest = param (zelv::params::modId (slot + 1, "dest"));
        p.amount = param (zelv::params::modId (slot + 1, "amount"));
    }

    delayMixParam = param ("fx_delay_mix");
    delayFeedbackParam = param ("fx_delay_feedback");
    delayTimeParam = param ("fx_delay_time");
    delaySyncParam = param ("fx_delay_sync");
    delayNoteParam = param ("fx_delay_note");
    delayModeParam = param ("fx_delay_mode");
    delayRatioParam = param ("fx_delay_stereo_ratio");
    reverbMixParam = param ("fx_reverb_mix");
    reverbSizeParam = param ("fx_reverb_size");
    reverbDampParam = param ("fx_reverb_damp");
    reverbPreDelayParam = param ("fx_reverb_predelay");
    eqLowParam = param ("fx_reverb_eq_low");
    eqMidParam = param ("fx_reverb_eq_mid");
    eqHighParam = param ("fx_reverb_eq_high");

    sampleRate = newSampleRate;
    smoothing = smoothingCoefficient (sampleRate);
    // The scratch pair holds one block of maxBlockSize samples, and runReverb splits longer host
    // blocks to fit it.
    reverbScratch.setSize (2, maxBlockSize);
    reverbScratch.clear();

    // Both channels of a band share one coefficient object; all are second
    // order from the start, so the filters never resize their state.
    for (int band = 0; band < numEqBands; ++band)
        for (int channel = 0; channel < 2; ++channel)
            state.reverbEq[(size_t) (band * 2 + channel)].coefficients = eqCoefficients[(size_t) band];

    // The reverb's gains glide towards new settings; start them at the wet-only
    // settings so its first use does not leak the dry input.
    state.reverb.setParameters (reverbSettings());

    // The equaliser is flat at unity gains until runReverb computes the real gains.
    computeEqCoefficients (sampleRate, 1.0f, 1.0f, 1.0f, eqCoefficients);
    for (auto& filter : state.reverbEq)
        filter.reset();

    sources.fill (0.0f);
    // Together with lastFxMod cleared below, this makes the first block's modulation ramp start
    // from zero.
    ramp = {};

    // The first block takes each mix target at once.
    state.smoothedDelayMix = state.smoothedReverbMix = -1.0f;

    state.delayLine.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 2 });
    // At 48000 Hz this is 1536001 samples. limitDelay caps reads at one sample below that.
    state.delayLine.setMaximumDelayInSamples ((int) (sampleRate * maxDelaySeconds) + 1);
    state.delayLine.reset();

    state.preDelayLine.prepare ({ sampleRate, (juce::uint32) maxBlockSize, 2 });
    // At 48000 Hz this is 9601 samples.
    state.preDelayLine.setMaximumDelayInSamples ((int) (sampleRate * maxPreDelaySeconds) + 1);
    state.preDelayLine.reset();

    for (auto& lfo : state.lfos)
    {
        lfo.sampleRate = sampleRate;
        lfo.phase = 0.0;
        lfo.shValue = 0.0f;
        lfo.fadeCount = 0.0;
    }

    std::fill (std::begin (state.lastFxMod), std::end (state.lastFxMod), 0.0f);
    state.reverb.setSampleRate (sampleRate);
    state.reverb.reset();
    prepared = true;
}

//==============================================================================
float ProcessorEffects::smoothingCoefficient (double rate) noexcept
{
    // A rate that is zero, negative, NaN or infinite gives 1, so the smoothed mix jumps straight
    // to its target.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return 1.0f;
    // A one-pole coefficient with a 10 ms time constant: at 48000 Hz it is 1 - exp(-1/480), about
    // 0.00208 per sample.
    return (float) (1.0 - std::exp (-1.0 / (rate * 0.01)));
}

double ProcessorEffects::syncedDelaySeconds (int noteIndex, float tempoBpm) noexcept
{
    // Note length in beats times seconds per beat: 0.75 beats at 120 BPM is 0.375 s. readTempo
    // stores only finite positive tempos.
    return (double) OrvikLfo::noteLengthBeats (noteIndex) * 60.0 / (double) tempoBpm;
}

float ProcessorEffects::eqGainFromDecibels (float decibels) noexcept
{
    // A NaN or infinite reading counts as 0 dB. -100 dB and below give a gain of 0, which
    // computeEqCoefficients then lifts to 1e-6.
    return juce::Decibels::decibelsToGain (finiteOr (decibels, 0.0f), -100.0f);
}

float ProcessorEffects::eqBandFrequency (int band, double rate) noexcept
{
    // Out-of-range band indices are clamped. At an 8000 Hz rate the high shelf moves from 5000 Hz
    // down to 3600 Hz (0.45 × 8000).
    const auto nominal = eqNominalFrequency[juce::jlimit (0, numEqBands - 1, band)];
    return std::min (nominal, (float) (rate * eqMaxFrequencyRatio));
}

void ProcessorEffects::computeEqCoefficients (
    double rate, float lowGain, float midGain, float highGain,
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numEqBands>& out) noexcept
{
    using Formulas = juce::dsp::IIR::ArrayCoefficients<float>;

    // A band at zero gain would divide by zero in the peak formula.
    const auto g = [] (float gain) { return std::max (gain, 1.0e-6f); };

    // The array forms compute into plain arrays; assigning them to an existing
    // second-order object reuses its storage.
    *out[lowShelf] = Formulas::makeLowShelf (rate, eqBandFrequency (lowShelf, rate), eqQ, g (lowGain));
    *out[peak] = Formulas::makePeakFilter (rate, eqBandFrequency (peak, rate), eqQ, g (midGain));
    *out[highShelf] = Formulas::makeHighShelf (rate, eqBandFrequency (highShelf, rate), eqQ, g (highGain));
}

juce::Reverb::Parameters ProcessorEffects::reverbSettings() const noexcept
{
    juce::Reverb::Parameters settings;
    // Only size and damping follow the parameters. The output is wet only, because reverbPiece
    // does the dry/wet blend itself.
    settings.roomSize = read (reverbSizeParam, 0.5f);
    settings.damping = read (reverbDampParam, 0.5f);
    settings.wetLevel = 1.0f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;
    return settings;
}

float ProcessorEffects::read (Param p, float fallback) noexcept
{
    // A null pointer and a non-finite value both return the fallback.
    return p != nullptr ? finiteOr (p->load (std::memory_order_relaxed), fallback) : fallback;
}

//==============================================================================
void ProcessorEffects::process (juce::AudioBuffer<float>& buffer, int numSamples,
                                juce::AudioPlayHead* playHead) noexcept
{
    // Without preparation or a stereo pair the buffer is left unchanged.
    if (! prepared || buffer.getNumChannels() < 2)
        return;

    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    // The order matters. The tempo feeds synced LFOs and the delay. The LFOs and the newest voice
    // fill the sources that evaluateMatrix reads. The ramp it builds is then used by runDelay and
    // runReverb.
    readTempo (playHead);
    stepLfos (numSamples);
    readNewestVoice();
    evaluateMatrix (numSamples);
    runDelay (buffer, numSamples);
    runReverb (buffer, numSamples);
}

void ProcessorEffects::readTempo (juce::AudioPlayHead* playHead) noexcept
{
    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm();
    if (! bpm.hasValue())
        return;

    // A host that reports no usable tempo leaves the last one in place.
    const auto tempo = (float) *bpm;
    if (std::isfinite (tempo) && tempo > 0.0f)
        state.tempoBpm = tempo;
}

void ProcessorEffects::stepLfos (int numSamples) noexcept
{
    for (size_t n = 0; n < (size_t) numLfos; ++n)
    {
        auto& lfo = state.lfos[n];
        const auto& p = lfoParams[n];

        lfo.wave = truncated (read (p.wave, 0.0f), 0);
        lfo.depth = read (p.depth, 0.0f);

        // A synced LFO takes a note index clamped to the table, defaulting to 9, at the current
        // tempo. A free-running LFO takes its rate.
        if (read (p.sync, 0.0f) > 0.5f)
            lfo.setSynced (juce::jlimit (0, OrvikLfo::numNoteLengths - 1, truncated (read (p.note, 9.0f), 9)),
                           state.tempoBpm);
        else
            lfo.setRate (read (p.rate, 1.0f));

        // The LFO advances through the whole block so its phase keeps pace with time. Only the
        // last value becomes the matrix source, so effect modulation changes once per block.
        float last = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            last = lfo.getNextSample();

        sources[modsrc::lfo1 + n] = last;
    }
}

void ProcessorEffects::readNewestVoice() noexcept
{
    // These per-voice sources stay at 0 when no voice is active.
    for (auto s :
         { modsrc::envAmp, modsrc::envFilter, modsrc::velocity, modsrc::keyTrack, modsrc::gate, modsrc::drift })
        sources[(size_t) s] = 0.0f;

    auto& synth = state.synth;
    const OrviksynthVoice* newest = nullptr;

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        // getVoice takes the synthesiser's lock for the lookup.
        const auto* voice = dynamic_cast<const OrviksynthVoice*> (synth.getVoice (i));
        // The newest voice is the active one with the largest noteStamp. On a tie, the lower voice
        // index wins.
        if (voice != nullptr && voice->isVoiceActive() && (newest == nullptr || voice->noteStamp > newest->noteStamp))
            newest = voice;
    }

    if (newest != nullptr)
    {
        const int note = newest->getCurrentlyPlayingNote();
        sources[modsrc::envAmp] = newest->envAmpValue;
        sources[modsrc::envFilter] = newest->envFilterValue;
        sources[modsrc::velocity] = newest->velocity;
        // Key tracking centres on note 60 and spans 60 notes each way: note 90 gives 0.5, note 0
        // gives -1, and note 127 clamps to 1.
        sources[modsrc::keyTrack] = juce::jlimit (-1.0f, 1.0f, (float) (note - 60) / 60.0f);
        sources[modsrc::gate] = newest->gate ? 1.0f : 0.0f;
        sources[modsrc::drift] = newest->drift.getModulationValue();
    }

    sources[modsrc::aftertouch] = state.midiState.aftertouch;
    sources[modsrc::modWheel] = state.midiState.modWheel;
}

void ProcessorEffects::evaluateMatrix (int numSamples) noexcept
{
    float offsets[numFxDestinations] {};
    std::fill (std::begin (used), std::end (used), false);

    for (const auto& slot : slotParams)
    {
        // A missing or non-finite destination reads as modDestNone, and a missing or non-finite
        // source reads as 0.
        const int dest = truncated (read (slot.dest, (float) zelv::params::modDestNone), -1);
        const int source = truncated (read (slot.source, 0.0f), 0);

        if (! moddest::isEffectDestination (dest))
            continue;
        // Slots whose destination is not an effect are skipped here, and so are sources outside
        // the valid range.
        if (source <= modsrc::none || source >= modsrc::count)
            continue;

        // Several slots on the same destination add together. Each slot contributes amount times
        // the source value.
        const int j = dest - moddest::delayTime;
        offsets[j] += read (slot.amount, 0.0f) * sources[(size_t) source];
        used[j] = true;
    }

    // Each offset ramps from the previous block's value to this block's value. Because lastFxMod
    // is stored in the processor, the next block starts where this one ended.
    for (int j = 0; j < numFxDestinations; ++j)
    {
        ramp.from[j] = finiteOr (state.lastFxMod[j], 0.0f);
        ramp.to[j] = finiteOr (offsets[j], 0.0f);
        state.lastFxMod[j] = ramp.to[j];
    }

    // The step is 1/numSamples, with at least 1 in the divisor so an empty block does not divide
    // by zero.
    ramp.step = 1.0f / (float) std::max (numSamples, 1);
}

//==============================================================================
// Starts the mix smoothing on first use and tells whether the effect can be
// heard this block; a silent effect snaps its smoothed mix to the target.
bool ProcessorEffects::isEffectAudible (float& smoothedMix, float mix, int destination, bool sendOn) noexcept
{
    // A negative value marks the smoothed mix as unset (prepare sets -1), so the first use takes
    // the target at once.
    if (smoothedMix < 0.0f || ! std::isfinite (smoothedMix))
        smoothedMix = mix;

    // The effect keeps running while its mix is up, its smoothed mix is still fading, a slot
    // modulates it, or the previous block's modulation has not yet reached about 0. This lets a
    // mix turned to 0 finish its glide.
    const bool wanted = mix > mixOnThreshold || smoothedMix > smoothedOnThreshold || used[destination]
                        || std::abs (ramp.from[destination]) > modulationOnThreshold;
    if (wanted && sendOn)
        return true;

    // When the effect is skipped, the smoothed mix jumps to the target, so a later start does not
    // glide from a stale value.
    smoothedMix = mix;
    return false;
}

void ProcessorEffects::runDelay (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto& p = state;
    const float mix = read (delayMixParam, 0.0f);

    if (! isEffectAudible (p.smoothedDelayMix, mix, delayMix, true))
        return;

    double seconds = read (delayTimeParam, 0.375f);
    if (read (delaySyncParam, 0.0f) > 0.5f)
        seconds = syncedDelaySeconds (
            juce::jlimit (0, OrvikLfo::numNoteLengths - 1, truncated (read (delayNoteParam, 9.0f), 9)), p.tempoBpm);

    const double rate = sampleRate;
    const float maxDelay = (float) (p.delayLine.getMaximumDelayInSamples() - 1);
    const int mode = juce::jlimit (0, 2, truncated (read (delayModeParam, 0.0f), 0));
    const float ratio = read (delayRatioParam, 0.75f);
    const float feedback = read (delayFeedbackParam, 0.3f);

    // Delays under one sample, NaN included, become one sample. Longer delays are capped at one
    // below the line's maximum.
    const auto limitDelay = [maxDelay] (float d) { return d >= 1.0f ? std::min (d, maxDelay) : 1.0f; };

    auto& line = p.delayLine;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float smoothed = p.smoothedDelayMix;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i], inR = right[i];
        smoothed += (mix - smoothed) * smoothing;

        // Feedback is clamped to 0..0.95 after modulation, so modulation cannot drive the loop
        // into growth.
        const float g = juce::jlimit (0.0f, maxDelayFeedback, feedback + ramp.at (delayFeedback, i));
        const float w = juce::jlimit (0.0f, 1.0f, smoothed + ramp.at (delayMix, i));
        // Modulation scales the delay time: an offset of 0.5 gives 1.5 times the set time. For
        // example, 0.375 s at 48000 Hz with no modulation is 18000 samples.
        const float q = std::max (minDelayTimeFactor, 1.0f + ramp.at (delayTime, i));
        const float dL = limitDelay ((float) (q * seconds * rate));

        float yL, yR;
        switch (mode)
        {
            case delayModeStereo:
                // Stereo mode reads the right channel at ratio times the left delay: a ratio of
                // 0.75 on 18000 samples gives 13500.
                yL = line.popSample (0, dL);
                yR = line.popSample (1, limitDelay (dL * ratio));
                line.pushSample (0, inL + g * yL);
                line.pushSample (1, inR + g * yR);
                break;

            case delayModePingPong:
                // Ping-pong feeds the mono sum plus the right channel's echo into the left line,
                // and the left echo into the right line, so the repeats alternate sides.
                line.setDelay (dL);
                yL = line.popSample (0);
                yR = line.popSample (1);
                line.pushSample (0, (inL + inR) * 0.5f + g * yR);
                line.pushSample (1, g * yL);
                break;

            default:
                // Plain mode uses one delay for both channels, and each channel feeds back into
                // itself.
                line.setDelay (dL);
                yL = line.popSample (0);
                yR = line.popSample (1);
                line.pushSample (0, inL + g * yL);
                line.pushSample (1, inR + g * yR);
                break;
        }

        // A linear crossfade: w is the wet share, clamped to 0..1 after modulation.
        left[i] = inL * (1.0f - w) + yL * w;
        right[i] = inR * (1.0f - w) + yR * w;
    }

    // Within 1e-5 of the target, the glide ends exactly on it instead of approaching it forever.
    if (std::abs (smoothed - mix) < snapThreshold)
        smoothed = mix;
    p.smoothedDelayMix = smoothed;
}

void ProcessorEffects::runReverb (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    auto& p = state;
    const float mix = read (reverbMixParam, 0.0f);

    // The reverb is skipped when the send is 0.001 or less, whatever its mix is.
    if (! isEffectAudible (p.smoothedReverbMix, mix, reverbMix, p.reverbSend > mixOnThreshold))
        return;

    p.reverb.setParameters (reverbSettings());

    const float maxPreDelay = (float) (p.preDelayLine.getMaximumDelayInSamples() - 1);
    // Milliseconds become samples: 20 ms at 48000 Hz is 960 samples, capped at the line's maximum.
    // A negative result becomes 0.
    float preDelay = std::min ((float) (sampleRate * read (reverbPreDelayParam, 0.0f) * 0.001), maxPreDelay);
    if (! (preDelay > 0.0f))
        preDelay = 0.0f;

    // The coefficient objects are rewritten in place. The filters share them, so their state
    // carries on from block to block.
    computeEqCoefficients (sampleRate, eqGainFromDecibels (read (eqLowParam, 0.0f)),
                           eqGainFromDecibels (read (eqMidParam, 0.0f)), eqGainFromDecibels (read (eqHighParam, 0.0f)),
                           eqCoefficients);

    // The scratch pair holds one prepared block; longer blocks go in pieces.
    const int pieceSize = std::max (1, reverbScratch.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // For example, 1300 samples with a 512-sample scratch are processed in pieces at offsets 0,
    // 512 and 1024, the last one 276 samples long.
    for (int offset = 0; offset < numSamples; offset += pieceSize)
        reverbPiece (left, right, offset, std::min (pieceSize, numSamples - offset), preDelay, mix);

    if (std::abs (p.smoothedReverbMix - mix) < snapThreshold)
        p.smoothedReverbMix = mix;
}

void ProcessorEffects::reverbPiece (float* left, float* right, int offset, int length, float preDelay,
                                    float mix) noexcept
{
    auto& p = state;
    auto& line = p.preDelayLine;
    float* const out[2] = { left + offset, right + offset };
    float* const wet[2] = { reverbScratch.getWritePointer (0), reverbScratch.getWritePointer (1) };

    // A pre-delay of half a sample or less bypasses the line, and the wet input is then the dry
    // sample.
    if (preDelay > 0.5f)
        line.setDelay (preDelay);

    // Channel 0 is pushed and read in full before channel 1. This relies on the delay line keeping
    // its own read and write positions for each channel.
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < length; ++i)
        {
            const float x = out[channel][i];
            line.pushSample (channel, x);
            // The read position moves with the write position even when
            // unused, so a later pre-delay starts exact.
            const float delayed = line.popSample (channel);
            wet[channel][i] = preDelay > 0.5f ? delayed : x;
        }
    }

    // Only the pre-delayed copy goes through the reverb. The dry samples in out stay untouched
    // until the blend.
    p.reverb.processStereo (wet[0], wet[1], length);

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& low = p.reverbEq[(size_t) (lowShelf * 2 + channel)];
        auto& mid = p.reverbEq[(size_t) (peak * 2 + channel)];
        auto& high = p.reverbEq[(size_t) (highShelf * 2 + channel)];
        float* samples = wet[channel];

        // Low shelf, then peak, then high shelf, applied only to the wet signal.
        for (int i = 0; i < length; ++i)
            samples[i] = high.processSample (mid.processSample (low.processSample (samples[i])));
    }

    const float send = p.reverbSend;
    float smoothed = p.smoothedReverbMix;

    for (int i = 0; i < length; ++i)
    {
        smoothed += (mix - smoothed) * smoothing;
        // The send scales the final wet share: mix 0.5 with send 0.6 gives w 0.3, which keeps 70 %
        // of the dry signal. The ramp is indexed from the block start, so it does not restart with
        // each piece.
        const float w = juce::jlimit (0.0f, 1.0f, smoothed + ramp.at (reverbMix, offset + i)) * send;
        out[0][i] = out[0][i] * (1.0f - w) + wet[0][i] * w;
        out[1][i] = out[1][i] * (1.0f - w) + wet[1][i] * w;
    }

    // Written back after every piece, so the next piece continues the same glide.
    p.smoothedReverbMix = smoothed;
}
