/*
 * Turns each audio block's MIDI into the voices' event list. The static applyControllers pre-pass
 * updates the shared controller values and passes all-off requests to the synthesiser. route then
 * handles a change of voice mode or stack count. After that it runs either routeMono or
 * routeLayers: routeMono keeps a stack of held notes and turns key changes into legato moves for
 * one voice, and routeLayers copies notes onto layer channels 1 to 4. All note state is written
 * through the Bookkeeping references. prepare must run before route so the held-note stack and the
 * legato list stay within reserved room.
 */
#include "processor/VoiceModeRouter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// These are the controller numbers the pre-pass answers; 120 and 123 are the standard
// all-sound-off and all-notes-off controllers.
constexpr int controllerModWheel = 1;
constexpr int controllerReverbSend = 91;
constexpr int controllerAllSoundOff = 120;
constexpr int controllerAllNotesOff = 123;

// Reads channel messages straight from the buffer's bytes: building a
// juce::MidiMessage could allocate for long system messages.
struct RawEvent
{
    const juce::uint8* data;
    int numBytes;
    int sample;

    int status() const noexcept { return data[0]; }
    int type() const noexcept { return data[0] & 0xf0; }
    int channel() const noexcept { return (data[0] & 0x0f) + 1; }
    bool isChannelMessage() const noexcept { return data[0] < 0xf0; }
    // Data bytes read as 0 when the message is too short and are masked to 7 bits, so a note
    // number always indexes the 128-entry tables.
    int byte1() const noexcept { return numBytes > 1 ? (data[1] & 0x7f) : 0; }
    int byte2() const noexcept { return numBytes > 2 ? (data[2] & 0x7f) : 0; }

    // A note-on with velocity 0 counts as a note-off, as MIDI allows; both tests need all three
    // bytes.
    bool isNoteOn() const noexcept { return type() == 0x90 && numBytes >= 3 && byte2() > 0; }
    bool isNoteOff() const noexcept { return numBytes >= 3 && (type() == 0x80 || (type() == 0x90 && byte2() == 0)); }
    bool isController (int number) const noexcept { return type() == 0xb0 && numBytes >= 3 && byte1() == number; }
    bool isAllOff() const noexcept
    {
        return isController (controllerAllSoundOff) || isController (controllerAllNotesOff);
    }
};

RawEvent rawEvent (const juce::MidiMessageMetadata& m) noexcept { return { m.data, m.numBytes, m.samplePosition }; }

// With numSamples 256, a position of 300 becomes 255 and −4 becomes 0; with numSamples 0 every
// position becomes 0.
int clampedPosition (int sample, int numSamples) noexcept
{
    return juce::jlimit (0, std::max (numSamples - 1, 0), sample);
}
} // namespace

VoiceModeRouter::VoiceModeRouter (Bookkeeping bookkeeping) : notes (bookkeeping) {}

// The stack never holds a note twice, so 128 entries suffice; at least one legato slot is reserved
// so addLegatoMove can always keep the newest glide.
void VoiceModeRouter::prepare (int legatoCapacity)
{
    notes.noteStack.reserve (numNotes);
    legatoMoves.reserve ((size_t) std::max (legatoCapacity, 1));
}

//==============================================================================
int VoiceModeRouter::modeFromRaw (float raw) noexcept
{
    // Non-finite values fall back to Poly; others are clamped and then truncated, so 2.7 gives 2.
    if (! std::isfinite (raw))
        return voicemode::poly;
    return (int) juce::jlimit ((float) voicemode::poly, (float) voicemode::stack, raw);
}

int VoiceModeRouter::stackCountFromRaw (float raw) noexcept
{
    // 3.9 gives 3, 0.2 is raised to 1, and 7 is capped at maxLayers.
    if (! std::isfinite (raw))
        return 1;
    return (int) juce::jlimit (1.0f, (float) maxLayers, raw);
}

juce::uint8 VoiceModeRouter::velocityToByte (float velocity) noexcept
{
    if (! std::isfinite (velocity))
        return 0;
    // 0.5 becomes lround(63.5) = 64; results outside 0..127 are clamped, and non-finite input
    // gives 0.
    return (juce::uint8) juce::jlimit (0, 127, (int) std::lround (velocity * 127.0f));
}

bool VoiceModeRouter::containsNoteOn (const juce::MidiBuffer& events) noexcept
{
    for (const auto metadata : events)
        if (rawEvent (metadata).isNoteOn())
            return true;
    return false;
}

