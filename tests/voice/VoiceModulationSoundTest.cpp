// The modulation matrix as it sounds. One table drives every destination the
// voice evaluates from a square LFO and measures the effect in the rendered
// audio; one table reads every voice source back from the sound, sample by
// sample through Level and block by block through Master Tune.

#include <gtest/gtest.h>

#include "parameters/Parameters.h"
#include "voice/VoiceRig.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace zelv::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double noteHz = 440.0; // note 69
const double centredSine = 0.8165 * std::cos (pi / 4.0); // a centred sine's amplitude in each channel

double clampd (double v, double lo, double hi) { return std::min (hi, std::max (lo, v)); }
int sampleAt (double seconds) { return (int) std::lround (seconds * rate); }
double hann (int i, int n) { return 0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / n); }

//==============================================================================
// Measurements on a rendered take (channels 0 and 1).

struct Window
{
    double from, to; // seconds from the note start
};

const float* samplesOf (const juce::AudioBuffer<float>& take, int ch, Window w)
{
    return take.getReadPointer (ch, sampleAt (w.from));
}

int lengthOf (Window w) { return sampleAt (w.to) - sampleAt (w.from); }

// Amplitude of the component at hz under a Hann window, so that a neighbour a
// few hertz away hardly leaks in.
double toneAmplitude (const float* x, int n, double hz)
{
    double re = 0.0, im = 0.0, weights = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto w = hann (i, n);
        const auto phase = 2.0 * pi * hz * i / rate;
        re += w * x[i] * std::cos (phase);
        im += w * x[i] * std::sin (phase);
        weights += w;
    }
    return 2.0 * std::hypot (re, im) / weights;
}

// Everything but the fundamental, relative to the fundamental (amplitude ratio).
double harmonicDistortion (const float* x, int n, double hz)
{
    double power = 0.0, weights = 0.0;
    for (int i = 0; i < n; ++i)
    {
        power += hann (i, n) * x[i] * x[i];
        weights += hann (i, n);
    }
    const auto a = toneAmplitude (x, n, hz);
    const auto fundamental = 0.5 * a * a;
    return std::sqrt (std::max (0.0, power / weights - fundamental) / fundamental);
}

// The first time after `from` that the amplitude at hz, followed over two
// periods, crosses the threshold; -1 when it never does.
double crossingTime (const float* x, int n, double hz, double from, double threshold)
{
    const int span = (int) std::lround (2.0 * rate / hz);
    const int step = 8;
    auto at = [&] (int centre) { return toneAmplitude (x + centre - span / 2, span, hz); };
    int i = std::max (sampleAt (from), span / 2);
    auto before = at (i);
    const bool rising = before < threshold;

    for (i += step; i + span / 2 <= n; i += step)
    {
        const auto now = at (i);
        if ((now >= threshold) == rising)
            return (i - step + step * (threshold - before) / (now - before)) / rate;
        before = now;
    }
    return -1.0;
}

//==============================================================================
// What the destinations should do.

// The 12 dB low-pass: the trapezoidal filter is the analogue one with the
// bilinear frequency warp.
double lowPassGain (double hz, double cutoff, double resonance)
{
    const auto k = resonance < 0.1 ? 10.0 : 1.0 / std::min (resonance, 4.0);
    const auto x = std::tan (pi * hz / rate) / std::tan (pi * cutoff / rate);
    return 1.0 / std::hypot (1.0 - x * x, k * x);
}

// Right over left gain of the balance at position p: it only turns one side down.
double balanceRatio (double p)
{
    p = clampd (p, -1.0, 1.0);
    return (p < 0.0 ? 1.0 + p : 1.0) / (p > 0.0 ? 1.0 - p : 1.0);
}

// Harmonic distortion of a sine mixed with its Clip-shaped self: send s, drive
// (1 + 11 s) x the block drive.
double clipDistortion (double send, double blockDrive)
{
    constexpr int n = 4096;
    const auto drive = (1.0 + 11.0 * send) * blockDrive;
    double power = 0.0, fundamental = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto s = std::sin (2.0 * pi * (i + 0.5) / n);
        const auto x = 0.8165 * s;
        const auto y = (1.0 - send) * x + send * clampd (drive * x, -1.0, 1.0);
        power += y * y / n;
        fundamental += 2.0 * y * s / n;
    }
    const auto p1 = 0.5 * fundamental * fundamental;
    return std::sqrt (std::max (0.0, power - p1) / p1);
}

