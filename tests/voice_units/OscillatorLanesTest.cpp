// The SIMD oscillator and shaper lanes against the per-copy reference
// (OrvikOscillator, DistortionADAA), on every instruction set this CPU runs.
#include <gtest/gtest.h>

#include "voice/DistortionADAA.h"
#include "voice/OrvikOscillator.h"
#include "voice/VoiceLanes.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// Every render runs at 192000 Hz, so numSamples is 9600.
constexpr double rate = 192000.0;
// One unison copy per SIMD lane.
constexpr int copies = voicelanes::width;
constexpr int numSamples = (int) (rate * 0.05); // the first 50 ms

// Unison copies spread over 30 cents around 220 Hz, at random start phases.
struct Bank
{
    double ratio[copies];
    double phase[copies];
};

Bank makeBank()
{
    Bank bank;
    // A fixed seed gives reference and lanes the same start phases.
    juce::Random random (4321);
    for (int u = 0; u < copies; ++u)
    {
        // Ratios run evenly from -15 to +15 cents; with 8 copies copy 1 sits at 30 * (1/7 - 0.5),
        // about -10.7 cents.
        bank.ratio[u] = std::exp2 (30.0 * ((double) u / (copies - 1) - 0.5) / 1200.0);
        bank.phase[u] = random.nextDouble();
    }
    return bank;
}

// A slow vibrato, as glide and pitch modulation give.
double pitchAt (int n) { return 1.0 + 0.02 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.0 * n / rate); }

struct Setting
{
    int wave;
    float pulseWidth;
    int curve; // -1: no shaper
    float send;
    float drive; // block drive D
    // How many copies run; the default is every lane.
    int copies = voicelanes::width;
};

// Per-copy reference output, sample-major like the lane tracks.
std::vector<float> renderReference (const Setting& s, const Bank& bank)
{
    // Each copy has its own oscillator and shaper, steps with its ratio times the vibrato, and
    // writes to out at n * copies + u, the interleaving of the lane track.
    OrvikOscillator osc[copies];
    DistortionADAA shaper[copies];
    std::vector<float> out ((size_t) numSamples * copies);

    for (int u = 0; u < copies; ++u)
    {
        osc[u].setSampleRate (rate);
        osc[u].setFrequency (220.0);
        osc[u].wave = s.wave;
        osc[u].pulseWidth = s.pulseWidth;
        osc[u].phase = bank.phase[u];
    }

    // Drive is computed once here and per sample on the lane side; with constant inputs both give
    // the same value.
    const auto drive = DistortionADAA::oscillatorDrive (s.send, s.drive);

    for (int n = 0; n < numSamples; ++n)
    {
        // Copies from s.copies on leave their slots at 0.
        for (int u = 0; u < s.copies; ++u)
        {
            auto x = osc[u].step (bank.ratio[u] * pitchAt (n));
            if (s.curve >= 0)
                x = shaper[u].mix (x, s.send, drive, s.curve);
            out[(size_t) (n * copies + u)] = x;
        }
    }

    return out;
}

std::vector<float> renderLanes (const Setting& s, const Bank& bank)
{
    voicelanes::OscillatorLanes lanes;
    voicelanes::ShaperLanes shaper;
    // Per-copy phase step in cycles per sample at the base 220 Hz, rounded to float as the lanes
    // take it.
    alignas (64) float baseStep[copies];
    // Holds up to maxChunk samples of every lane interleaved; the oscillator writes it and the
    // shaper then rewrites it in place.
    alignas (64) float track[voicelanes::maxChunk * copies];
    float pitch[voicelanes::maxChunk], drive[voicelanes::maxChunk], send[voicelanes::maxChunk];
    std::vector<float> out ((size_t) numSamples * copies);

    for (int u = 0; u < copies; ++u)
    {
        lanes.setPhase (u, bank.phase[u]);
        baseStep[u] = (float) (220.0 / rate * bank.ratio[u]);
    }

    // Renders in chunks of at most maxChunk samples; the last chunk is shorter when numSamples is
    // not a multiple of it.
    for (int start = 0; start < numSamples; start += voicelanes::maxChunk)
    {
        const auto length = std::min (voicelanes::maxChunk, numSamples - start);

        for (int i = 0; i < length; ++i)
        {
            // The vibrato and the constant send and drive are spread into per-sample arrays, the
            // form the lane passes read.
            pitch[i] = (float) pitchAt (start + i);
            send[i] = s.send;
            drive[i] = DistortionADAA::oscillatorDrive (s.send, s.drive);
        }

        voicelanes::OscillatorPass pass;
        pass.wave = s.wave;
        // The pass takes the wave gain from OrvikOscillator's table, the same gain the reference's
        // step applies.
        pass.gain = OrvikOscillator::gainForWave (s.wave);
        pass.copies = s.copies;
        pass.numSamples = length;
        pass.baseStep = baseStep;
        pass.pitch = pitch;
        pass.constantWidth = s.pulseWidth;
        pass.out = track;
        // lanes keeps each copy's phase between calls, so the next chunk continues each wave where
        // this one stopped.
        voicelanes::renderOscillator (lanes, pass);

        if (s.curve >= 0)
        {
            voicelanes::ShaperPass shaping;
            shaping.type = s.curve;
            shaping.copies = s.copies;
            shaping.numSamples = length;
            shaping.drive = drive;
            shaping.send = send;
            shaping.io = track;
            // The shaper reads and writes track through io.
            voicelanes::shapeOscillator (shaper, shaping);
        }

        // A chunk starting at sample start begins at start * copies in out, the same interleaving
        // as the reference.
        std::copy (track, track + length * copies, out.begin() + start * copies);
    }

    return out;
}

