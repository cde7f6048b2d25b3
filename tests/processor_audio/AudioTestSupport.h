#pragma once

// Helpers shared by the audio-path tests: a processor at default parameters
// and queries on its voices.

#include "support/ProcessorFixture.h"

#include <vector>

namespace zelv::test
{
inline void resetToDefaults (OrviksynthAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

inline void setRaw (OrviksynthAudioProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline OrviksynthVoice* voiceAt (OrviksynthAudioProcessor& p, int index)
{
    return dynamic_cast<OrviksynthVoice*> (p.synth.getVoice (index));
}

inline int activeVoiceCount (OrviksynthAudioProcessor& p)
{
    int count = 0;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        if (p.synth.getVoice (i)->isVoiceActive())
            ++count;
    return count;
}

// Voices that sound the note with their key (gate) still down.
inline int heldVoicesPlaying (OrviksynthAudioProcessor& p, int note)
{
    int count = 0;
    for (int i = 0; i < p.synth.getNumVoices(); ++i)
        if (auto* v = voiceAt (p, i); v != nullptr && v->getCurrentlyPlayingNote() == note && v->gate)
            ++count;
    return count;
}

// Plain copy of a rendered buffer's channel.
inline std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples() };
}

// Frequency from rising zero crossings, over a stretch of a sounding signal.
inline double zeroCrossingFrequency (const std::vector<float>& s, double sampleRate)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
    {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            if (first < 0)
                first = (int) i;
            else
                ++crossings;
            last = (int) i;
        }
    }
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}
} // namespace zelv::test