// Envelope times are scaled by the sum, never below a tenth.
double timeScale (double m) { return std::max (0.1, 1.0 + m); }

//==============================================================================
// The destination table. Each case renders its patch twice, with and without
// LFO 1 on the destination at amount 0.5. LFO 1 is a retriggered square of
// depth 1 at 4 Hz: +1 in the first half of the note's first block, -1 in the
// second. The block takes the LFO's first value (+1) once, so a destination
// evaluated per sample shows m = +0.5 in window A and -0.5 in window B, while
// a destination evaluated per block shows +0.5 in both.

using Patch = std::function<void (VoiceRig&)>;
using Measure = std::function<double (const juce::AudioBuffer<float>&, Window)>;
using Expect = std::function<double (double m, double unmodulated)>;

struct DestinationCase
{
    int dest;
    Patch patch;
    Measure measure;
    Expect expect; // the measurement for a sum m, given the one without the slot
    double relativeTolerance = 0.0;
    double absoluteTolerance = 0.0;
};

constexpr float slotAmount = 0.5f;
// The note is released after its first block. The second block starts just
// into the LFO's second cycle, so its block sums take +1 as well.
constexpr double heldSeconds = 0.26;
constexpr double releasedSeconds = 0.1;
constexpr Window windowA { 0.035, 0.12 }, windowB { 0.16, 0.245 };

bool evaluatedPerSample (int dest)
{
    return dest == moddest::cutoff || dest == moddest::pitch || dest == moddest::level || dest == moddest::pan
           || (dest >= moddest::oscPulseWidth && dest < moddest::oscPulseWidth + 3);
}

Measure levelAt (double hz)
{
    return [=] (const juce::AudioBuffer<float>& t, Window w)
    {
        return 0.5
               * (toneAmplitude (samplesOf (t, 0, w), lengthOf (w), hz)
                  + toneAmplitude (samplesOf (t, 1, w), lengthOf (w), hz));
    };
}

Measure rightOverLeft()
{
    return [] (const juce::AudioBuffer<float>& t, Window w)
    {
        return toneAmplitude (samplesOf (t, 1, w), lengthOf (w), noteHz)
               / toneAmplitude (samplesOf (t, 0, w), lengthOf (w), noteHz);
    };
}

// Constant-power pan position of the component at hz, -1 (left) .. 1 (right).
Measure positionAt (double hz)
{
    return [=] (const juce::AudioBuffer<float>& t, Window w)
    {
        const auto left = toneAmplitude (samplesOf (t, 0, w), lengthOf (w), hz);
        const auto right = toneAmplitude (samplesOf (t, 1, w), lengthOf (w), hz);
        return std::atan2 (right, left) * 4.0 / pi - 1.0;
    };
}

double frequencyOf (const juce::AudioBuffer<float>& t, int ch, Window w)
{
    return zeroCrossingFrequency (samplesOf (t, ch, w), lengthOf (w), rate);
}

Measure frequency()
{
    return [] (const juce::AudioBuffer<float>& t, Window w) { return frequencyOf (t, 0, w); };
}

Measure secondOverFirst()
{
    return [] (const juce::AudioBuffer<float>& t, Window w)
    {
        const auto* x = samplesOf (t, 0, w);
        return toneAmplitude (x, lengthOf (w), 2.0 * noteHz) / toneAmplitude (x, lengthOf (w), noteHz);
    };
}

Measure distortionAt (double hz)
{
    return [=] (const juce::AudioBuffer<float>& t, Window w)
    { return harmonicDistortion (samplesOf (t, 0, w), lengthOf (w), hz); };
}

// Envelope times: when the level crosses the threshold after `from`, whatever the window.
Measure crossingAfter (double from, double threshold)
{
    return [=] (const juce::AudioBuffer<float>& t, Window)
    { return crossingTime (t.getReadPointer (0), t.getNumSamples(), noteHz, from, threshold); };
}

