// The voice-mode router on its own: what the synthesiser and the mono voice
// are told for each sequence of incoming MIDI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processor/VoiceModeRouter.h"

namespace
{
using Mode = VoiceModeRouter::Mode;

// A MIDI message and its sample position in the input block.
struct In
{
    int sample;
    juce::MidiMessage message;
};

// Velocity is cast to a byte so the noteOn overload taking 0 to 127 is used rather than the float
// one.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage cc (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

// Test double for the router's synth interface: it logs each allNotesOff as text such as
// "allNotesOff 7 cut", and reports the mono voice as sounding from a flag that tests can flip.
struct RecordingSynth : VoiceModeRouter::SynthControl
{
    void allNotesOff (int channel, bool allowTailOff) override
    {
        calls.push_back ("allNotesOff " + std::to_string (channel) + (allowTailOff ? " tail" : " cut"));
    }
    bool isMonoVoiceSounding() const override { return monoSounding; }
    std::vector<std::string> calls;
    // True by default, so glides act on a live voice; set false to model a voice the synthesiser
    // has already freed.
    bool monoSounding = true;
};

// Gives each routed event a short text, such as "on 60/1 v100", "off 60/1", "cc74/2" or "bend/3",
// so that expected outputs compare as plain strings; any other message becomes "other".
std::string describe (const juce::uint8* data, int numBytes)
{
    const juce::MidiMessage m (data, numBytes);
    const auto channel = std::to_string (m.getChannel());
    if (m.isNoteOn())
        return "on " + std::to_string (m.getNoteNumber()) + "/" + channel + " v" + std::to_string (m.getVelocity());
    if (m.isNoteOff())
        return "off " + std::to_string (m.getNoteNumber()) + "/" + channel;
    if (m.isController())
        return "cc" + std::to_string (m.getControllerNumber()) + "/" + channel;
    if (m.isPitchWheel())
        return "bend/" + channel;
    return "other";
}

// Holds the bookkeeping the processor would own, and turns each routed block
// into one trace: voice events and glides in the order the render applies them.
struct Harness
{
    // The router receives this state when it is built, and the tests read it after routing to see
    // what it kept; these members are declared before router so they exist when its initializer
    // runs.
    std::vector<std::pair<int, float>> noteStack;
    int lastNote = -1, lastVoiceMode = -1, lastStackCount = -1;
    float heldVelocity[128] {};
    VoiceModeRouter router { { noteStack, lastNote, lastVoiceMode, lastStackCount, heldVelocity } };
    RecordingSynth synth;
    juce::MidiBuffer voiceEvents;

    // The router is prepared once, before any block is routed.
    Harness() { router.prepare (64); }

