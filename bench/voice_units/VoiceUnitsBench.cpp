#include <benchmark/benchmark.h>

#include "voice/DistortionADAA.h"
#include "voice/OrvikLfo.h"
#include "voice/OrvikOscillator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 4096;

// With --benchmark_repetitions the least disturbed run is the fairest
// figure on a shared machine.
double fastest (const std::vector<double>& runs)
{
    return runs.empty() ? 0.0 : *std::min_element (runs.begin(), runs.end());
}

// Seconds per processed sample, shown in ns by the benchmark's units.
void setPerSampleCounter (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                               | benchmark::Counter::kInvert);
}

void oscillatorStep (benchmark::State& state)
{
    OrvikOscillator osc;
    osc.setSampleRate (88200.0);
    osc.setFrequency (440.0);
    osc.wave = (int) state.range (0);
    osc.pulseWidth = 0.3f;

    // A slowly moving pitch, as glide and modulation give.
    std::vector<double> factors (blockSize);
    for (int n = 0; n < blockSize; ++n)
        factors[(size_t) n] = 1.0 + 0.01 * std::sin (n * 0.001);

    for (auto _ : state)
    {
        float sum = 0.0f;

        for (int n = 0; n < blockSize; ++n)
            sum += osc.step (factors[(size_t) n]);

        benchmark::DoNotOptimize (sum);
    }

    setPerSampleCounter (state);
}

void shaperProcess (benchmark::State& state)
{
    DistortionADAA shaper;
    const auto type = (int) state.range (0);

    // A band-limited saw-like input with some noise, driven hard.
    std::vector<float> input (blockSize);
    juce::Random random (1);
    for (int n = 0; n < blockSize; ++n)
        input[(size_t) n] = (float) (std::fmod (n * 0.0137, 2.0) - 1.0) + 0.01f * random.nextFloat();

    for (auto _ : state)
    {
        float sum = 0.0f;

        for (int n = 0; n < blockSize; ++n)
            sum += shaper.process (input[(size_t) n], 6.0f, type);

        benchmark::DoNotOptimize (sum);
    }

    setPerSampleCounter (state);
}

// The voice's pattern: every sample steps all 24 copies (3 oscillators x 8
// unison copies), so the copies' phase chains overlap. Reported per
// oscillator-sample.
void oscillatorBank (benchmark::State& state)
{
    constexpr int copies = 24;
    constexpr int samples = blockSize / copies;
    OrvikOscillator bank[copies];

    for (int i = 0; i < copies; ++i)
    {
        bank[i].setSampleRate (88200.0);
        bank[i].setFrequency (110.0 * (1 + i % 3));
        bank[i].wave = (int) state.range (0);
        bank[i].pulseWidth = 0.3f;
        bank[i].detuneRatio = std::exp2 ((i / 3 - 3.5) / 1200.0);
    }

    for (auto _ : state)
    {
        float sum = 0.0f;

        for (int n = 0; n < samples; ++n)
        {
            const auto factor = 1.0 + 1.0e-4 * n;

            for (auto& osc : bank)
                sum += osc.step (factor);
        }

        benchmark::DoNotOptimize (sum);
    }

    state.counters["per_sample"] = benchmark::Counter (
        (double) (samples * copies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 25 shapers per sample, one per copy and the sub, as in the voice; the
// inputs are detuned band-limited saws, or white noise for the second
// argument (branchy inputs for the curve's range checks).
void shaperBank (benchmark::State& state)
{
    constexpr int copies = 25;
    constexpr int samples = blockSize / copies;
    DistortionADAA bank[copies];
    const auto type = (int) state.range (0);

    std::vector<float> input ((size_t) (samples * copies));
    OrvikOscillator sources[copies];

    for (int i = 0; i < copies; ++i)
    {
        sources[i].setSampleRate (88200.0);
        sources[i].setFrequency (110.0 * (1 + i % 3) * std::exp2 ((i / 3 - 3.5) / 1200.0));
        sources[i].wave = state.range (1) != 0 ? OrvikOscillator::noise : OrvikOscillator::saw;
    }

    for (size_t k = 0; k < input.size(); ++k)
        input[k] = sources[k % copies].step (1.0);

    for (auto _ : state)
    {
        float sum = 0.0f;
        size_t k = 0;

        for (int n = 0; n < samples; ++n)
            for (auto& shaper : bank)
                sum += shaper.process (input[k++], 6.0f, type);

        benchmark::DoNotOptimize (sum);
    }

    state.counters["per_sample"] = benchmark::Counter (
        (double) (samples * copies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void lfoNextSample (benchmark::State& state)
{
    OrvikLfo lfo;
    lfo.prepare (88200.0);
    lfo.wave = (int) state.range (0);
    lfo.depth = 1.0f;
    lfo.setRate (3.0);

    for (auto _ : state)
    {
        float sum = 0.0f;

        for (int n = 0; n < blockSize; ++n)
            sum += lfo.getNextSample();

        benchmark::DoNotOptimize (sum);
    }

    setPerSampleCounter (state);
}

// Every wave of the oscillator, fastest of the repetitions reported too.
void everyWave (benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics ("min", fastest)->ArgName ("wave");
    for (const int wave : { OrvikOscillator::sine, OrvikOscillator::triangle, OrvikOscillator::saw,
                            OrvikOscillator::square, OrvikOscillator::noise, OrvikOscillator::pulse })
        b->Arg (wave);
}
} // namespace

BENCHMARK (oscillatorStep)->Apply (everyWave);

BENCHMARK (shaperProcess)
    ->ComputeStatistics ("min", fastest)
    ->ArgName ("curve")
    ->Arg (DistortionADAA::tube)
    ->Arg (DistortionADAA::clip)
    ->Arg (DistortionADAA::overdrive);

BENCHMARK (oscillatorBank)->Apply (everyWave);

BENCHMARK (shaperBank)
    ->ComputeStatistics ("min", fastest)
    ->ArgNames ({ "curve", "noise" })
    ->ArgsProduct ({ { DistortionADAA::tube, DistortionADAA::clip, DistortionADAA::overdrive }, { 0, 1 } });

BENCHMARK (lfoNextSample)
    ->ComputeStatistics ("min", fastest)
    ->ArgName ("wave")
    ->Arg (OrvikLfo::sine)
    ->Arg (OrvikLfo::sampleAndHold);