Patch solo (int osc, float level, int wave = 0)
{
    return [=] (VoiceRig& r)
    {
        for (int i = 0; i < 3; ++i)
            r.set (zelv::params::oscId (i + 1, "level"), i == osc ? level : 0.0f);
        r.set (zelv::params::oscId (osc + 1, "wave"), (float) wave);
    };
}

Patch clipped (Patch before)
{
    return [=] (VoiceRig& r)
    {
        before (r);
        r.set ("fx_dist_type", 1.0f);
        r.set ("fx_dist_drive", 1.0f);
    };
}

Patch filterAt (float cutoff, float resonance, float envAmount = 0.0f)
{
    return [=] (VoiceRig& r)
    {
        r.set ("filter_cutoff", cutoff);
        r.set ("filter_resonance", resonance);
        r.set ("filter_env_amount", envAmount);
    };
}

Patch both (Patch a, Patch b)
{
    return [=] (VoiceRig& r)
    {
        a (r);
        b (r);
    };
}

Patch setting (std::initializer_list<std::pair<juce::String, float>> values)
{
    std::vector<std::pair<juce::String, float>> v (values);
    return [=] (VoiceRig& r)
    {
        for (const auto& [id, value] : v)
            r.set (id, value);
    };
}

std::vector<DestinationCase> destinationCases()
{
    std::vector<DestinationCase> cases;
    const auto nothing = [] (VoiceRig&) {};
    const auto scaled = [] (std::function<double (double)> factor)
    { return [=] (double m, double u) { return u * factor (m) / factor (0.0); }; };
    const auto later = [] (double seconds)
    { return [=] (double m, double u) { return u + seconds * (timeScale (m) - 1.0); }; };

    // Evaluated every sample.
    cases.push_back ({ moddest::cutoff, filterAt (440.0f, 0.7f), levelAt (noteHz),
                       scaled ([] (double m) { return lowPassGain (noteHz, 440.0 * std::exp2 (2.0 * m), 0.7); }),
                       0.03 });
    cases.push_back (
        { moddest::pitch, nothing, frequency(), scaled ([] (double m) { return 1.0 + 2.0 * m * 0.057762; }), 0.001 });
    cases.push_back ({ moddest::level, nothing, levelAt (noteHz),
                       scaled ([] (double m) { return clampd (1.0 + m, 0.0, 2.0); }), 0.02 });
    cases.push_back ({ moddest::pan, nothing, rightOverLeft(), scaled (balanceRatio), 0.02 });

    for (int i = 0; i < 3; ++i)
        cases.push_back ({ moddest::oscPulseWidth + i,
                           both (solo (i, 1.0f, 5), setting ({ { zelv::params::oscId (i + 1, "pulse_width"), 0.3f } })),
                           secondOverFirst(),
                           // A pulse of width w: harmonic n goes as sin (pi n w) / n.
                           [] (double m, double)
                           { return std::abs (std::cos (pi * clampd (0.3 + 0.45 * m, 0.01, 0.99))); },
                           0.0, 0.03 });

    // Evaluated once per block.
    for (int i = 0; i < 3; ++i)
    {
        const auto id = [i] (const char* suffix) { return zelv::params::oscId (i + 1, suffix); };
        cases.push_back ({ moddest::oscLevel + i, solo (i, 0.5f), levelAt (noteHz),
                           scaled ([] (double m) { return clampd (1.0 + m, 0.0, 2.0); }), 0.02 });
        cases.push_back ({ moddest::oscPan + i, solo (i, 1.0f), positionAt (noteHz),
                           [] (double m, double) { return clampd (m, -1.0, 1.0); }, 0.0, 0.01 });
        cases.push_back ({ moddest::oscDetune + i, solo (i, 1.0f), frequency(),
                           scaled ([] (double m) { return std::exp2 (100.0 * m / 1200.0); }), 0.001 });
        cases.push_back ({ moddest::oscDistSend + i,
                           clipped (both (solo (i, 1.0f), setting ({ { id ("dist_send"), 0.2f } }))),
                           distortionAt (noteHz),
                           [] (double m, double) { return clipDistortion (clampd (0.2 + m, 0.0, 1.0), 1.0); }, 0.05 });
    }

    cases.push_back ({ moddest::distDrive, clipped (setting ({ { "osc1_dist_send", 0.1f } })), distortionAt (noteHz),
                       [] (double m, double) { return clipDistortion (0.1, std::max (0.1, 1.0 + m)); }, 0.05 });

    const auto subPatch = setting ({ { "osc1_level", 0.0f }, { "sub_on", 1.0f }, { "sub_level", 0.5f } });
    cases.push_back ({ moddest::subLevel, subPatch, levelAt (noteHz / 2.0),
                       scaled ([] (double m) { return std::max (0.0, 1.0 + m); }), 0.02 });
    cases.push_back ({ moddest::subDistDrive, clipped (both (subPatch, setting ({ { "sub_dist_send", 0.1f } }))),
                       distortionAt (noteHz / 2.0),
                       [] (double m, double) { return clipDistortion (0.1, std::max (0.1, 1.0 + m)); }, 0.05 });

    // The sine sits on the cutoff, where the gain is the resonance.
    cases.push_back ({ moddest::resonance, filterAt (440.0f, 1.0f), levelAt (noteHz),
                       scaled ([] (double m) { return lowPassGain (noteHz, 440.0, 1.0 + 2.0 * m); }), 0.03 });

    // The filter envelope holds at 1: the cutoff is 110 Hz x 2^(5 x amount).
    const auto envelopeHeld =
        setting ({ { "filter_attack", 0.001f }, { "filter_decay", 0.001f }, { "filter_sustain", 1.0f } });
    cases.push_back (
        { moddest::envAmount, both (filterAt (110.0f, 0.7f, 0.2f), envelopeHeld), levelAt (noteHz),
          scaled ([] (double m)
                  { return lowPassGain (noteHz, 110.0 * std::exp2 (5.0 * clampd (0.2 + m, -1.0, 1.0)), 0.7); }),
          0.03 });

    // Unison copies in phase add up to sqrt (N) x one copy.
    cases.push_back ({ moddest::unisonVoices,
                       setting ({ { "unison_voices", 2.0f }, { "unison_detune", 0.0f }, { "unison_spread", 0.0f } }),
                       levelAt (noteHz),
                       scaled ([] (double m) { return std::sqrt (clampd (std::trunc (8.0 * m) + 2.0, 1.0, 8.0)); }),
                       0.02 });
    // Two copies spread fully: the left channel holds the lower, the right the upper.
    cases.push_back ({ moddest::unisonDetune,
                       setting ({ { "unison_voices", 2.0f }, { "unison_detune", 50.0f }, { "unison_spread", 1.0f } }),
                       [] (const juce::AudioBuffer<float>& t, Window w)
                       { return cents (frequencyOf (t, 1, w), frequencyOf (t, 0, w)); },
                       [] (double m, double) { return clampd (50.0 + 100.0 * m, 0.0, 200.0); }, 0.0, 1.0 });
    // The upper of two copies 100 cents apart sits at the spread.
    cases.push_back ({ moddest::unisonSpread,
                       setting ({ { "unison_voices", 2.0f }, { "unison_detune", 100.0f }, { "unison_spread", 0.25f } }),
                       positionAt (noteHz * std::exp2 (50.0 / 1200.0)),
                       [] (double m, double) { return clampd (0.25 + m, 0.0, 1.0); }, 0.0, 0.04 });

    cases.push_back ({ moddest::masterLevel, setting ({ { "level", 0.5f } }), levelAt (noteHz),
                       scaled ([] (double m) { return std::max (0.0, 1.0 + m); }), 0.02 });
    cases.push_back ({ moddest::masterTune, nothing, frequency(),
                       scaled ([] (double m) { return std::exp2 (100.0 * m / 1200.0); }), 0.001 });
    cases.push_back ({ moddest::masterOctave, nothing, frequency(),
                       scaled ([] (double m) { return std::exp2 (std::trunc (3.0 * m)); }), 0.001 });

    // Envelope times: the level passes half way at half the attack, decay or release.
    const auto half = centredSine / 2.0;
    const auto released = heldSeconds + 0.003;
    cases.push_back ({ moddest::ampAttack, setting ({ { "attack", 0.04f } }), crossingAfter (0.003, half), later (0.02),
                       0.0, 0.0015 });
    cases.push_back ({ moddest::ampDecay, setting ({ { "decay", 0.04f }, { "sustain", 0.0f } }),
                       crossingAfter (0.006, half), later (0.02), 0.0, 0.0015 });
    cases.push_back ({ moddest::ampSustain, setting ({ { "sustain", 0.5f } }), levelAt (noteHz),
                       scaled ([] (double m) { return clampd (0.5 + m, 0.0, 1.0); }), 0.02 });
    cases.push_back ({ moddest::ampRelease, setting ({ { "release", 0.04f } }), crossingAfter (released, half),
                       later (0.02), 0.0, 0.0015 });

    // The filter envelope sweeps the cutoff from 110 to 440 Hz; half way is 220 Hz.
    const auto filterSweep = filterAt (110.0f, 0.7f, 0.4f);
    const auto halfOpen = centredSine * lowPassGain (noteHz, 220.0, 0.7);
    cases.push_back ({ moddest::fltAttack,
                       both (filterSweep, setting ({ { "filter_attack", 0.04f }, { "filter_sustain", 1.0f } })),
                       crossingAfter (0.003, halfOpen), later (0.02), 0.0, 0.0015 });
    cases.push_back (
        { moddest::fltDecay,
          both (filterSweep,
                setting ({ { "filter_attack", 0.001f }, { "filter_decay", 0.04f }, { "filter_sustain", 0.0f } })),
          crossingAfter (0.006, halfOpen), later (0.02), 0.0, 0.0015 });
    cases.push_back (
        { moddest::fltSustain,
          both (filterSweep,
                setting ({ { "filter_attack", 0.001f }, { "filter_decay", 0.001f }, { "filter_sustain", 0.5f } })),
          levelAt (noteHz),
          scaled ([] (double m)
                  { return lowPassGain (noteHz, 110.0 * std::exp2 (2.0 * clampd (0.5 + m, 0.0, 1.0)), 0.7); }),
          0.03 });
    // A long amplitude release holds the level while the filter closes.
    cases.push_back (
        { moddest::fltRelease,
          both (filterSweep,
                setting ({ { "filter_sustain", 1.0f }, { "filter_release", 0.04f }, { "release", 1.0f } })),
          crossingAfter (released, halfOpen), later (0.02), 0.0, 0.0015 });
    return cases;
}

