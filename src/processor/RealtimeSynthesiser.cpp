/*
 * Chooses a voice to steal for a new note without allocating. Up to `maxStealCandidates` voices
 * that can play the sound are gathered into the fixed member array, with the lowest and highest
 * unreleased notes marked as protected. The list is then sorted oldest first, and the first voice
 * meeting each preference in turn is taken. The array is shared member state, so two calls must
 * not run at once.
 */
#include "processor/RealtimeSynthesiser.h"

#include <algorithm>

juce::SynthesiserVoice* RealtimeSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                               int midiNoteNumber) const
{
    // Lowest and highest sounding notes that are not released: stolen only when unavoidable.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    int count = 0;

    for (auto* voice : voices)
    {
        // Once 64 voices are listed, every later voice is skipped, so it is neither a candidate
        // nor a protected note.
        if (count == maxStealCandidates || ! voice->canPlaySound (soundToPlay))
            continue;

        candidates[(size_t) count++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (count == 0)
        return nullptr;

    // Oldest first; an insertion sort needs no scratch memory.
    const auto begin = candidates.begin();
    const auto end = begin + count;
    // Each voice moves back past every neighbour that started after it, so equal start orders keep
    // their places.
    for (auto it = begin + 1; it != end; ++it)
        for (auto j = it; j != begin && (*j)->wasStartedBefore (**(j - 1)); --j)
            std::iter_swap (j, j - 1);

    // A single held note is the low one, not also the top one.
    if (top == low)
        top = nullptr;

    const auto unprotected = [low, top] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    // A voice already on the incoming note is reused first, even if it is protected.
    for (auto it = begin; it != end; ++it)
        if ((*it)->getCurrentlyPlayingNote() == midiNoteNumber)
            return *it;

    for (auto it = begin; it != end; ++it)
        if (unprotected (*it) && (*it)->isPlayingButReleased())
            return *it;

    for (auto it = begin; it != end; ++it)
        if (unprotected (*it) && ! (*it)->isKeyDown())
            return *it;

    for (auto it = begin; it != end; ++it)
        if (unprotected (*it))
            return *it;

    // Reached only when every candidate is protected, which means at most two candidates; the top
    // note is given up before the low one.
    return top != nullptr ? top : low;
}
