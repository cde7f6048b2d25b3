#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

#include "parameters/VoiceMode.h"
#include "voice/SharedMidiState.h"

//==============================================================================
/**
    The MIDI front end of the audio callback.

    The pre-pass reads controllers and pressure into the shared MIDI state and
    answers all-sound-off / all-notes-off at once. The router then rewrites the
    block's events into the voices' event list: in the mono modes one voice
    moves along a stack of held notes, in Poly and Stack every note is copied
    onto one to four layer channels.

    The router owns no note state of its own beyond the mono voice's channel:
    the bookkeeping lives in the processor and is reached by reference, so the
    router can be driven without voices.
*/
class VoiceModeRouter
{
public:
    using Mode = voicemode::Index;

    static constexpr int maxLayers = 4;
    static constexpr int numNotes = 128;

    /** The processor's note bookkeeping. */
    struct Bookkeeping
    {
        std::vector<std::pair<int, float>>& noteStack;
        int& lastNote;
        int& lastVoiceMode;
        int& lastStackCount;
        float (&heldVelocity)[numNotes];
    };

    /** What the router and the pre-pass ask of the synthesiser. */
    struct SynthControl
    {
        virtual ~SynthControl() = default;
        virtual void allNotesOff (int midiChannel, bool allowTailOff) = 0;
        /** False once the mono voice has ended by itself (an envelope that
            decayed to silence) while keys are still held. */
        virtual bool isMonoVoiceSounding() const { return true; }
    };

    /** A glide of the mono voice to a new note. It is due at `sample`, after
        the first `eventsBefore` events of the voice event list. */
    struct LegatoMove
    {
        int sample = 0;
        int eventsBefore = 0;
        int note = 0;
        float velocity = 0.0f;
    };

    explicit VoiceModeRouter (Bookkeeping bookkeeping);

    /** Reserves the working storage (message thread). */
    void prepare (int legatoCapacity);

    //==============================================================================
    /** True when the block holds a note-on with a velocity above 0. */
    static bool containsNoteOn (const juce::MidiBuffer& events) noexcept;

    /** Controller and pressure pre-pass: mod wheel, aftertouch, reverb send,
        all-sound-off (120) and all-notes-off (123). */
    static void applyControllers (const juce::MidiBuffer& events, SharedMidiState& midiState, float& reverbSend,
                                  SynthControl& synth) noexcept;

    /** Voice-mode bookkeeping and rewriting of one block. Event positions are
        kept inside the block: anything at or past its end goes to its last
        sample (to sample 0 for an empty block), so no event is lost. */
    void route (const juce::MidiBuffer& input, int numSamples, int mode, int stackCount, juce::MidiBuffer& voiceEvents,
                SynthControl& synth);

    /** The glides that the last route() asked for, in event order. */
    const std::vector<LegatoMove>& getLegatoMoves() const noexcept { return legatoMoves; }

    /** The channel of the note that started the mono voice. */
    int getMonoChannel() const noexcept { return monoChannel; }

    //==============================================================================
    /** Voice mode from the parameter's raw value (truncated, kept in 0..4). */
    static int modeFromRaw (float raw) noexcept;

    /** Stack count from the parameter's raw value (truncated, then 1..4). */
    static int stackCountFromRaw (float raw) noexcept;

    static float velocityFromByte (int byte) noexcept { return (float) byte / 127.0f; }
    static juce::uint8 velocityToByte (float velocity) noexcept;

private:
    void resetNotes() noexcept;
    void revoice (int fromCount, int toCount, juce::MidiBuffer& out);
    void routeMono (const juce::MidiBuffer& input, int numSamples, juce::MidiBuffer& out);
    void routeLayers (const juce::MidiBuffer& input, int numSamples, int stackCount, juce::MidiBuffer& out);
    void removeFromStack (int note) noexcept;
    void addLegatoMove (int sample, int note, float velocity);
    void add (juce::MidiBuffer& out, const juce::uint8* data, int numBytes, int sample);

    Bookkeeping notes;
    std::vector<LegatoMove> legatoMoves;
    int monoChannel = 1;
    int eventsAdded = 0;
    bool monoVoiceSounding = true;
};