// The note's first block in one render call, then the release in a second.
juce::AudioBuffer<float> play (const DestinationCase& c, float amount)
{
    VoiceRig rig (rate);
    rig.useSinePatch();
    rig.set ("lfo1_wave", 4.0f); // square
    rig.set ("lfo1_rate", 4.0f);
    rig.set ("lfo1_depth", 1.0f);
    rig.set ("lfo1_retrig", 1.0f);
    c.patch (rig);
    if (amount != 0.0f)
        rig.setSlot (1, modsrc::lfo1, c.dest, amount);

    rig.noteOn (69);
    rig.zeroPhases(); // unison copies start together, and every run renders the same
    const int held = sampleAt (heldSeconds);
    juce::AudioBuffer<float> take (6, held + sampleAt (releasedSeconds));
    take.clear();
    rig.renderInto (take, 0, held);
    rig.noteOff (69);
    rig.renderInto (take, held, take.getNumSamples() - held);
    return take;
}

TEST (VoiceMatrixSound, EveryVoiceDestinationFromASquareLfo)
{
    for (const auto& c : destinationCases())
    {
        const auto plain = play (c, 0.0f);
        const auto modulated = play (c, slotAmount);
        const auto perSample = evaluatedPerSample (c.dest);

        for (const auto& [window, sign] : { std::pair { windowA, 1.0 }, std::pair { windowB, perSample ? -1.0 : 1.0 } })
        {
            const auto m = sign * slotAmount;
            const auto expected = c.expect (m, c.measure (plain, window));
            SCOPED_TRACE (testing::Message() << modDestNames()[c.dest] << (perSample ? " (per sample)" : " (per block)")
                                             << " at m = " << m << ", window from " << window.from << " s");
            EXPECT_NEAR (c.measure (modulated, window), expected,
                         c.absoluteTolerance + c.relativeTolerance * std::abs (expected));
        }
    }
}

