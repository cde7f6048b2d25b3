// Drift as heard from the voice: its level, cutoff and pitch wander stay within
// their ranges, are there when the drift is on and absent when it is off.

#include <gtest/gtest.h>

#include "voice/FilterResponse.h"
#include "voice/VoiceRig.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace zelv::test
{
namespace
{
// At this rate a period of the low tone is 800 samples and of the high one 100.
constexpr double rate = 88000.0;
constexpr int note = 57;
// The low tone is the sub oscillator past the filter, on both sides; the high
// one is oscillator 2 on the right only, on the filter's slope.
const double lowHz = 0.5 * OrviksynthVoice::frequencyOfNote (note); // 110 Hz
const double highHz = 8.0 * lowHz;
constexpr float cutoff = 622.0f;
constexpr float resonance = 0.7f;
constexpr int levelWindow = 800;
constexpr int pitchWindow = 8800;

// Per window: the low tone's level, the high tone over the low one in dB, and
// the low tone's pitch in cents from 110 Hz.
struct Wander
{
    std::vector<double> level, highOverLowDb, cents;
};

Wander renderWander (float depth, int perSampleRoute)
{
    VoiceRig rig (rate);
    rig.useSinePatch();
    rig.set ("osc1_level", 0.0f);
    rig.set ("sub_on", 1.0f);
    rig.set ("sub_level", 1.0f);
    rig.set ("sub_to_filter", 0.0f);
    rig.set ("osc2_wave", 0.0f);
    rig.set ("osc2_level", 1.0f);
    rig.set ("osc2_pan", 1.0f);
    rig.set ("osc2_octave", 2.0f);
    rig.set ("filter_cutoff", cutoff);
    rig.set ("filter_resonance", resonance);
    rig.set ("drift_rate", 1.0f); // 4 Hz: several targets per channel in two seconds
    rig.set ("drift_depth", depth);
    if (perSampleRoute >= 0) // amount 0: the voice takes its per-sample path and nothing moves
        rig.setSlot (1, modsrc::lfo1, perSampleRoute, 0.0f);
    rig.noteOn (note);
    rig.render (rig.samples (0.05));
    const auto out = rig.render (rig.samples (2.0));
    const auto* left = out.getReadPointer (0);
    const auto* right = out.getReadPointer (1);

    Wander w;
    for (int start = 0; start + levelWindow <= out.getNumSamples(); start += levelWindow)
    {
        const auto low = sineAmplitude (left + start, levelWindow, lowHz, rate);
        w.level.push_back (low);
        w.highOverLowDb.push_back (20.0 * std::log10 (sineAmplitude (right + start, levelWindow, highHz, rate) / low));
    }
    for (int start = 0; start + pitchWindow <= out.getNumSamples(); start += pitchWindow)
        w.cents.push_back (cents (zeroCrossingFrequency (left + start, pitchWindow, rate), lowHz));
    return w;
}

double mean (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0) / (double) v.size(); }
double lowest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }
double highest (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); }
double span (const std::vector<double>& v) { return highest (v) - lowest (v); }

// The filter's gain at f with the cutoff moved by some octaves.
double gainDb (double f, double octaves)
{
    return filterGainDb (f, rate, cutoff * std::exp2 (octaves), dampingOf (resonance), false, false);
}

struct DriftCase
{
    const char* name;
    float depth;
    int perSampleRoute; // a matrix destination, or -1 for none
};

TEST (VoiceDrift, LevelCutoffAndPitchWanderWithinTheirRangesOnlyWhenOn)
{
    const auto off = renderWander (0.0f, -1);
    const auto steadyLevel = mean (off.level);
    const auto steadyRatioDb = mean (off.highOverLowDb);

    // Off: nothing wanders.
    EXPECT_LT (span (off.level) / steadyLevel, 1.0e-3);
    EXPECT_LT (span (off.highOverLowDb), 0.01);
    EXPECT_LT (std::max (-lowest (off.cents), highest (off.cents)), 0.05);

    const DriftCase cases[] = {
        { "depth 1", 1.0f, -1 },
        { "depth 0.4", 0.4f, -1 },
        { "depth 1, a per-sample Level route", 1.0f, moddest::level },
        { "depth 1, a per-sample Pitch route", 1.0f, moddest::pitch },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto on = renderWander (c.depth, c.perSampleRoute);
        const double d = c.depth;
        const double pitchSwing = 0.000578 * 12.0 * d; // about 12 depth cents
        const double cutoffOctaves = 0.5 * d;

        // Level: a factor of 1 +- 0.15 depth.
        std::vector<double> level;
        for (auto v : on.level)
            level.push_back (v / steadyLevel);
        EXPECT_GE (lowest (level), 1.0 - 0.15 * d - 0.002);
        EXPECT_LE (highest (level), 1.0 + 0.15 * d + 0.002);
        EXPECT_GT (span (level), 0.25 * 0.3 * d);

        // Cutoff: up to 0.5 depth octaves either way, heard as the filtered
        // tone's level against the unfiltered one (the pitch wander moves the
        // filtered tone along the slope a little too).
        std::vector<double> ratio;
        for (auto v : on.highOverLowDb)
            ratio.push_back (v - steadyRatioDb);
        const auto ratioChange = [] (double octaves, double pitch)
        { return gainDb (highHz * pitch, octaves) - gainDb (highHz, 0.0); };
        EXPECT_GE (lowest (ratio), ratioChange (-cutoffOctaves, 1.0 + pitchSwing) - 0.1);
        EXPECT_LE (highest (ratio), ratioChange (cutoffOctaves, 1.0 - pitchSwing) + 0.1);
        EXPECT_GT (span (ratio), 0.25 * (ratioChange (cutoffOctaves, 1.0) - ratioChange (-cutoffOctaves, 1.0)));

        // Pitch: a factor of 1 +- the swing.
        const auto upCents = cents (1.0 + pitchSwing, 1.0), downCents = cents (1.0 - pitchSwing, 1.0);
        EXPECT_GE (lowest (on.cents), downCents - 0.1);
        EXPECT_LE (highest (on.cents), upCents + 0.1);
        EXPECT_GT (span (on.cents), 0.25 * (upCents - downCents));
    }
}
} // namespace
} // namespace zelv::test
