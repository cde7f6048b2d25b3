/*
 * Renders one chunk of three oscillators, each with up to maxCopies unison copies, plus a
 * single-copy sub oscillator, into per-copy tracks. setFrequency and setSampleRate derive the base
 * phase increment. setBlock fixes the shapes, copy count and unison ratios that render reads, so
 * both must run before render. In render, oscillator 0 is drawn first so that, under hard sync, it
 * can write the sync track that oscillators 1 and 2 then read. Noise bypasses the phase lanes and
 * draws from one generator per copy.
 */
#include "voice/OscillatorBank.h"

#include <algorithm>

OscillatorBank::OscillatorBank()
{
    // Each copy of each oscillator gets its own random seed, so no two copies start the same noise
    // sequence.
    for (auto& row : noise)
        for (auto& generator : row)
            generator.setSeedRandomly();
}

// This leaves increment unchanged; the next setFrequency or rescaleSampleRate applies the new
// rate.
void OscillatorBank::setSampleRate (double newRate) noexcept { sampleRate = newRate; }

// The copies share the reference oscillator's tuning rules.
void OscillatorBank::rescaleSampleRate (double newRate) noexcept
{
    sampleRate = newRate;
    // Lane phases are untouched, so a sounding note keeps its pitch and phase at the new rate.
    increment = OrvikOscillator::incrementFor (frequency, sampleRate);
}

void OscillatorBank::setFrequency (double hz) noexcept
{
    frequency = hz;
    increment = OrvikOscillator::incrementFor (frequency, sampleRate);
}

void OscillatorBank::randomisePhases (juce::Random& random, int firstCopyIndex) noexcept
{
    // In the reference's order: index 3 x copy + oscillator.
    for (int k = firstCopyIndex; k < numOscillators * maxCopies; ++k)
        lanes[k % numOscillators].setPhase (k / numOscillators, random.nextDouble());
}

void OscillatorBank::setPhase (int oscillator, int copy, double cycles) noexcept
{
    lanes[oscillator].setPhase (copy, cycles);
}

double OscillatorBank::getPhase (int oscillator, int copy) const noexcept { return lanes[oscillator].getPhase (copy); }

void OscillatorBank::setBlock (const OrvikOscillator::Shape (&newShapes)[numOscillators], int newCopies,
                               const double (&ratios)[maxCopies]) noexcept
{
    // For example, 0 becomes 1 and anything above maxCopies is capped. Ratios past the clamped
    // count are not copied, and render never reads them.
    copies = juce::jlimit (1, maxCopies, newCopies);

    for (int i = 0; i < numOscillators; ++i)
        shapes[i] = newShapes[i];

    for (int u = 0; u < copies; ++u)
        unisonRatio[u] = ratios[u];
}

void OscillatorBank::setSubWave (int subWaveChoice) noexcept
{
    subWave = OrvikOscillator::subWaveCodeForChoice (subWaveChoice);
}

void OscillatorBank::renderNoise (int oscillator, const ChunkInputs& in, float* out, float* syncOut) noexcept
{
    // Noise ignores pitch and phase; each copy draws from its own generator.
    for (int i = 0; i < in.numSamples; ++i)
    {
        // Tracks are interleaved: sample i of copy u sits at i * maxCopies + u, and copies past
        // the count are written as zero.
        auto* frame = out + i * maxCopies;

        for (int u = 0; u < maxCopies; ++u)
            frame[u] = u < copies ? 2.0f * noise[oscillator][u].nextFloat() - 1.0f : 0.0f;
    }

    // A noise master still fills the whole sync track, so the following oscillators never read
    // values left over from an earlier chunk.
    if (syncOut != nullptr)
        std::fill (syncOut, syncOut + in.numSamples * maxCopies, -1.0f);
}

void OscillatorBank::render (const ChunkInputs& in, Tracks& tracks) noexcept
{
    for (int i = 0; i < numOscillators; ++i)
    {
        const auto& shape = shapes[i];
        const auto master = in.hardSync && i == 0;
        float* syncOut = master ? tracks.sync : nullptr;
        // A silent oscillator gets no output buffer, but as the sync master it is still run for
        // its sync track.
        float* out = in.silent[i] ? nullptr : tracks.osc[i];

        if (in.pulseWidth[i] != nullptr)
            lastPulseWidth[i] = in.pulseWidth[i][in.numSamples - 1];
        else
            lastPulseWidth[i] = shape.pulseWidth;

        if (shape.wave == OrvikOscillator::noise)
        {
            if (out != nullptr || syncOut != nullptr)
                renderNoise (i, in, out != nullptr ? out : tracks.osc[i], syncOut);
            continue;
        }

        alignas (64) float baseStep[maxCopies] {};
        // For example, an octaveRatio of 2 with every other ratio at 1 doubles the per-sample step
        // of every copy.
        const auto step = increment * shape.octaveRatio * shape.semitoneRatio * shape.detuneRatio;

        for (int u = 0; u < copies; ++u)
            baseStep[u] = (float) (step * unisonRatio[u]);

        voicelanes::OscillatorPass pass;
        pass.wave = shape.wave;
        pass.gain = OrvikOscillator::gainForWave (shape.wave);
        pass.copies = copies;
        pass.numSamples = in.numSamples;
        pass.baseStep = baseStep;
        pass.pitch = in.pitch;
        pass.steadyPitch = in.steadyPitch;
        pass.pulseWidth = in.pulseWidth[i];
        pass.constantWidth = shape.pulseWidth;
        pass.syncIn = in.hardSync && i > 0 ? tracks.sync : nullptr;
        pass.syncOut = syncOut;
        pass.out = out;
        voicelanes::renderOscillator (lanes[i], pass);

        if (out != nullptr)
        {
            voicelanes::ShaperPass shaping;
            shaping.type = in.curve;
            shaping.copies = copies;
            shaping.numSamples = in.numSamples;
            shaping.drive = in.drive[i];
            shaping.send = in.send[i];
            shaping.io = out;

            // If no send is above zero in this chunk, shaping is skipped and the raw oscillator
            // signal stays in place.
            if (std::any_of (in.send[i], in.send[i] + in.numSamples, [] (float s) { return s > 0.0f; }))
                voicelanes::shapeOscillator (shapers[i], shaping);
        }
    }

    if (in.subOn)
    {
        alignas (64) float baseStep[maxCopies] {};
        // Half the base increment puts the sub one octave below the note. The oscillators' octave,
        // semitone and detune ratios are not applied.
        baseStep[0] = (float) (increment * 0.5);

        voicelanes::OscillatorPass pass;
        pass.wave = subWave;
        pass.gain = OrvikOscillator::gainForWave (subWave);
        pass.copies = 1;
        pass.numSamples = in.numSamples;
        pass.baseStep = baseStep;
        pass.pitch = in.pitch;
        pass.steadyPitch = in.steadyPitch;
        pass.out = tracks.sub;
        voicelanes::renderOscillator (subLanes, pass);

        if (std::any_of (in.subSend, in.subSend + in.numSamples, [] (float s) { return s > 0.0f; }))
        {
            voicelanes::ShaperPass shaping;
            shaping.type = in.curve;
            shaping.copies = 1;
            shaping.numSamples = in.numSamples;
            shaping.drive = in.subDrive;
            shaping.send = in.subSend;
            shaping.io = tracks.sub;
            voicelanes::shapeOscillator (subShaper, shaping);
        }
    }
}

// Only the shapers' states are sanitised; the phase lanes are left as they are.
void OscillatorBank::sanitise() noexcept
{
    for (auto& shaper : shapers)
        shaper.sanitise();

    subShaper.sanitise();
}