//==============================================================================
// The source table. One patch gives every source its own course over the
// note: two LFOs of different waves and rates, two envelopes of very different
// shapes, distinct constants, the gate released part way, a running drift.
// Each source in turn drives Level with amount 0.5, which scales the output by
// 1 + 0.5 x source sample by sample, and in another take Master Tune, which
// moves each block's pitch by 50 cents x the block's value of the source:
// comparing with the take without a slot reads the source back both ways.

constexpr int sourcesNote = 84; // Key Track 0.4
constexpr float sourcesVelocity = 0.45f;
constexpr double gateSeconds = 0.2, sourcesSeconds = 0.3;
constexpr int sourcesBlock = 480;

struct Envelope
{
    double attack, decay, sustain, release;

    // Linear segments; the release falls from the note-off value over the release time.
    double at (double t) const
    {
        auto held = [this] (double u)
        { return u < attack ? u / attack : std::max (sustain, 1.0 - (1.0 - sustain) * (u - attack) / decay); };
        return t < gateSeconds ? held (t) : std::max (0.0, held (gateSeconds) * (1.0 - (t - gateSeconds) / release));
    }
};

constexpr Envelope ampShape { 0.06, 0.05, 0.6, 0.2 }, filterShape { 0.005, 0.02, 0.3, 0.1 };