// Over the copies that run (the other lanes of a single copy hold nothing).
double signalToDifferenceDb (const std::vector<float>& reference, const std::vector<float>& test,
                             int activeCopies = copies)
{
    // Sums reference energy and squared error over the running lanes and returns 10 log10 of their
    // ratio; 60 dB means an error energy one millionth of the signal's, and the 1e-30 floor keeps
    // an exact match finite.
    double signal = 0.0, difference = 0.0;
    for (size_t k = 0; k < reference.size(); ++k)
    {
        // k % copies is the lane of sample k in the interleaved layout.
        if ((int) (k % copies) >= activeCopies)
            continue;

        signal += (double) reference[k] * reference[k];
        difference += ((double) reference[k] - test[k]) * ((double) reference[k] - test[k]);
    }
    return 10.0 * std::log10 (signal / std::max (difference, 1.0e-30));
}

// Parameterised by instruction set name; SetUp switches the lane code to that set and checks that
// the switch took effect.
class OscillatorLanes : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (voicelanes::useInstructionSet (GetParam().c_str()));
        ASSERT_EQ (GetParam(), voicelanes::instructionSetName());
    }
    void TearDown() override
    {
        // Back to the best set for the tests that follow.
        voicelanes::useInstructionSet (voicelanes::availableInstructionSets().front().c_str());
    }
};

TEST_P (OscillatorLanes, EveryWaveAndCurveMatchesThePerCopyReference)
{
    struct Case
    {
        const char* name;
        Setting setting;
    };

    const Case cases[] = {
        { "sine", { OrvikOscillator::sine, 0.5f, -1, 0.0f, 1.0f } },
        { "triangle", { OrvikOscillator::triangle, 0.5f, -1, 0.0f, 1.0f } },
        { "saw", { OrvikOscillator::saw, 0.5f, -1, 0.0f, 1.0f } },
        { "square", { OrvikOscillator::square, 0.5f, -1, 0.0f, 1.0f } },
        { "pulse 0.3", { OrvikOscillator::pulse, 0.3f, -1, 0.0f, 1.0f } },
        { "pulse 0.125", { OrvikOscillator::pulse, 0.125f, -1, 0.0f, 1.0f } },
        { "tube, send 0.3", { OrvikOscillator::saw, 0.5f, DistortionADAA::tube, 0.3f, 1.0f } },
        { "tube, send 1, drive 4", { OrvikOscillator::saw, 0.5f, DistortionADAA::tube, 1.0f, 4.0f } },
        { "clip, send 0.5", { OrvikOscillator::saw, 0.5f, DistortionADAA::clip, 0.5f, 1.0f } },
        { "clip, send 1, drive 4", { OrvikOscillator::sine, 0.5f, DistortionADAA::clip, 1.0f, 4.0f } },
        { "overdrive, send 0.5", { OrvikOscillator::saw, 0.5f, DistortionADAA::overdrive, 0.5f, 1.0f } },
        { "overdrive, send 1, drive 10", { OrvikOscillator::square, 0.5f, DistortionADAA::overdrive, 1.0f, 10.0f } },
        { "tube on a sine, drive 10", { OrvikOscillator::sine, 0.5f, DistortionADAA::tube, 1.0f, 10.0f } },
    };

    // One bank for every case, so reference and lanes always start from the same phases.
    const auto bank = makeBank();

    // Eight copies run as lanes, five leave three lanes resting, a single
    // copy runs eight samples at a time.
    for (const int numCopies : { copies, 5, 1 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + ", copies " + std::to_string (numCopies));
            auto setting = c.setting;
            setting.copies = numCopies;
            // Each case renders reference and lanes separately and needs at least 60 dB
            // signal-to-difference over the copies that run.
            const auto sdr =
                signalToDifferenceDb (renderReference (setting, bank), renderLanes (setting, bank), numCopies);
            std::cout << "[lanes " << GetParam() << "] " << numCopies << " x " << std::left << std::setw (28) << c.name
                      << std::right << std::fixed << std::setprecision (1) << sdr << " dB\n";
            EXPECT_GE (sdr, 60.0);
        }
    }
}

