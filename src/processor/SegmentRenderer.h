#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

#include "processor/VoiceModeRouter.h"

class OrviksynthVoice;

//==============================================================================
/**
    Walks the block's voice event list once, handing the synthesiser the
    events of each render segment and the mono voice its glides in between.
*/
class SegmentRenderer
{
public:
    /** The processor members a render reads and writes. */
    struct Context
    {
        juce::Synthesiser& synth;
        juce::AudioBuffer<float>& workBuffer; // the oversampled six-channel work buffer
        juce::MidiBuffer& chunkEvents; // scratch: the events of one segment
        const juce::MidiBuffer& voiceEvents; // the block's routed events
        const std::vector<VoiceModeRouter::LegatoMove>& moves;
        OrviksynthVoice* monoVoice;
    };

    SegmentRenderer (Context context, int oversamplingFactor);

    /** Renders the chunk of device samples [chunkStart, chunkStart + chunkLength)
        into the work buffer from sample 0; the last chunk takes every remaining event. */
    void renderChunk (int chunkStart, int chunkLength, bool lastChunk);

private:
    void collect (int chunkStart, int beforeSample, int beforeIndex, int minPosition);
    void render (int startSample, int numSamples);

    Context context;
    const int factor;
    juce::MidiBufferIterator event, eventsEnd;
    int eventIndex = 0;
    size_t nextMove = 0;
};
