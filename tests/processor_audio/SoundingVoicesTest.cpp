// The audio path with sounding voices: block-size independence, the
// oversampling switch, the mono modes and a long random soak.
#include "processor_audio/AudioTestSupport.h"

#include <cmath>
#include <string>

namespace zelv::test
{
namespace
{
// Sample rate for every render in this file; the 240-sample ramp bound and the expected pitches
// below assume 48 kHz.
constexpr double rate = 48000.0;

// An event at an absolute sample index across a whole render; renderWithBlocks turns it into an
// offset inside whichever block covers it.
struct Timed
{
    int sample;
    juce::MidiMessage message;
};

class SoundingVoices : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
        // Each test starts from default parameter values on a freshly made processor, so settings
        // from one test don't carry into the next.
        resetToDefaults (*processor);
    }

    // A patch without random start phases: the sub oscillator alone, restarted per note.
    static void deterministicPatch (OrviksynthAudioProcessor& p)
    {
        // Writes to the processor passed in, not the fixture's, so the block-size test can
        // configure the standalone processors it builds per render.
        resetToDefaults (p);
        setRaw (p, "osc1_level", 0.0f);
        setRaw (p, "sub_on", 1.0f);
        setRaw (p, "sub_fix", 1.0f);
        setRaw (p, "sub_wave", 0.0f);
    }

    // One sine at the note's pitch.
    void sinePatch()
    {
        // Full-level wave 0 with the cutoff at 20 kHz, so the zero-crossing frequency measured
        // later follows the note's pitch.
        setParam ("osc1_wave", 0.0f);
        setParam ("osc1_level", 1.0f);
        setParam ("filter_cutoff", 20000.0f);
    }

    // Renders total samples in the given block sizes (cycled), with events at absolute positions.
    static juce::AudioBuffer<float> renderWithBlocks (OrviksynthAudioProcessor& p, int total,
                                                      const std::vector<int>& blockSizes,
                                                      const std::vector<Timed>& events)
    {
        // all collects the joined output; block is resized per chunk, and setSize here neither
        // keeps old content nor reallocates when shrinking, hence the clear that follows.
        juce::AudioBuffer<float> all (2, total), block;
        int pos = 0;
        for (size_t b = 0; pos < total; ++b)
        {
            // Block sizes cycle by index b, and the last chunk is clipped to what remains; a 0
            // entry, as in {1024, 0, 512}, makes a zero-length processBlock call that must not
            // change the output.
            const int n = std::min (blockSizes[b % blockSizes.size()], total - pos);
            block.setSize (2, n, false, false, true);
            block.clear();
            juce::MidiBuffer midi;
            // Each event goes only into the block whose range [pos, pos + n) holds it, at offset
            // sample - pos; with 256-sample blocks, the event at 1000 lands in the block starting
            // at 768, at offset 232.
            for (const auto& e : events)
                if (e.sample >= pos && e.sample < pos + n)
                    midi.addEvent (e.message, e.sample - pos);
            p.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                all.copyFrom (ch, pos, block, ch, 0, n);
            pos += n;
        }
        return all;
    }

    std::vector<float> renderChannel (int total, int blockSize = 512)
    {
        // Renders silence-in with no MIDI and keeps only channel 0.
        return channelOf (renderWithBlocks (*processor, total, { blockSize }, {}), 0);
    }
};

