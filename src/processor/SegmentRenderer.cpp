#include "processor/SegmentRenderer.h"

#include "voice/OrviksynthVoice.h"

#include <algorithm>
#include <climits>

SegmentRenderer::SegmentRenderer (Context renderContext, int oversamplingFactor)
    : context (renderContext),
      factor (oversamplingFactor),
      event (renderContext.voiceEvents.cbegin()),
      eventsEnd (renderContext.voiceEvents.cend())
{
}

void SegmentRenderer::renderChunk (int chunkStart, int chunkLength, bool lastChunk)
{
    const int length = chunkLength * factor;
    const int chunkEnd = chunkStart + chunkLength;
    int segmentStart = 0;

    while (nextMove < context.moves.size() && (lastChunk || context.moves[nextMove].sample < chunkEnd))
    {
        const auto& move = context.moves[nextMove++];
        const int at = juce::jlimit (segmentStart, length, (move.sample - chunkStart) * factor);

        // Events before the glide's position, then those at it that came before the glide.
        collect (chunkStart, move.sample, move.eventsBefore, segmentStart);
        render (segmentStart, at - segmentStart);
        collect (chunkStart, move.sample + 1, move.eventsBefore, at);
        render (at, 0);

        if (context.monoVoice != nullptr)
            context.monoVoice->legatoTo (move.note, move.velocity);

        segmentStart = at;
    }

    collect (chunkStart, lastChunk ? INT_MAX : chunkEnd, INT_MAX, segmentStart);
    render (segmentStart, length - segmentStart);
}

// Moves the next events, up to a sample and an event index, into the
// chunk's event list at oversampled positions no earlier than minPosition.
void SegmentRenderer::collect (int chunkStart, int beforeSample, int beforeIndex, int minPosition)
{
    auto& chunkEvents = context.chunkEvents;
    chunkEvents.clear();

    while (event != eventsEnd && eventIndex < beforeIndex)
    {
        const auto metadata = *event;
        if (metadata.samplePosition >= beforeSample)
            break;

        const int position = std::max ((metadata.samplePosition - chunkStart) * factor, minPosition);
        chunkEvents.addEvent (metadata.data, metadata.numBytes, position);
        ++event;
        ++eventIndex;
    }
}

// The synthesiser handles an event at or past the end of its range twice,
// so a segment never holds one: events at a segment's end go into a
// zero-length call of their own.
void SegmentRenderer::render (int startSample, int numSamples)
{
    if (numSamples > 0 || ! context.chunkEvents.isEmpty())
        context.synth.renderNextBlock (context.workBuffer, context.chunkEvents, startSample, numSamples);
}