// source < 0: no slot.
juce::AudioBuffer<float> playSources (int source, int dest)
{
    VoiceRig rig (rate);
    rig.useSinePatch();
    rig.set ("lfo1_wave", 4.0f); // square
    rig.set ("lfo1_rate", 9.0f); // it turns between samples, never at a block start
    rig.set ("lfo1_depth", 0.8f);
    rig.set ("lfo1_retrig", 1.0f);
    rig.set ("lfo2_wave", 1.0f); // triangle
    rig.set ("lfo2_rate", 6.0f);
    rig.set ("lfo2_depth", 0.6f);
    rig.set ("lfo2_retrig", 1.0f);
    rig.set ("attack", (float) ampShape.attack);
    rig.set ("decay", (float) ampShape.decay);
    rig.set ("sustain", (float) ampShape.sustain);
    rig.set ("release", (float) ampShape.release);
    rig.set ("filter_attack", (float) filterShape.attack);
    rig.set ("filter_decay", (float) filterShape.decay);
    rig.set ("filter_sustain", (float) filterShape.sustain);
    rig.set ("filter_release", (float) filterShape.release);
    rig.set ("drift_depth", 1.0f);
    rig.set ("drift_rate", 1.0f);
    rig.midiState.aftertouch = 0.2f;
    rig.midiState.modWheel = 0.7f;
    if (source >= 0)
        rig.setSlot (1, source, dest, slotAmount);

    rig.noteOn (sourcesNote, sourcesVelocity);
    rig.zeroPhases();
    const int n = sampleAt (sourcesSeconds);
    juce::AudioBuffer<float> take (6, n);
    take.clear();
    for (int pos = 0; pos < n; pos += sourcesBlock)
    {
        if (pos == sampleAt (gateSeconds))
            rig.noteOff (sourcesNote);
        rig.renderInto (take, pos, std::min (sourcesBlock, n - pos));
    }
    return take;
}

// The pitch of the block from `start`, past the filter's settling after a
// block-rate change.
double blockFrequency (const juce::AudioBuffer<float>& take, int start)
{
    constexpr int settle = 96;
    return zeroCrossingFrequency (take.getReadPointer (0, start + settle), sourcesBlock - settle, rate);
}

// The Drift source of each block, read from the drift's own pitch wobble
// (1 + 0.000578 x 12 x the source) in the take without a slot. A block's
// source is what the previous block's update left; there is no depth before
// the first update.
std::vector<double> driftSourcePerBlock (const juce::AudioBuffer<float>& plain)
{
    std::vector<double> values { 0.0 };
    for (int start = 0; start + 2 * sourcesBlock <= plain.getNumSamples(); start += sourcesBlock)
    {
        values.push_back ((blockFrequency (plain, start) / OrviksynthVoice::frequencyOfNote (sourcesNote) - 1.0)
                          / (12.0 * 0.000578));
    }
    return values;
}