TEST_F (SoundingVoices, OneLongBlockEqualsSmallerBlocks)
{
    const std::vector<Timed> events = {
        { 100, noteOn (48, 0.9f) },
        { 1000, noteOn (55, 0.6f) },
        { 2500, noteOff (48) },
        { 3100, noteOn (60, 1.0f) },
        { 5000, noteOff (55) },
        { 6000, noteOff (60) },
        { 6400, juce::MidiMessage::controllerEvent (1, 74, 20) },
        { 7000, noteOn (43, 0.5f) },
    };
    const int total = 8192;

    // A new processor per render, so no state from an earlier split leaks into the comparison; 512
    // is passed as the prepared block size even when the reference renders 8192 samples in one
    // call.
    auto render = [&] (const std::vector<int>& blocks, int voiceMode)
    {
        OrviksynthAudioProcessor p;
        deterministicPatch (p);
        setRaw (p, "voice_mode", (float) voiceMode);
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);
        return renderWithBlocks (p, total, blocks, events);
    };

    // The deterministic patch lets the outputs be compared for exact float equality rather than
    // within a tolerance.
    for (int voiceMode : { 0, 2 })
    {
        // Reference: all 8192 samples in a single processBlock call.
        const auto reference = render ({ total }, voiceMode);
        // Guards against two silent renders comparing equal.
        ASSERT_GT (peakOf (reference), 0.01f);

        for (const auto& blocks : std::vector<std::vector<int>> { { 512 }, { 256 }, { 1024, 0, 512 } })
        {
            const auto split = render (blocks, voiceMode);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (split.getSample (ch, i), reference.getSample (ch, i))
                        << "mode " << voiceMode << ", blocks of " << blocks[0] << ", channel " << ch << ", sample "
                        << i;
        }
    }
}

TEST_F (SoundingVoices, OversamplingSwitchFadesAndKeepsPitch)
{
    sinePatch();
    prepare (rate, 512);
    // Note 69 is A4, 440 Hz, and is held for the rest of the test.
    renderBlock (512, { { 0, noteOn (69, 1.0f) } });

    // Twenty blocks of steady tone, giving the peak and pitch that each switch is compared
    // against.
    const auto before = renderChannel (512 * 20);
    ASSERT_GT (*std::max_element (before.begin(), before.end()), 0.05f);

    // Each change of hq is expected to take two blocks: one fading the old path out, then one
    // fading in at the new oversampling factor.
    for (float hq : { 0.0f, 1.0f })
    {
        setParam ("hq", hq);
        const auto fadingOut = channelOf (renderBlock (512), 0);
        // The factor is already switched after the fading-out block: 4 with hq on, 2 with it off.
        EXPECT_EQ (processor->oversamplingFactor, hq > 0.5f ? 4 : 2);
        const auto fadingIn = channelOf (renderBlock (512), 0);

        EXPECT_EQ (fadingOut.back(), 0.0f);
        EXPECT_EQ (fadingIn.front(), 0.0f);

        // 5 ms ramps: 240 samples at 48 kHz, bounded by the steady peak.
        const float peak = *std::max_element (before.begin(), before.end());
        // Envelope bound: the sample k from the block's edge may reach at most k/240 of the steady
        // peak, plus 1e-4; at k = 120 that allows half the peak.
        for (int k = 0; k < 240; ++k)
        {
            EXPECT_LE (std::abs (fadingOut[(size_t) (511 - k)]), peak * (float) k / 240.0f + 1e-4f) << k;
            EXPECT_LE (std::abs (fadingIn[(size_t) k]), peak * (float) k / 240.0f + 1e-4f) << k;
        }
        // The first 200 samples of the fading-out block must still reach half the peak, so the
        // fade only occupies the block's tail.
        EXPECT_GT (std::abs (*std::max_element (fadingOut.begin(), fadingOut.begin() + 200,
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); })),
                   0.5f * peak);

        const auto after = renderChannel (512 * 20);
        // The pitch must match the pre-switch tone within 0.5 Hz and stay at 440 Hz within 1 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (after, rate), zeroCrossingFrequency (before, rate), 0.5);
        EXPECT_NEAR (zeroCrossingFrequency (after, rate), 440.0, 1.0);
    }
}