// Hard sync: the slave restarts where the reference's slave does.
TEST_P (OscillatorLanes, HardSyncMatchesThePerCopyReference)
{
    const auto bank = makeBank();
    constexpr double slaveRatio = 1.7;

    OrvikOscillator master[copies], slave[copies];
    std::vector<float> reference ((size_t) numSamples * copies), lanesOut (reference.size());

    for (int u = 0; u < copies; ++u)
    {
        for (auto* osc : { &master[u], &slave[u] })
        {
            osc->setSampleRate (rate);
            osc->setFrequency (220.0);
            osc->wave = OrvikOscillator::saw;
            osc->phase = bank.phase[u];
        }
        // The reference slave runs 1.7 times the master's frequency through detuneRatio.
        slave[u].detuneRatio = slaveRatio;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        for (int u = 0; u < copies; ++u)
        {
            const auto f = bank.ratio[u] * pitchAt (n);
            master[u].step (f);
            reference[(size_t) (n * copies + u)] = slave[u].step (f);
            // The slave steps before it syncs, so a master wrap restarts the slave from the next
            // sample on.
            slave[u].syncTo (master[u]);
        }
    }

    voicelanes::OscillatorLanes masterLanes, slaveLanes;
    alignas (64) float masterStep[copies], slaveStep[copies];
    alignas (64) float sync[voicelanes::maxChunk * copies], track[voicelanes::maxChunk * copies];
    float pitch[voicelanes::maxChunk];

    for (int u = 0; u < copies; ++u)
    {
        masterLanes.setPhase (u, bank.phase[u]);
        slaveLanes.setPhase (u, bank.phase[u]);
        masterStep[u] = (float) (220.0 / rate * bank.ratio[u]);
        // The lane slave carries the same 1.7 ratio in its base step instead.
        slaveStep[u] = (float) (220.0 / rate * bank.ratio[u] * slaveRatio);
    }

    for (int start = 0; start < numSamples; start += voicelanes::maxChunk)
    {
        const auto length = std::min (voicelanes::maxChunk, numSamples - start);
        for (int i = 0; i < length; ++i)
            pitch[i] = (float) pitchAt (start + i);

        voicelanes::OscillatorPass pass;
        pass.copies = copies;
        pass.numSamples = length;
        pass.pitch = pitch;
        pass.baseStep = masterStep;
        // The master pass fills sync and the slave pass reads it, so within each chunk the master
        // must render first.
        pass.syncOut = sync;
        voicelanes::renderOscillator (masterLanes, pass);

        pass.baseStep = slaveStep;
        pass.syncOut = nullptr;
        pass.syncIn = sync;
        pass.out = track;
        voicelanes::renderOscillator (slaveLanes, pass);
        std::copy (track, track + length * copies, lanesOut.begin() + start * copies);
    }

    // All eight copies run here, so the default active count applies.
    const auto sdr = signalToDifferenceDb (reference, lanesOut);
    std::cout << "[lanes " << GetParam() << "] " << std::left << std::setw (28) << "saw synced to a saw" << std::right
              << std::fixed << std::setprecision (1) << sdr << " dB\n";
    EXPECT_GE (sdr, 60.0);
}

// One instantiation per instruction set this CPU reports, each named after its set.
INSTANTIATE_TEST_SUITE_P (InstructionSets, OscillatorLanes,
                          ::testing::ValuesIn (voicelanes::availableInstructionSets()),
                          [] (const auto& testInfo) { return testInfo.param; });
} // namespace
