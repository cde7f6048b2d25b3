// Note start, legato, controllers, rate changes and block-size independence.

#include <gtest/gtest.h>

#include "voice/ModMatrix.h"
#include "voice/VoiceRig.h"

#include <cmath>

namespace zelv::test
{
namespace
{
// Modes 1, 2 and 3 limit playing to voice 0, while modes 0 and 4 let all three voices accept the
// sound. Voice 0 must accept it in every mode.
TEST (VoiceLifecycle, MonoModesPlayOnVoiceZeroOnly)
{
    struct Case
    {
        int mode;
        bool othersPlay;
    };
    for (const auto c : { Case { 0, true }, Case { 1, false }, Case { 2, false }, Case { 3, false }, Case { 4, true } })
    {
        VoiceRig rig (96000.0, 3);
        rig.set ("voice_mode", (float) c.mode);
        OrviksynthSound sound;
        EXPECT_TRUE (rig.voice (0).canPlaySound (&sound)) << c.mode;
        EXPECT_EQ (rig.voice (1).canPlaySound (&sound), c.othersPlay) << c.mode;
        EXPECT_EQ (rig.voice (2).canPlaySound (&sound), c.othersPlay) << c.mode;
    }
}

// Each case moves one controller and reads the member it should write through a pointer to member.
// This lets one loop cover volume, expression, pan, resonance, both envelope scales and cutoff.
TEST (VoiceLifecycle, ControllersMapToTheirRanges)
{
    struct Case
    {
        int controller;
        int value;
        float OrviksynthVoice::*member;
        float expected;
    };
    // The pairs pin the ends of each mapping. Pan fits (value − 64) / 63, so 0 gives −64/63 and
    // 127 gives 1. Cutoff fits (value − 64) / 32, so 0 gives −2 and 127 gives 63/32.
    const Case cases[] = {
        { 7, 127, &OrviksynthVoice::ccVolume, 1.0f },
        { 7, 0, &OrviksynthVoice::ccVolume, 0.0f },
        { 11, 64, &OrviksynthVoice::ccExpression, 64.0f / 127.0f },
        { 10, 0, &OrviksynthVoice::ccPan, -64.0f / 63.0f },
        { 10, 127, &OrviksynthVoice::ccPan, 1.0f },
        { 71, 0, &OrviksynthVoice::ccResonance, -1.0f },
        { 72, 96, &OrviksynthVoice::ccReleaseScale, 2.0f },
        { 73, 32, &OrviksynthVoice::ccAttackScale, 0.5f },
        { 74, 0, &OrviksynthVoice::ccCutoff, -2.0f },
        { 74, 127, &OrviksynthVoice::ccCutoff, 63.0f / 32.0f },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig (96000.0);
        rig.voice().controllerMoved (c.controller, c.value);
        EXPECT_FLOAT_EQ (rig.voice().*(c.member), c.expected) << "controller " << c.controller << " = " << c.value;
    }
    // Controller 1 must leave every voice member alone, so volume keeps its starting value of 1.
    VoiceRig rig (96000.0);
    rig.voice().controllerMoved (1, 0); // not the voice's
    EXPECT_FLOAT_EQ (rig.voice().ccVolume, 1.0f);
}

// Note stamps and the MIDI state's note-on counter both count from 1 in the order the notes start.
TEST (VoiceLifecycle, NoteStartSetsStampVelocityAndSharedFrequency)
{
    VoiceRig rig (96000.0, 2);
    rig.noteOn (69, 0.5f);
    rig.noteOn (81, 1.0f);
    auto& first = rig.voice (0);
    auto& second = rig.voice (1);
    EXPECT_EQ (first.noteStamp, 1);
    EXPECT_EQ (second.noteStamp, 2);
    EXPECT_EQ (rig.midiState.noteOnCounter, 2u);
    // Velocity 0.5 is shaped to 0.5^1.2 ≈ 0.4353 for the level, and the raw velocity is kept
    // beside it.
    EXPECT_NEAR (first.velocityCurve, 0.4353f, 1.0e-4f);
    EXPECT_FLOAT_EQ (first.velocity, 0.5f);
    EXPECT_FLOAT_EQ (second.velocityCurve, 1.0f);
    EXPECT_TRUE (first.gate);
    // The shared last frequency follows the latest note: 81 is 880 Hz. Each voice keeps its own
    // frequency, here 440 Hz for note 69.
    EXPECT_DOUBLE_EQ (rig.sharedLastFreq, 880.0);
    EXPECT_DOUBLE_EQ (first.noteFreq, 440.0);
    rig.noteOff (69);
    EXPECT_FALSE (first.gate);
}

// After 0.2 s, the 0.05 s attack and 0.01 s decay have settled at sustain 0.5. A legato move to 64
// then changes the pitch, but note 60 stays the playing note.
TEST (VoiceLifecycle, LegatoInMonoRestartsAndInLegatoContinues)
{
    for (const int mode : { 1, 2 })
    {
        SCOPED_TRACE (mode == 1 ? "Mono" : "Legato");
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("voice_mode", (float) mode);
        rig.set ("attack", 0.05f);
        rig.set ("sustain", 0.5f);
        rig.set ("decay", 0.01f);
        rig.noteOn (60, 1.0f);
        rig.render (rig.samples (0.2));
        auto& v = rig.voice();
        EXPECT_NEAR (v.envAmpValue, 0.5f, 1.0e-4f);
        v.legatoTo (64, 0.5f);
        rig.render (16);
        EXPECT_EQ (v.getCurrentlyPlayingNote(), 60);
        EXPECT_FLOAT_EQ (v.velocity, 0.5f);
        // Note 64 is five semitones under 69, so its frequency is 440 × 2^(−5/12).
        EXPECT_NEAR (v.noteFreq, 440.0 * std::pow (2.0, -5.0 / 12.0), 1.0e-9);
        // Mono restarts the attack from the current 0.5 and reshapes the curve for the new
        // velocity 0.5. Legato keeps the envelope and the first note's curve of 1.0.
        if (mode == 1)
        {
            EXPECT_GT (v.envAmpValue, 0.5f); // the attack starts again from the current level
            EXPECT_NEAR (v.velocityCurve, 0.4353f, 1.0e-4f);
        }
        else
        {
            EXPECT_NEAR (v.envAmpValue, 0.5f, 1.0e-4f);
            EXPECT_FLOAT_EQ (v.velocityCurve, 1.0f);
        }
    }
}

// The 0.5 s glide from 60 to 72 is part-way through when the move to 84 comes. The new glide is
// measured from 72, the previous target, so it is exactly −1 octave, not the distance from the
// current pitch.
TEST (VoiceLifecycle, LegatoDuringAGlideStartsFromThePreviousTarget)
{
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.set ("voice_mode", 2);
    rig.set ("glide_time", 0.5f);
    rig.noteOn (60);
    auto& v = rig.voice();
    v.legatoTo (72, 1.0f);
    rig.render (1000);
    v.legatoTo (84, 1.0f);
    EXPECT_NEAR (v.glide.getOctaves(), -1.0, 1.0e-9);
}

// Both rate setters refuse zero and negative rates. A valid rescale reaches the oscillators and
// the smoothing coefficient, where 1920 samples are 10 ms at 192 kHz.
TEST (VoiceLifecycle, RateChangesAreGuarded)
{
    VoiceRig rig (96000.0);
    auto& v = rig.voice();
    v.setCurrentPlaybackSampleRate (0.0);
    v.setCurrentPlaybackSampleRate (-48000.0);
    EXPECT_EQ (v.getSampleRate(), 96000.0);
    v.rescaleSampleRate (0.0);
    EXPECT_EQ (v.getSampleRate(), 96000.0);
    v.rescaleSampleRate (192000.0);
    EXPECT_EQ (v.getSampleRate(), 192000.0);
    EXPECT_DOUBLE_EQ (v.oscillators.getSampleRate(), 192000.0);
    EXPECT_NEAR (v.smoothCoeff, 1.0 - std::exp (-1.0 / 1920.0), 1.0e-7);
}

// A 0.1 s attack is 9600 samples at 96 kHz. After 96 samples the level has therefore risen in a
// straight line from zero to 0.01.
TEST (VoiceLifecycle, FirstNoteAfterConstructionStartsWithItsAttack)
{
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.set ("attack", 0.1f);
    rig.noteOn (69);
    rig.render (96);
    EXPECT_NEAR (rig.voice().envAmpValue, 96.0f / 9600.0f, 1.0e-4f);
}

// Without drift (which moves per block by design) the render does not depend
// on how the synthesiser divides it.
TEST (VoiceLifecycle, RenderDoesNotDependOnTheBlockSizes)
{
    for (const int mode : { 0, 2 })
    {
        // Each render plays 8192 samples, moves legato to 55, releases note 48 and plays 8192
        // more. It then joins both halves into one 16384-sample buffer.
        auto render = [mode] (int blockSize)
        {
            VoiceRig rig (192000.0);
            rig.set ("voice_mode", (float) mode);
            rig.set ("osc1_level", 0.0f);
            rig.set ("sub_on", 1.0f);
            rig.set ("sub_fix", 1.0f);
            rig.set ("filter_env_amount", 0.5f);
            rig.set ("lfo1_depth", 1.0f);
            rig.setSlot (1, 1, moddest::cutoff, 0.3f);
            rig.setSlot (2, 2, moddest::oscLevel, 0.3f);
            rig.noteOn (48, 0.9f);
            auto out = rig.render (8192, 6, blockSize);
            rig.voice().legatoTo (55, 0.6f);
            rig.noteOff (48);
            auto tail = rig.render (8192, 6, blockSize);
            out.setSize (6, 16384, true);
            for (int ch = 0; ch < 6; ++ch)
                out.copyFrom (ch, 8192, tail, ch, 0, 8192);
            return out;
        };
        // The reference renders each half in a single call. Blocks of 512, 97 (which does not
        // divide 8192) and 1 must match its channel 0 bit for bit.
        const auto reference = render (16384);
        for (const int blockSize : { 512, 97, 1 })
        {
            const auto split = render (blockSize);
            for (int i = 0; i < 16384; ++i)
                ASSERT_EQ (split.getSample (0, i), reference.getSample (0, i))
                    << "mode " << mode << ", blocks of " << blockSize << ", sample " << i;
        }
    }
}

TEST (VoiceLifecycle, LevelFollowsVelocitySensitivityAndControllers)
{
    struct Case
    {
        float velocity;
        float sensitivity;
        int cc7;
        int cc11;
        float expected;
    };
    // The expected level is level × (sens × velocity^1.2 + 1 − sens) × cc7/127 × cc11/127. For
    // example, velocity 0.5 at sensitivity 0.5 gives 0.8 × (0.5 × 0.4353 + 0.5) ≈ 0.574.
    const float curveHalf = std::pow (0.5f, 1.2f);
    const Case cases[] = {
        { 0.5f, 0.0f, 127, 127, 0.8f },
        { 0.5f, 1.0f, 127, 127, 0.8f * curveHalf },
        { 0.5f, 0.5f, 127, 127, 0.8f * (0.5f * curveHalf + 0.5f) },
        { 1.0f, 1.0f, 64, 127, 0.8f * 64.0f / 127.0f },
        { 1.0f, 1.0f, 127, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig (96000.0);
        rig.set ("level", 0.8f);
        rig.set ("velocity_sens", c.sensitivity);
        rig.noteOn (60, c.velocity);
        // The controllers are sent after the note starts and before the render, so the block
        // set-up sees them.
        rig.controller (7, c.cc7);
        rig.controller (11, c.cc11);
        rig.render (256);
        EXPECT_NEAR (rig.voice().getBlockSetup().levelTarget, c.expected, 1.0e-5f)
            << c.velocity << " " << c.sensitivity << " " << c.cc7 << " " << c.cc11;
    }
}
} // namespace
} // namespace zelv::test