TEST_F (SoundingVoices, MonoModesGlideAtTheEventsPosition)
{
    sinePatch();
    for (int mode : { 1, 2, 3 })
    {
        // Each mono mode gets its own prepare and an empty warm-up block before any keys.
        setParam ("voice_mode", (float) mode);
        prepare (rate, 512);
        renderBlock (512);

        // Two keys in one buffer: the newer one sounds.
        renderBlock (512, { { 0, noteOn (60) }, { 200, noteOn (72) } });
        EXPECT_EQ (activeVoiceCount (*processor), 1);
        // A quarter second of output; note 72 is 523.25 Hz in equal temperament with A4 at 440 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (renderChannel (48000 / 4), rate), 523.25, 2.0) << mode;

        // Releasing the newer key returns to the older one.
        renderBlock (512, { { 100, noteOff (72) } });
        // The voice returns to note 60, 261.63 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (renderChannel (48000 / 4), rate), 261.63, 2.0) << mode;

        renderBlock (512, { { 0, noteOff (60) } });
        // A full second so the release ends before the voice count is checked and the next mode
        // begins.
        renderChannel (48000);
        EXPECT_EQ (activeVoiceCount (*processor), 0) << mode;
    }
}

TEST_F (SoundingVoices, MonoReleaseOnAnotherChannelStopsTheVoice)
{
    sinePatch();
    setParam ("voice_mode", 1.0f);
    prepare (rate, 512);

    // Keys pressed on channels 1 and 2, released on channels 3 and 4.
    renderBlock (512, { { 0, noteOn (60, 0.8f, 1) }, { 100, noteOn (64, 0.8f, 2) } });
    renderBlock (512, { { 0, noteOff (60, 3) }, { 50, noteOff (64, 4) } });
    const auto tail = renderChannel (48000);
    EXPECT_EQ (activeVoiceCount (*processor), 0);
    // The last sample of a second-long tail must be below 1e-5.
    EXPECT_LT (std::abs (tail.back()), 1e-5f);
}

TEST_F (SoundingVoices, MonoNoteAfterAllSoundOffSounds)
{
    sinePatch();
    for (int mode : { 1, 2, 3 })
    {
        // Controllers 120 and 123 are the MIDI All Sound Off and All Notes Off messages, both sent
        // on channel 1 where the keys were pressed.
        for (int controller : { 120, 123 })
        {
            setParam ("voice_mode", (float) mode);
            prepare (rate, 512);
            renderBlock (512, { { 0, noteOn (60) }, { 10, noteOn (64) } });
            renderBlock (512, { { 0, juce::MidiMessage::controllerEvent (1, controller, 0) } });
            renderChannel (48000);
            EXPECT_EQ (activeVoiceCount (*processor), 0) << controller;

            // The keys are still down, but the next one starts a voice of its own.
            renderBlock (512, { { 0, noteOn (67) } });
            // Note 67 must start exactly one held voice; it sounds at 392 Hz.
            EXPECT_EQ (heldVoicesPlaying (*processor, 67), 1) << "mode " << mode << ", controller " << controller;
            const auto sound = renderChannel (48000 / 4);
            EXPECT_GT (*std::max_element (sound.begin(), sound.end()), 0.05f) << controller;
            EXPECT_NEAR (zeroCrossingFrequency (sound, rate), 392.0, 2.0) << controller;

            // Releases 60 and 64 as well, which were still down from before the controller.
            renderBlock (512, { { 0, noteOff (67) }, { 0, noteOff (60) }, { 0, noteOff (64) } });
            renderChannel (48000);
            EXPECT_EQ (activeVoiceCount (*processor), 0) << controller;
        }
    }
}