    // Routes one input block at the given mode and stack count and returns the output as a trace;
    // withPositions adds "@sample" to each entry.
    std::vector<std::string> block (int mode, int stackCount, std::vector<In> events, int numSamples = 512,
                                    bool withPositions = false)
    {
        juce::MidiBuffer input;
        for (const auto& e : events)
            input.addEvent (e.message, e.sample);

        router.route (input, numSamples, mode, stackCount, voiceEvents, synth);

        std::vector<std::string> trace;
        // Glides are reported apart from voice events; eventsBefore counts the voice events that
        // come before each one, and the loop below uses it to merge the two into one ordered
        // trace.
        const auto& moves = router.getLegatoMoves();
        size_t move = 0;
        int index = 0;
        // Emits every glide whose eventsBefore is at most beforeIndex; a glide with eventsBefore 1
        // follows the first voice event, giving "on 60/1 v100" then "legato 64".
        auto flushMoves = [&] (int beforeIndex)
        {
            while (move < moves.size() && moves[move].eventsBefore <= beforeIndex)
            {
                trace.push_back ("legato " + std::to_string (moves[move].note)
                                 + (withPositions ? " @" + std::to_string (moves[move].sample) : ""));
                ++move;
            }
        };

        for (const auto m : voiceEvents)
        {
            flushMoves (index);
            trace.push_back (describe (m.data, m.numBytes)
                             + (withPositions ? " @" + std::to_string (m.samplePosition) : ""));
            ++index;
        }
        // Flushes glides that follow the last voice event, or all of them when the block produced
        // no voice events.
        flushMoves (index);
        return trace;
    }
};

using Trace = std::vector<std::string>;

//==============================================================================
struct MonoCase
{
    const char* name;
    std::vector<In> events;
    Trace expected;
};

// Every case runs in mono, legato and unisonMono at stack count 1, each on a fresh harness, and
// must give the same trace in all three.
TEST (VoiceModeRouter, MonoNoteStackSequences)
{
    const std::vector<MonoCase> cases = {
        { "glide up and back, release the first key last",
          { { 0, on (60) }, { 10, on (64) }, { 20, off (64) }, { 30, off (60) } },
          { "on 60/1 v100", "legato 64", "legato 60", "off 60/1" } },
        { "release the first key while the second is held",
          { { 0, on (60) }, { 10, on (64) }, { 20, off (60) }, { 30, off (64) } },
          { "on 60/1 v100", "legato 64", "legato 64", "off 60/1" } },
        { "the only held note pressed again restarts it",
          { { 0, on (60) }, { 10, on (60, 90) } },
          { "on 60/1 v100", "on 60/1 v90" } },
        { "velocity 0 note-on releases",
          { { 0, on (60) }, { 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) } },
          { "on 60/1 v100", "off 60/1" } },
        { "a release before any mono note is dropped", { { 0, off (60) } }, {} },
        { "released on another channel than pressed: the voice still stops",
          { { 0, on (60, 100, 1) }, { 10, off (60, 2) } },
          { "on 60/1 v100", "off 60/1" } },
        { "keys on two channels: the final release targets the starting channel",
          { { 0, on (60, 100, 3) }, { 10, on (64, 100, 5) }, { 20, off (60, 3) }, { 30, off (64, 5) } },
          { "on 60/3 v100", "legato 64", "legato 64", "off 60/3" } },
        { "controllers and bends pass unchanged",
          { { 0, cc (7, 10, 2) }, { 5, juce::MidiMessage::pitchWheel (3, 100) } },
          { "cc7/2", "bend/3" } },
        { "a chord in one block: the newest key glides after the start",
          { { 0, on (60) }, { 0, on (64) }, { 0, on (67) } },
          { "on 60/1 v100", "legato 64", "legato 67" } },
    };

    for (const auto& c : cases)
    {
        for (int mode : { Mode::mono, Mode::legato, Mode::unisonMono })
        {
            Harness h;
            EXPECT_EQ (h.block (mode, 1, c.events), c.expected) << c.name << " (mode " << mode << ")";
        }
    }
}

// A release for key 72, never held, still ends the sounding note 60, and lastNote stays 60.
TEST (VoiceModeRouter, MonoNoteOffForUnheldNoteStillTargetsLastNote)
{
    Harness h;
    h.block (Mode::mono, 1, { { 0, on (60) }, { 10, off (60) } });
    EXPECT_EQ (h.block (Mode::mono, 1, { { 0, off (72) } }), (Trace { "off 60/1" }));
    EXPECT_EQ (h.lastNote, 60);
}

TEST (VoiceModeRouter, GlidesCarryTheirPositionAndOrder)
{
    Harness h;
    // Positions show each glide at its own event's sample: the note-on at 5, the glides at 100 and
    // 300.
    const auto trace = h.block (Mode::legato, 1, { { 5, on (60) }, { 100, on (64) }, { 300, off (64) } }, 512, true);
    EXPECT_EQ (trace, (Trace { "on 60/1 v100 @5", "legato 64 @100", "legato 60 @300" }));

    const auto& moves = h.router.getLegatoMoves();
    ASSERT_EQ (moves.size(), 2u);
    // The first glide follows one voice event, the note-on, and carries velocity 100 scaled to
    // 100/127.
    EXPECT_EQ (moves[0].eventsBefore, 1);
    EXPECT_FLOAT_EQ (moves[0].velocity, 100.0f / 127.0f);
}

TEST (VoiceModeRouter, AllOffOnTheMonoChannelForgetsHeldKeys)
{
    for (int controller : { 120, 123 })
    {
        Harness h;
        h.block (Mode::mono, 1, { { 0, on (60) }, { 10, on (64) } });

        // All-off on another channel leaves the voice and its keys alone.
        EXPECT_EQ (h.block (Mode::mono, 1, { { 0, cc (controller, 0, 2) }, { 10, on (67) } }),
                   (Trace { "cc" + std::to_string (controller) + "/2", "legato 67" }));

        // On the voice's channel the next key starts a fresh note instead of gliding a silent voice.
        EXPECT_EQ (h.block (Mode::mono, 1, { { 0, cc (controller, 0, 1) }, { 10, on (72) } }),
                   (Trace { "cc" + std::to_string (controller) + "/1", "on 72/1 v100" }));
        // After the all-off on channel 1, the held 60, 64 and 67 are forgotten, so only 72 is on
        // the stack.
        EXPECT_EQ (h.noteStack.size(), 1u);
        EXPECT_EQ (h.block (Mode::mono, 1, { { 0, off (72) } }), (Trace { "off 72/1" }));
    }
}

