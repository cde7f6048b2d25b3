#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

//==============================================================================
/**
    juce::Synthesiser with an allocation-free voice stealer.

    JUCE 7's stealer rebuilds its candidate list in an Array that it frees on
    every call, so each stolen voice costs a heap allocation on the audio
    thread. This one keeps the same choice (oldest voice with the same note,
    then the oldest released one, then the oldest without a key down, then the
    oldest unprotected one, protecting the lowest and highest held notes) in a
    fixed-size list.
*/
class RealtimeSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxStealCandidates = 64;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    mutable std::array<juce::SynthesiserVoice*, maxStealCandidates> candidates {};
};