struct SourceCase
{
    int source;
    std::function<double (int sample)> value;
    bool blockTakesPreviousSample = false; // the envelopes: the value the previous block left
};

std::vector<SourceCase> sourceCases (const std::vector<double>& driftPerBlock)
{
    const auto constant = [] (double v) { return [=] (int) { return v; }; };
    const auto lfoPhase = [] (int k, double hz) { return std::fmod (k * hz / rate, 1.0); };
    // An envelope's sample k is its value after k + 1 steps.
    const auto envelope = [] (Envelope e) { return [=] (int k) { return e.at ((k + 1) / rate); }; };
    return {
        { modsrc::none, constant (0.0) },
        { modsrc::lfo1, [=] (int k) { return lfoPhase (k, 9.0) < 0.5 ? 0.8 : -0.8; } },
        { modsrc::lfo2, [=] (int k) { return 0.6 * (2.0 * std::abs (2.0 * lfoPhase (k, 6.0) - 1.0) - 1.0); } },
        { modsrc::envAmp, envelope (ampShape), true },
        { modsrc::envFilter, envelope (filterShape), true },
        { modsrc::velocity, constant (sourcesVelocity) },
        { modsrc::aftertouch, constant (0.2) },
        { modsrc::modWheel, constant (0.7) },
        { modsrc::keyTrack, constant ((sourcesNote - 60) / 60.0) },
        { modsrc::gate, [] (int k) { return k < sampleAt (gateSeconds) ? 1.0 : 0.0; } },
        { modsrc::drift, [&driftPerBlock] (int k) { return driftPerBlock[(size_t) (k / sourcesBlock)]; } },
    };
}

// The largest difference between a read-back source and its expected course.
struct Worst
{
    double error = 0.0, seconds = 0.0, read = 0.0, expected = 0.0;

    void add (int sample, double readValue, double expectedValue, double difference)
    {
        if (difference > error)
            *this = { difference, sample / rate, readValue, expectedValue };
    }
};

std::ostream& operator<< (std::ostream& s, const Worst& w)
{
    return s << "at " << w.seconds << " s the source reads " << w.read << " instead of " << w.expected;
}

TEST (VoiceMatrixSound, EveryVoiceSourceReadBackFromTheSound)
{
    const auto plain = playSources (-1, 0);
    const int n = plain.getNumSamples();
    const auto drift = driftSourcePerBlock (plain);

    for (const auto& c : sourceCases (drift))
    {
        SCOPED_TRACE (modSourceNames()[c.source]);

        // Every sample, through Level.
        const auto levelled = playSources (c.source, moddest::level);
        Worst perSample;
        int checked = 0;
        for (int k = 1; k + 1 < n; ++k)
        {
            const auto reference = plain.getSample (0, k);
            if (std::abs (reference) < 0.05f)
                continue;

            const auto read = ((double) levelled.getSample (0, k) / reference - 1.0) / slotAmount;
            // A step of the source may land a sample either way.
            auto error = std::abs (read - c.value (k));
            for (const auto j : { k - 1, k + 1 })
                error = std::min (error, std::abs (read - c.value (j)));
            perSample.add (k, read, c.value (k), error);
            ++checked;
        }
        EXPECT_GT (checked, n / 2);
        EXPECT_LT (perSample.error, 1.0e-3) << "per sample " << perSample;

        // Once per block, through Master Tune.
        const auto tuned = playSources (c.source, moddest::masterTune);
        Worst perBlock;
        for (int start = 0; start < n; start += sourcesBlock)
        {
            const auto read =
                cents (blockFrequency (tuned, start), blockFrequency (plain, start)) / (100.0 * slotAmount);
            const auto expected = c.value (c.blockTakesPreviousSample ? start - 1 : start);
            perBlock.add (start, read, expected, std::abs (read - expected));
        }
        EXPECT_LT (perBlock.error, 1.0e-3) << "per block " << perBlock;
    }
}
} // namespace
} // namespace zelv::test