// Channel pressure carries its value in the first data byte and polyphonic pressure in the second.
// Both write the one aftertouch value, so the last pressure event in the block wins. All sound off
// stops voices without tail-off, and all notes off lets them tail off.
void VoiceModeRouter::applyControllers (const juce::MidiBuffer& events, SharedMidiState& midiState, float& reverbSend,
                                        SynthControl& synth) noexcept
{
    for (const auto metadata : events)
    {
        const auto e = rawEvent (metadata);

        if (e.type() == 0xd0 && e.numBytes >= 2)
            midiState.aftertouch = (float) e.byte1() / 127.0f;
        else if (e.type() == 0xa0 && e.numBytes >= 3)
            midiState.aftertouch = (float) e.byte2() / 127.0f;
        else if (e.isController (controllerModWheel))
            midiState.modWheel = (float) e.byte2() / 127.0f;
        else if (e.isController (controllerReverbSend))
            reverbSend = (float) e.byte2() / 127.0f;
        else if (e.isController (controllerAllSoundOff))
            synth.allNotesOff (e.channel(), false);
        else if (e.isController (controllerAllNotesOff))
            synth.allNotesOff (e.channel(), true);
    }
}

//==============================================================================
void VoiceModeRouter::route (const juce::MidiBuffer& input, int numSamples, int mode, int stackCount,
                             juce::MidiBuffer& voiceEvents, SynthControl& synth)
{
    // The event list, the glides and the count that LegatoMove::eventsBefore is measured against
    // all start empty for each block.
    voiceEvents.clear();
    legatoMoves.clear();
    eventsAdded = 0;

    // Changing mode stops every note through the synthesiser, clears the held notes and adopts the
    // new stack count without revoicing.
    if (mode != notes.lastVoiceMode)
    {
        synth.allNotesOff (0, true);
        resetNotes();
        notes.lastVoiceMode = mode;
        notes.lastStackCount = stackCount;
    }
    else if (! voicemode::isMono (mode) && notes.lastStackCount > 0 && stackCount != notes.lastStackCount)
    {
        revoice (notes.lastStackCount, stackCount, voiceEvents);
        notes.lastStackCount = stackCount;
    }
    else
    {
        notes.lastStackCount = stackCount;
    }

    // This is read once per block; routeMono updates this copy whenever it starts a voice.
    monoVoiceSounding = synth.isMonoVoiceSounding();

    if (voicemode::isMono (mode))
        routeMono (input, numSamples, voiceEvents);
    else
        routeLayers (input, numSamples, stackCount, voiceEvents);
}

void VoiceModeRouter::resetNotes() noexcept
{
    notes.noteStack.clear();
    notes.lastNote = -1;
    std::fill (std::begin (notes.heldVelocity), std::end (notes.heldVelocity), 0.0f);
}

void VoiceModeRouter::revoice (int fromCount, int toCount, juce::MidiBuffer& out)
{
    // Going from 2 to 4 layers gives channels 3 and 4 note-ons at each held note's velocity. Going
    // from 4 to 1 gives channels 2 to 4 note-offs. All of these go at sample 0.
    const int firstChannel = std::min (fromCount, toCount) + 1;
    const int lastChannel = std::max (fromCount, toCount);
    const bool adding = toCount > fromCount;

    for (int note = 0; note < numNotes; ++note)
    {
        const float velocity = notes.heldVelocity[note];
        if (! (velocity > 0.0f))
            continue;

        for (int channel = firstChannel; channel <= lastChannel; ++channel)
        {
            // The status byte's low nibble is the channel minus 1.
            const juce::uint8 bytes[3] = { (juce::uint8) ((adding ? 0x90 : 0x80) | (channel - 1)), (juce::uint8) note,
                                           adding ? velocityToByte (velocity) : (juce::uint8) 0 };
            add (out, bytes, 3, 0);
        }
    }
}