// Hold a key, press a pedal, add a second key, let the pedal go, release both
// keys: in every voice mode, with either pedal and in either release order,
// every voice then ends within its release.
TEST_F (SoundingVoices, EveryVoiceEndsOnceKeysAndPedalsAreUp)
{
    // With step at 256 samples (about 5.3 ms) each voice is still in its 50 ms release at the next
    // event; the wait after the last release is 0.1 s.
    constexpr float release = 0.05f;
    // Events closer than the release, so a voice the pedal let go is still sounding at the next one.
    constexpr int step = 256;
    setParam ("release", release);
    setParam ("osc1_release", release);
    prepare (rate, 512);

    // Controller -1 means no pedal message is sent; 64 and 66 are the MIDI sustain and sostenuto
    // pedals.
    const struct
    {
        const char* name;
        int controller;
    } pedals[] = { { "no pedal", -1 }, { "sustain", 64 }, { "sostenuto", 66 } };

    // All five voice modes, 0 to 4.
    for (int mode = 0; mode <= 4; ++mode)
    {
        setParam ("voice_mode", (float) mode);

        for (const auto& pedal : pedals)
        {
            for (const bool firstPressedUpFirst : { true, false })
            {
                const auto row =
                    std::string ("mode ") + std::to_string (mode) + ", " + pedal.name
                    + (firstPressedUpFirst ? ", first-pressed key up first" : ", last-pressed key up first");

                // Key 60 down, pedal down, key 67 down, pedal up, each at offset 0 of its own
                // step-sized block.
                std::vector<juce::MidiMessage> steps { noteOn (60) };
                if (pedal.controller >= 0)
                    steps.push_back (juce::MidiMessage::controllerEvent (1, pedal.controller, 127));
                steps.push_back (noteOn (67));
                if (pedal.controller >= 0)
                    steps.push_back (juce::MidiMessage::controllerEvent (1, pedal.controller, 0));

                for (const auto& message : steps)
                    renderBlock (step, { { 0, message } });
                // Something must sound before the releases, or the zero-voice check below would
                // pass trivially.
                EXPECT_GT (activeVoiceCount (*processor), 0) << row;

                renderBlock (step, { { 0, noteOff (firstPressedUpFirst ? 60 : 67) } });
                renderBlock (step, { { 0, noteOff (firstPressedUpFirst ? 67 : 60) } });
                renderSeconds (2.0 * release);

                EXPECT_EQ (activeVoiceCount (*processor), 0) << row;
                // Besides no voice being active, the next block's output must be below 1e-5.
                EXPECT_LT (peakOf (renderBlock (512)), 1e-5f) << row;

                // A stuck voice must not leak into the next row.
                processor->synth.allNotesOff (0, false);
            }
        }
    }
}

TEST_F (SoundingVoices, MetersFollowTheOutputUntilTaken)
{
    sinePatch();
    prepare (rate, 512);
    // Zeroes the meters so the stored peak comes only from this test's blocks.
    processor->peakLeft.store (0.0f);
    processor->peakRight.store (0.0f);

    float left = 0.0f, right = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        // Note 57 in the first block only; the other nineteen render the held tone.
        const auto& out = renderBlock (512, b == 0 ? std::initializer_list<MidiEvent> { { 0, noteOn (57, 1.0f) } }
                                                   : std::initializer_list<MidiEvent> {});
        left = std::max (left, out.getMagnitude (0, 0, 512));
        right = std::max (right, out.getMagnitude (1, 0, 512));
    }
    ASSERT_GT (left, 0.05f);
    // exchange returns the stored peak and resets it to 0; it must equal exactly the largest
    // magnitude seen per channel over all twenty blocks.
    EXPECT_EQ (processor->peakLeft.exchange (0.0f), left);
    EXPECT_EQ (processor->peakRight.exchange (0.0f), right);

    const auto& next = renderBlock (512);
    // After the reset the left meter holds only the next block's peak.
    EXPECT_EQ (processor->peakLeft.load(), next.getMagnitude (0, 0, 512));
}

