#pragma once

#include <algorithm>
#include <cmath>

//==============================================================================
/**
    Portamento as an offset in octaves that moves linearly to 0, one step per
    sample. The ratio 2^offset follows as a running product from the glide's
    start (relative error far below 1e-9 over any glide) instead of an
    exponential per sample.
*/
class Glide
{
public:
    /** Glides from originHz to targetHz over `seconds` at `sampleRate`; no glide
        unless both frequencies and the time are above 0. */
    void start (double originHz, double targetHz, double seconds, double sampleRate) noexcept
    {
        if (originHz > 0.0 && targetHz > 0.0 && seconds > 0.0)
        {
            octaves = std::log2 (originHz / targetHz);
            step = -octaves / std::max (seconds * sampleRate, 1.0);
            ratio = std::exp2 (octaves);
            ratioStep = std::exp2 (step);
        }
        else
        {
            stop();
        }
    }

    void stop() noexcept
    {
        octaves = step = 0.0;
        ratio = ratioStep = 1.0;
    }

    /** Keeps a glide under way at its duration in seconds. */
    void rescale (double oldRate, double newRate) noexcept
    {
        step *= oldRate / newRate;
        ratioStep = std::exp2 (step);
    }

    bool isGliding() const noexcept { return step != 0.0; }
    double getOctaves() const noexcept { return octaves; }
    double getStep() const noexcept { return step; }

    /** Steps numSamples samples and writes the ratio 2^offset after each step. */
    void render (double* ratioTrack, int numSamples) noexcept
    {
        int i = 0;

        for (; i < numSamples && step != 0.0; ++i)
        {
            octaves += step;
            ratio *= ratioStep;

            // Arrived when less than half a step remains, so that rounding
            // in the sum never adds a sample to the glide.
            if ((step > 0.0 && octaves >= -0.5 * step) || (step < 0.0 && octaves <= -0.5 * step))
                stop();

            ratioTrack[i] = ratio;
        }

        std::fill (ratioTrack + i, ratioTrack + numSamples, ratio);
    }

private:
    double octaves = 0.0;
    double step = 0.0;
    double ratio = 1.0; // 2^octaves
    double ratioStep = 1.0; // 2^step
};