void VoiceModeRouter::routeMono (const juce::MidiBuffer& input, int numSamples, juce::MidiBuffer& out)
{
    auto& heldNotes = notes.noteStack;

    for (const auto metadata : input)
    {
        const auto e = rawEvent (metadata);
        const int sample = clampedPosition (e.sample, numSamples);

        if (e.isNoteOn())
        {
            const int note = e.byte1();
            const float velocity = velocityFromByte (e.byte2());
            // Removing the note first puts a repeated key on top of the stack once, not twice.
            removeFromStack (note);
            heldNotes.emplace_back (note, velocity);

            // A voice that has ended by itself is free again: moving it would
            // sound a note the synthesiser does not know about, so start afresh.
            if (heldNotes.size() == 1 || ! monoVoiceSounding)
            {
                notes.lastNote = note;
                monoChannel = e.channel();
                monoVoiceSounding = true;
                add (out, e.data, e.numBytes, sample);
            }
            else
            {
                // While a voice is already sounding, a new key becomes a glide rather than a
                // note-on.
                addLegatoMove (sample, note, velocity);
            }
        }
        else if (e.isNoteOff())
        {
            removeFromStack (e.byte1());

            // Releasing a key while others are held glides to the newest key still held.
            if (! heldNotes.empty())
            {
                if (monoVoiceSounding)
                    addLegatoMove (sample, heldNotes.back().first, heldNotes.back().second);
            }
            else if (notes.lastNote >= 0)
            {
                // The synthesiser knows the mono voice by the note and channel
                // that started it, whichever key or channel lets go last.
                const juce::uint8 bytes[3] = { (juce::uint8) (0x80 | (monoChannel - 1)), (juce::uint8) notes.lastNote,
                                               0 };
                add (out, bytes, 3, sample);
            }
        }
        else
        {
            // An all-off on the voice's channel silences it: the held keys must
            // not glide a voice that no longer sounds.
            if (e.isAllOff() && e.channel() == monoChannel && notes.lastNote >= 0)
            {
                heldNotes.clear();
                notes.lastNote = -1;
            }
            // Every non-note event is passed on at its clamped position, all-offs included.
            add (out, e.data, e.numBytes, sample);
        }
    }
}

void VoiceModeRouter::routeLayers (const juce::MidiBuffer& input, int numSamples, int stackCount, juce::MidiBuffer& out)
{
    for (const auto metadata : input)
    {
        const auto e = rawEvent (metadata);
        const int sample = clampedPosition (e.sample, numSamples);

        // System messages have no channel to rewrite and are copied once.
        if (! e.isChannelMessage())
        {
            add (out, e.data, e.numBytes, sample);
            continue;
        }

        // Everything except a note-on goes to all four layer channels, so a note started under a
        // larger stack count is still released on every channel it sounds on.
        int copies = maxLayers;

        if (e.isNoteOn())
        {
            // Velocities are tracked per note number whatever the input channel, for later use by
            // revoice().
            notes.heldVelocity[e.byte1()] = velocityFromByte (e.byte2());
            copies = stackCount;
        }
        else if (e.isNoteOff())
        {
            notes.heldVelocity[e.byte1()] = 0.0f;
        }
        else if (e.isAllOff())
        {
            // The copies below release every layer channel, so nothing stays held.
            std::fill (std::begin (notes.heldVelocity), std::end (notes.heldVelocity), 0.0f);
        }

        // The input channel is dropped: a note-on on channel 5 with stackCount 2 comes out on
        // channels 1 and 2. Two-byte messages such as program change keep their two bytes.
        juce::uint8 bytes[3] = { 0, (juce::uint8) e.byte1(), (juce::uint8) e.byte2() };
        const int numBytes = std::min (e.numBytes, 3);

        for (int channel = 1; channel <= copies; ++channel)
        {
            bytes[0] = (juce::uint8) ((e.status() & 0xf0) | (channel - 1));
            add (out, bytes, numBytes, sample);
        }
    }
}

void VoiceModeRouter::removeFromStack (int note) noexcept
{
    auto& heldNotes = notes.noteStack;
    // Erase-remove works in place, so releasing a key does not allocate.
    heldNotes.erase (
        std::remove_if (heldNotes.begin(), heldNotes.end(), [note] (const auto& entry) { return entry.first == note; }),
        heldNotes.end());
}

void VoiceModeRouter::addLegatoMove (int sample, int note, float velocity)
{
    // eventsBefore is the number of events already added to the voice list, which places the glide
    // among them.
    const LegatoMove move { sample, eventsAdded, note, velocity };

    // Past the reserved room only the newest target matters.
    if (legatoMoves.size() < legatoMoves.capacity())
        legatoMoves.push_back (move);
    else if (! legatoMoves.empty())
        legatoMoves.back() = move;
}

void VoiceModeRouter::add (juce::MidiBuffer& out, const juce::uint8* data, int numBytes, int sample)
{
    // Only events the buffer reports as added are counted, which keeps eventsBefore in step with
    // the real list.
    if (out.addEvent (data, numBytes, sample))
        ++eventsAdded;
}