TEST_F (SoundingVoices, SoakWithRandomMidiAndParameters)
{
    // A fixed seed makes the soak repeat exactly from run to run.
    juce::Random random (20240611);
    prepare (rate, 512);

    struct Range
    {
        const char* id;
        float low, high;
    };
    // Each entry names a parameter and the bounds a new value is drawn from, uniformly in [low,
    // high).
    const std::vector<Range> ranges = {
        { "voice_mode", 0, 4.99f },
        { "stack_voices", 1, 4 },
        { "unison_voices", 1, 4 },
        { "unison_detune", 0, 100 },
        { "osc1_wave", 0, 5.99f },
        { "osc2_wave", 0, 5.99f },
        { "osc2_level", 0, 1 },
        { "osc1_dist_send", 0, 1 },
        { "osc1_fx_pan", -1, 1 },
        { "filter_cutoff", 20, 20000 },
        { "filter_resonance", 0.1f, 4 },
        { "filter_type", 0, 1.99f },
        { "filter_slope_lp", 0, 1.99f },
        { "glide_time", 0, 0.3f },
        { "hq", 0, 1 },
        { "fx_delay_mix", 0, 1 },
        { "fx_delay_feedback", 0, 0.95f },
        { "fx_delay_time", 0.01f, 0.5f },
        { "fx_delay_mode", 0, 2.99f },
        { "fx_reverb_mix", 0, 1 },
        { "fx_reverb_predelay", 0, 200 },
        { "fx_reverb_eq_high", -12, 12 },
        { "lfo1_depth", 0, 1 },
        { "lfo1_rate", 0.01f, 20 },
        { "mod1_source", 0, 10.99f },
        { "mod1_dest", 0, 42.99f },
        { "mod1_amount", -1, 1 },
        { "mod2_source", 0, 10.99f },
        { "mod2_dest", 35, 38.99f },
        { "mod2_amount", -1, 1 },
        { "drift_depth", 0, 1 },
        { "sub_on", 0, 1 },
        { "level", 0, 1 },
    };

    // Ten seconds, 480000 samples.
    const int total = (int) rate * 10;
    int pos = 0;
    float worst = 0.0f;
    juce::AudioBuffer<float> block;

    while (pos < total)
    {
        // One block in eight is 0 to 1499 samples long, zero included; the rest are 1 to 600; both
        // are clipped to the samples left.
        const int n =
            std::min (total - pos, random.nextInt (8) == 0 ? random.nextInt (1500) : 1 + random.nextInt (600));
        juce::MidiBuffer midi;
        // 0 to 5 events per block.
        for (int e = random.nextInt (6); --e >= 0;)
        {
            // Positions run from 0 to n + 9, so some events fall past the block's end.
            const int at = random.nextInt (std::max (n + 10, 1));
            // Notes 24 to 107 on channels 1 to 3.
            const int note = 24 + random.nextInt (84);
            const int channel = 1 + random.nextInt (3);
            // Note-ons take two of the five choices; the rest are note-off, pitch bend, or
            // controller 1 or 74 with a random value.
            switch (random.nextInt (5))
            {
                case 0:
                case 1:
                    midi.addEvent (noteOn (note, 0.05f + 0.95f * random.nextFloat(), channel), at);
                    break;
                case 2:
                    midi.addEvent (noteOff (note, channel), at);
                    break;
                case 3:
                    midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at);
                    break;
                default:
                    midi.addEvent (
                        juce::MidiMessage::controllerEvent (channel, random.nextBool() ? 1 : 74, random.nextInt (128)),
                        at);
                    break;
            }
        }

        // One block in ten changes one randomly chosen parameter.
        if (random.nextInt (10) == 0)
        {
            const auto& r = ranges[(size_t) random.nextInt ((int) ranges.size())];
            setParam (r.id, r.low + (r.high - r.low) * random.nextFloat());
        }

        block.setSize (2, n, false, false, true);
        processor->processBlock (block, midi);
        // Any NaN or infinity stops the soak, reporting the block's start sample.
        ASSERT_TRUE (allFinite (block)) << "at sample " << pos;
        worst = std::max (worst, peakOf (block));
        pos += n;
    }
    // The loudest sample over the whole soak must stay within 1.0.
    EXPECT_LE (worst, 1.0f);

    // Release every key on every channel used, and wait for the tails.
    juce::MidiBuffer releases;
    // 3 channels by 128 notes gives 384 note-offs, all at sample 0 of one block.
    for (int channel = 1; channel <= 3; ++channel)
        for (int note = 0; note < 128; ++note)
            releases.addEvent (noteOff (note, channel), 0);
    renderBlock (512, releases);
    renderSeconds (3.0);
    EXPECT_EQ (activeVoiceCount (*processor), 0);
}
} // namespace
} // namespace zelv::test
