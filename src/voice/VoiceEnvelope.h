#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

//==============================================================================
/**
    Linear ADSR envelope with the attack, decay and sustain behaviour of
    juce::ADSR, but whose release slope is fixed when the note is released:
    the level falls from its value at note-off to zero over the release time
    that was set then, whatever happens to the parameters afterwards. A
    sustain of 0 therefore never cuts a release short, and a tiny sustain
    never stretches it.

    The voice sets the parameters every block; doing that with juce::ADSR
    would rewrite the release slope from the sustain level mid-release.
*/
class VoiceEnvelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    VoiceEnvelope() = default;

    /** A running release keeps its duration in seconds. */
    void setSampleRate (double newSampleRate) noexcept
    {
        if (! (newSampleRate > 0.0))
            return;

        if (state == State::release)
            releaseRate *= sampleRate / newSampleRate;

        sampleRate = newSampleRate;
        recalculateRates();
    }

    double getSampleRate() const noexcept { return sampleRate; }

    /** Attack and decay follow the new values at once, as juce::ADSR does; a
        release under way is left alone. */
    void setParameters (const Parameters& newParameters) noexcept
    {
        parameters = newParameters;
        recalculateRates();
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    void reset() noexcept
    {
        value = 0.0;
        releaseRate = 0.0;
        state = State::idle;
    }

    /** Starts the attack from the current level. */
    void noteOn() noexcept
    {
        if (attackRate > 0.0)
        {
            state = State::attack;
        }
        else if (decayRate > 0.0)
        {
            value = 1.0;
            state = State::decay;
        }
        else
        {
            value = (double) parameters.sustain;
            state = State::sustain;
        }
    }

    /** Starts the release from the current level over the current release time. */
    void noteOff() noexcept
    {
        if (state == State::idle)
            return;

        if (parameters.release > 0.0f)
        {
            releaseRate = value / ((double) parameters.release * sampleRate);
            state = State::release;
        }
        else
        {
            reset();
        }
    }

    float getNextSample() noexcept
    {
        switch (state)
        {
            case State::idle:
                return 0.0f;

            case State::attack:
                value += attackRate;

                if (value >= 1.0)
                {
                    value = 1.0;
                    state = decayRate > 0.0 ? State::decay : State::sustain;
                }
                break;

            case State::decay:
                value -= decayRate;

                if (value <= (double) parameters.sustain)
                {
                    value = (double) parameters.sustain;
                    state = State::sustain;
                }
                break;

            case State::sustain:
                value = (double) parameters.sustain;
                break;

            case State::release:
                value -= releaseRate;

                if (value <= 0.0)
                    reset();
                break;
        }

        return (float) value;
    }

    /** The next numSamples values; a sustain is written at once. Returns the
        number of samples after which the envelope is idle: 0 when it was idle
        already, numSamples + 1 when it is still active after the last one. */
    int render (float* out, int numSamples) noexcept
    {
        if (state == State::idle)
        {
            std::fill (out, out + numSamples, 0.0f);
            return 0;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            if (state == State::sustain)
            {
                value = (double) parameters.sustain;
                std::fill (out + i, out + numSamples, (float) value);
                return numSamples + 1;
            }

            if (state == State::idle)
            {
                std::fill (out + i, out + numSamples, 0.0f);
                return i;
            }

            out[i] = getNextSample();
        }

        return state == State::idle ? numSamples : numSamples + 1;
    }

    bool isActive() const noexcept { return state != State::idle; }
    bool isReleasing() const noexcept { return state == State::release; }
    float getValue() const noexcept { return (float) value; }

private:
    enum class State
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    void recalculateRates() noexcept
    {
        auto rateFor = [this] (double distance, float seconds)
        { return seconds > 0.0f ? distance / ((double) seconds * sampleRate) : -1.0; };

        attackRate = rateFor (1.0, parameters.attack);
        decayRate = rateFor (1.0 - (double) parameters.sustain, parameters.decay);

        if ((state == State::attack && attackRate <= 0.0)
            || (state == State::decay && (decayRate <= 0.0 || value <= (double) parameters.sustain)))
        {
            state = (state == State::attack && decayRate > 0.0) ? State::decay : State::sustain;
        }
    }

    State state = State::idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    double value = 0.0;
    double attackRate = 0.0, decayRate = 0.0, releaseRate = 0.0;
};