TEST (VoiceModeRouter, AMonoVoiceThatEndedByItselfIsStartedAfreshNotMoved)
{
    for (int mode : { Mode::mono, Mode::legato, Mode::unisonMono })
    {
        Harness h;
        h.block (mode, 1, { { 0, on (60) }, { 10, on (64) } });

        // The envelope decayed to silence and the synthesiser freed the voice while both keys are held.
        h.synth.monoSounding = false;
        // With the voice freed, releasing 64 emits nothing at all.
        EXPECT_EQ (h.block (mode, 1, { { 0, off (64) } }), Trace {}) << "no glide of a free voice";
        EXPECT_EQ (h.block (mode, 1, { { 0, on (67, 90, 2) }, { 10, on (69) } }),
                   (Trace { "on 67/2 v90", "legato 69" }))
            << "the next key starts a tracked note, later keys glide it";
        // lastNote follows the freshly started 67, pressed on channel 2.
        EXPECT_EQ (h.lastNote, 67);
        h.synth.monoSounding = true;
        // Releasing 69 glides to 67, releasing 67 glides to 60, and releasing 60 ends the voice on
        // note 67, channel 2, the note and channel that started it.
        EXPECT_EQ (h.block (mode, 1, { { 0, off (69) }, { 5, off (67) }, { 10, off (60) } }),
                   (Trace { "legato 67", "legato 60", "off 67/2" }));
    }
}

//==============================================================================
TEST (VoiceModeRouter, LayersCopyNotesOntoStackChannels)
{
    Harness h;
    // At stack count 3, a note-on from channel 9 is copied to channels 1 to 3; the note-offs and,
    // on the next line, the controller go to all four channels.
    EXPECT_EQ (
        h.block (Mode::poly, 3, { { 0, on (60, 100, 9) }, { 10, off (60, 9) } }),
        (Trace { "on 60/1 v100", "on 60/2 v100", "on 60/3 v100", "off 60/1", "off 60/2", "off 60/3", "off 60/4" }));
    EXPECT_EQ (h.block (Mode::poly, 3, { { 0, cc (74, 10, 6) } }), (Trace { "cc74/1", "cc74/2", "cc74/3", "cc74/4" }));

    // System messages pass once.
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x01, 0xf7 };
    // A system-exclusive message is passed through once, not per channel.
    EXPECT_EQ (h.block (Mode::stack, 3, { { 0, juce::MidiMessage (sysex, 4) } }).size(), 1u);
}

TEST (VoiceModeRouter, StackCountChangesRevoiceHeldNotesInOrder)
{
    Harness h;
    // Three notes held at stack count 1, pressed in the order 67, 60, 64.
    h.block (Mode::stack, 1, { { 0, on (67, 127) }, { 0, on (60, 64) }, { 0, on (64, 1) } });

    // Raising the count to 3 adds layers 2 and 3 at sample 0 in ascending note order, not pressing
    // order, with each note's own velocity; the new 72 then sounds at 50 on all three channels.
    EXPECT_EQ (h.block (Mode::stack, 3, { { 50, on (72) } }, 512, true),
               (Trace { "on 60/2 v64 @0", "on 60/3 v64 @0", "on 64/2 v1 @0", "on 64/3 v1 @0", "on 67/2 v127 @0",
                        "on 67/3 v127 @0", "on 72/1 v100 @50", "on 72/2 v100 @50", "on 72/3 v100 @50" }));

    // Lowering to 2 releases only layer 3 of each held note; the repeated call shows the change is
    // applied once.
    EXPECT_EQ (h.block (Mode::stack, 2, {}), (Trace { "off 60/3", "off 64/3", "off 67/3", "off 72/3" }));
    EXPECT_EQ (h.block (Mode::stack, 2, {}), Trace {});
}

TEST (VoiceModeRouter, AllOffInLayerModesLeavesNoStaleLayers)
{
    Harness h;
    h.block (Mode::poly, 1, { { 0, on (60) }, { 0, on (64) } });
    // An all-notes-off on channel 5 goes out on channels 1 to 4.
    EXPECT_EQ (h.block (Mode::poly, 1, { { 0, cc (123, 0, 5) } }),
               (Trace { "cc123/1", "cc123/2", "cc123/3", "cc123/4" }));

    // The silenced notes are not brought back as new layers.
    EXPECT_EQ (h.block (Mode::poly, 4, {}), Trace {});
}

TEST (VoiceModeRouter, ModeChangeReleasesEverythingAndForgetsKeys)
{
    Harness h;
    h.block (Mode::poly, 2, { { 0, on (60) }, { 0, on (64) } });
    h.synth.calls.clear();

    // Switching from poly to mono sends one tail-off allNotesOff to every channel, and the release
    // of 60, held in poly, emits nothing.
    EXPECT_EQ (h.block (Mode::mono, 2, { { 0, off (60) } }), Trace {});
    EXPECT_EQ (h.synth.calls, (std::vector<std::string> { "allNotesOff 0 tail" }));
    EXPECT_EQ (h.block (Mode::mono, 2, { { 0, on (67) } }), (Trace { "on 67/1 v100" }));

    // And back: the mono stack is dropped, so the held 67 no longer glides anything.
    h.synth.calls.clear();
    EXPECT_EQ (h.block (Mode::stack, 2, { { 0, off (67) } }),
               (Trace { "off 67/1", "off 67/2", "off 67/3", "off 67/4" }));
    // The switch back makes one more synth call, empties the note stack, clears lastNote and
    // records the stack count of 2.
    EXPECT_EQ (h.synth.calls.size(), 1u);
    EXPECT_TRUE (h.noteStack.empty());
    EXPECT_EQ (h.lastNote, -1);
    EXPECT_EQ (h.lastStackCount, 2);

    // A stack change in the first block of a mode does not re-voice anything.
    h.block (Mode::stack, 2, { { 0, on (50) } });
    EXPECT_EQ (h.block (Mode::poly, 4, {}), Trace {});
}

// A fresh router's first block sends one tail-off allNotesOff for channel 0 and records the mode.
TEST (VoiceModeRouter, FirstBlockResetsAndStackChangesInMonoAreIgnored)
{
    Harness h;
    h.block (Mode::poly, 1, {});
    EXPECT_EQ (h.synth.calls, (std::vector<std::string> { "allNotesOff 0 tail" }));
    EXPECT_EQ (h.lastVoiceMode, Mode::poly);

    Harness m;
    m.block (Mode::mono, 1, { { 0, on (60) } });
    // In mono a change of stack count emits nothing, but the new count is still recorded.
    EXPECT_EQ (m.block (Mode::mono, 4, {}), Trace {});
    EXPECT_EQ (m.lastStackCount, 4);
}

//==============================================================================
TEST (VoiceModeRouter, EventPositionsStayInsideTheBlock)
{
    struct Case
    {
        int numSamples;
        int eventSample;
        int expected;
    };
    // Positions are clamped into the block, and a zero-length block keeps position 0: 9000 in a
    // 512-sample block becomes 511, and 7 in a one-sample block becomes 0.
    for (const auto& c : std::vector<Case> {
             { 512, 511, 511 }, { 512, 512, 511 }, { 512, 9000, 511 }, { 0, 0, 0 }, { 0, 40, 0 }, { 1, 7, 0 } })
    {
        for (int mode : { Mode::poly, Mode::mono })
        {
            Harness h;
            const auto trace = h.block (mode, 1, { { c.eventSample, on (60) } }, c.numSamples, true);
            ASSERT_EQ (trace.size(), 1u);
            EXPECT_EQ (trace[0], "on 60/1 v100 @" + std::to_string (c.expected))
                << c.numSamples << " " << c.eventSample;
        }
    }
}

TEST (VoiceModeRouter, DenseInputKeepsEveryEvent)
{
    Harness h;
    std::vector<In> events;
    // 150 note-ons and 150 note-offs in turn; each odd i releases the note the previous even i
    // pressed, since 20 + ((i - 1) % 90) matches it.
    for (int i = 0; i < 300; ++i)
        events.push_back ({ i, (i % 2 == 0) ? on (20 + (i % 90)) : off (20 + ((i - 1) % 90)) });

    h.block (Mode::stack, 4, events);
    // Note-ons copy to four channels, note-offs always to four.
    EXPECT_EQ (h.voiceEvents.getNumEvents(), 300 * 4);
}

//==============================================================================
TEST (VoiceModeRouter, ControllerPrePass)
{
    struct Case
    {
        juce::MidiMessage message;
        float modWheel, aftertouch, reverbSend;
        const char* call;
    };
    const std::vector<Case> cases = {
        { cc (1, 127), 1.0f, 0.0f, 1.0f, nullptr },
        { cc (1, 64), 64.0f / 127.0f, 0.0f, 1.0f, nullptr },
        { cc (91, 0), 0.0f, 0.0f, 0.0f, nullptr },
        { cc (91, 127), 0.0f, 0.0f, 1.0f, nullptr },
        { juce::MidiMessage::channelPressureChange (2, 100), 0.0f, 100.0f / 127.0f, 1.0f, nullptr },
        { juce::MidiMessage::aftertouchChange (3, 60, 50), 0.0f, 50.0f / 127.0f, 1.0f, nullptr },
        { cc (120, 0, 7), 0.0f, 0.0f, 1.0f, "allNotesOff 7 cut" },
        { cc (123, 0, 9), 0.0f, 0.0f, 1.0f, "allNotesOff 9 tail" },
        { cc (74, 0), 0.0f, 0.0f, 1.0f, nullptr },
    };

    for (const auto& c : cases)
    {
        SharedMidiState state;
        // The send starts at 1, so a CC91 of 0 shows up as a change.
        float send = 1.0f;
        RecordingSynth synth;
        juce::MidiBuffer events;
        events.addEvent (c.message, 3);

        VoiceModeRouter::applyControllers (events, state, send, synth);
        EXPECT_FLOAT_EQ (state.modWheel, c.modWheel) << c.message.getDescription();
        EXPECT_FLOAT_EQ (state.aftertouch, c.aftertouch) << c.message.getDescription();
        EXPECT_FLOAT_EQ (send, c.reverbSend) << c.message.getDescription();
        EXPECT_EQ (synth.calls, c.call ? std::vector<std::string> { c.call } : std::vector<std::string> {});
    }

    // Both pressure kinds write one field; the last event of the block wins.
    SharedMidiState state;
    float send = 1.0f;
    RecordingSynth synth;
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::channelPressureChange (1, 10), 0);
    events.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 20), 5);
    VoiceModeRouter::applyControllers (events, state, send, synth);
    EXPECT_FLOAT_EQ (state.aftertouch, 20.0f / 127.0f);
}

// Only a note-on with nonzero velocity counts: a velocity-0 note-on, a note-off and a controller
// don't, while velocity 1 does.
TEST (VoiceModeRouter, NoteOnFlagIgnoresVelocityZero)
{
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0);
    events.addEvent (off (61), 1);
    events.addEvent (cc (1, 3), 2);
    EXPECT_FALSE (VoiceModeRouter::containsNoteOn (events));

    events.addEvent (on (62, 1), 3);
    EXPECT_TRUE (VoiceModeRouter::containsNoteOn (events));
}

// modeFromRaw truncates 2.9 and maps NaN to poly; stackCountFromRaw truncates and clamps to 1 to
// 4; velocityToByte rounds, so 0.5 gives 64, clamps 1.2 to 127, and round-trips 77 through
// velocityFromByte.
TEST (VoiceModeRouter, RawValueConversions)
{
    EXPECT_EQ (VoiceModeRouter::modeFromRaw (2.9f), Mode::legato);
    EXPECT_EQ (VoiceModeRouter::modeFromRaw (std::nanf ("")), Mode::poly);
    EXPECT_EQ (VoiceModeRouter::stackCountFromRaw (0.0f), 1);
    EXPECT_EQ (VoiceModeRouter::stackCountFromRaw (3.99f), 3);
    EXPECT_EQ (VoiceModeRouter::stackCountFromRaw (9.0f), 4);
    EXPECT_EQ (VoiceModeRouter::velocityToByte (0.5f), 64);
    EXPECT_EQ (VoiceModeRouter::velocityToByte (1.2f), 127);
    EXPECT_EQ (VoiceModeRouter::velocityToByte (VoiceModeRouter::velocityFromByte (77)), 77);
}
} // namespace
