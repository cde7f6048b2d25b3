// The global effects fed with impulses, on an effect state built without a processor.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "parameters/ParameterHost.h"
#include "processor/ProcessorEffects.h"
#include "processor_audio/EffectMembers.h"

namespace zelv::test
{
namespace
{
// A play head that reports a tempo and nothing else, so the synced delay can be given any host
// tempo, including zero, negative, NaN and infinite ones.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo) : bpm (tempo) {}

    // Only the tempo is set in the returned position; every other field stays unset.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    double bpm;
};

// Two channels that run expects to be the same length; the left one sets how many samples are
// processed.
struct Signal
{
    std::vector<float> left, right;
};

// The effect state the processor owns, built on the stack around a bare parameter store.
struct EffectRig
{
    // The members are built in this order, and effects must stay last because its initialiser
    // takes references to all the others.
    ParameterHost host;
    juce::Synthesiser synth; // no voices: the voice sources stay 0
    SharedMidiState midiState;
    float tempoBpm = 120.0f;
    EffectMembers members;
    ProcessorEffects effects { members.stateWith (host.apvts, synth, midiState, tempoBpm) };
};

class EffectsTest : public ::testing::Test
{
protected:
    // Each test starts from a new rig at default parameters, already prepared.
    void SetUp() override { freshRig(); }

    // A new effect state with every parameter at its default, prepared at 48 kHz.
    void freshRig()
    {
        // The old rig is destroyed before the new one is built, so two never exist at once.
        rig.reset();
        rig = std::make_unique<EffectRig>();
        prepare();
    }

    // Besides the first set-up, tests call this between cases to reset the effect state while
    // keeping the parameters set so far.
    void prepare() { rig->effects.prepare (48000.0, 512); }

    // Plain values go through the parameter's 0..1 conversion, so the stored value can differ
    // slightly from the one passed; tests read it back with param instead of reusing the literal.
    // A failed ASSERT here ends only this helper, not the test.
    void setParam (const juce::String& id, float plainValue)
    {
        auto* p = rig->host.apvts.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // The raw atomic value, i.e. the plain value after the normalised round trip.
    float param (const juce::String& id) const { return rig->host.apvts.getRawParameterValue (id)->load(); }

    // Runs input through the effect stage in blocks; the output has the input's length.
    Signal run (const Signal& input, int blockSize = 512)
    {
        // Copying the input only sizes the output; each block's result then overwrites its
        // stretch.
        Signal out { input.left, input.right };
        juce::AudioBuffer<float> block (2, blockSize);
        const int total = (int) input.left.size();

        // The last block may be short: 20000 samples in blocks of 512 are 39 full blocks and one
        // of 32.
        for (int pos = 0; pos < total; pos += blockSize)
        {
            const int n = std::min (blockSize, total - pos);
            // The buffer is resized to n samples without reallocating.
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n ((ch == 0 ? input.left : input.right).begin() + pos, n, block.getWritePointer (ch));
            // No play head unless a test has set one.
            rig->effects.process (block, n, playHead);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (block.getReadPointer (ch), n, (ch == 0 ? out.left : out.right).begin() + pos);
        }
        return out;
    }

    // A single sample per channel at position at, which must be below length.
    static Signal impulse (int length, float left = 1.0f, float right = 1.0f, int at = 0)
    {
        Signal s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        s.left[(size_t) at] = left;
        s.right[(size_t) at] = right;
        return s;
    }

    static Signal silence (int length) { return impulse (length, 0.0f, 0.0f); }

    void setDelay (int mode, float seconds, float feedback, float mix = 1.0f)
    {
        setParam ("fx_delay_mode", (float) mode);
        setParam ("fx_delay_time", seconds);
        setParam ("fx_delay_feedback", feedback);
        setParam ("fx_delay_mix", mix);
    }

    // Expected delay in samples from the stored (rounded-trip) time.
    double delaySamples (double factor = 1.0) const { return param ("fx_delay_time") * factor * 48000.0; }

    // Declared before rig, so JUCE is initialised before the rig is built and torn down only after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<EffectRig> rig;
    // Not owned: a test that points it at a local must clear it before the local goes.
    juce::AudioPlayHead* playHead = nullptr;
};

// The sample at a possibly fractional delay, as the linear interpolation spreads it.
float energyAround (const std::vector<float>& s, double position)
{
    // Sums the sample at the floor of position and the next one, because linear interpolation
    // splits a fractional delay between them; position 18000.0 reads s[18000] + s[18001].
    const auto i = (size_t) std::floor (position);
    return s[i] + (i + 1 < s.size() ? s[i + 1] : 0.0f);
}

// Returns -1 when every sample is zero.
int firstNonZero (const std::vector<float>& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f)
            return (int) i;
    return -1;
}

//==============================================================================
TEST_F (EffectsTest, DelayTimesPerMode)
{
    struct Case
    {
        int mode;
        float ratio;
        double rightFactor;
    };
    // Mode 0 uses one delay for both channels; mode 1 scales the right channel's delay by the
    // stereo ratio, so 0.75 gives 13500 samples against 18000.
    const std::vector<Case> cases = { { 0, 0.75f, 1.0 }, { 1, 0.75f, 0.75 }, { 1, 0.5f, 0.5 } };

    for (const auto& c : cases)
    {
        // Only prepare, not a new rig: parameters from the previous case remain, but every one
        // this case depends on is set again below.
        prepare();
        setDelay (c.mode, 0.375f, 0.0f);
        setParam ("fx_delay_stereo_ratio", c.ratio);

        const auto out = run (impulse (20000));
        // 0.375 s at 48 kHz is 18000 samples, checked just below.
        const double dL = delaySamples();
        const double dR = c.mode == 1 ? dL * param ("fx_delay_stereo_ratio") : dL;
        EXPECT_NEAR (dR / dL, c.rightFactor, 1e-6);

        EXPECT_NEAR (dL, 18000.0, 0.01);
        // With feedback 0 and mix 1 the whole impulse returns once, spread over at most two
        // samples around the delay.
        EXPECT_NEAR (energyAround (out.left, dL), 1.0f, 1e-5f) << c.mode;
        EXPECT_NEAR (energyAround (out.right, dR), 1.0f, 1e-5f) << c.mode;
        EXPECT_EQ (firstNonZero (out.left), (int) std::floor (dL)) << c.mode;
        EXPECT_EQ (firstNonZero (out.right), (int) std::floor (dR)) << c.mode;
    }
}

TEST_F (EffectsTest, DelayFeedbackRatio)
{
    // 0.1 s is 4800 samples; the 24010-sample input holds the echoes at 1 to 4 delays.
    setDelay (0, 0.1f, 0.5f);
    const auto out = run (impulse (48000 / 10 * 5 + 10));
    const double d = delaySamples();

    // The first echo arrives at full level; each later echo should be the previous one times the
    // stored feedback.
    float previous = energyAround (out.left, d);
    EXPECT_NEAR (previous, 1.0f, 1e-5f);
    for (int echo = 2; echo <= 4; ++echo)
    {
        const float level = energyAround (out.left, d * echo);
        EXPECT_NEAR (level / previous, param ("fx_delay_feedback"), 1e-4f) << echo;
        previous = level;
    }
}

TEST_F (EffectsTest, PingPongAlternatesChannels)
{
    // Mode 2 with the impulse in the left channel only.
    setDelay (2, 0.1f, 0.5f);
    const auto out = run (impulse (4800 * 5 + 10, 1.0f, 0.0f));
    const double d = delaySamples();
    const float g = param ("fx_delay_feedback");

    // The input's mono sum goes left first, then bounces right, left, right.
    const float expected[] = { 0.5f, 0.5f * g, 0.5f * g * g, 0.5f * g * g * g };
    // Odd echoes land on the left, even ones on the right, and at each echo time the other channel
    // must be silent.
    for (int echo = 1; echo <= 4; ++echo)
    {
        const auto& hot = echo % 2 == 1 ? out.left : out.right;
        const auto& cold = echo % 2 == 1 ? out.right : out.left;
        EXPECT_NEAR (energyAround (hot, d * echo), expected[echo - 1], 1e-5f) << echo;
        EXPECT_NEAR (energyAround (cold, d * echo), 0.0f, 1e-6f) << echo;
    }
}

// Note value 9 is a quarter note: at 120 bpm that is 0.5 s or 24000 samples, at 90 bpm 0.667 s or
// 32000 samples.
TEST_F (EffectsTest, SyncedDelayFollowsHostTempo)
{
    struct Case
    {
        double hostTempo;
        int expectedDelay;
    };
    // A tempo that is not finite or not positive is ignored: 120 stays.
    const std::vector<Case> cases = { { 120.0, 24000 },
                                      { 90.0, 32000 },
                                      { 0.0, 24000 },
                                      { -30.0, 24000 },
                                      { std::numeric_limits<double>::quiet_NaN(), 24000 },
                                      { std::numeric_limits<double>::infinity(), 24000 } };

    for (const auto& c : cases)
    {
        // A new rig per case restores the 120 bpm the rig starts with, so an ignored tempo can
        // only fall back to that value.
        freshRig();
        FixedTempoPlayHead head (c.hostTempo);
        // The head lives only for this iteration, which is why playHead is cleared before the loop
        // moves on.
        playHead = &head;
        setDelay (0, 0.375f, 0.0f);
        setParam ("fx_delay_sync", 1.0f);
        setParam ("fx_delay_note", 9.0f); // "1/4"

        const auto out = run (impulse (33000));
        EXPECT_EQ (firstNonZero (out.left), c.expectedDelay) << c.hostTempo;
        // The synced delay is a whole number of samples, so the impulse lands undivided on one
        // sample.
        EXPECT_NEAR (out.left[(size_t) c.expectedDelay], 1.0f, 1e-6f) << c.hostTempo;
        playHead = nullptr;
    }
}

TEST_F (EffectsTest, BothMixesAtZeroPassDryAndFeedNothing)
{
    // A fixed seed keeps the input the same on every run; the defaults leave both mixes at 0, and
    // the output must match the input bit for bit.
    juce::Random random (7);
    Signal input { std::vector<float> (4096), std::vector<float> (4096) };
    for (size_t i = 0; i < 4096; ++i)
    {
        input.left[i] = random.nextFloat() * 2.0f - 1.0f;
        input.right[i] = random.nextFloat() * 2.0f - 1.0f;
    }

    const auto out = run (input);
    EXPECT_EQ (out.left, input.left);
    EXPECT_EQ (out.right, input.right);

    // The delay line was not fed: opening the delay on silence gives silence.
    setDelay (0, 0.01f, 0.5f, 1.0f);
    const auto after = run (silence (4800));
    EXPECT_EQ (firstNonZero (after.left), -1);
    EXPECT_EQ (firstNonZero (after.right), -1);
}

TEST_F (EffectsTest, DelayMixGlidesInWithTenMillisecondTimeConstant)
{
    // A 2 s delay keeps every echo outside this 960-sample window, so the output is 1 minus the
    // current wet share; the 1024 silent samples let the smoothed mix settle at 0.
    setDelay (0, 2.0f, 0.0f, 0.0f);
    run (silence (1024));
    setParam ("fx_delay_mix", 0.5f);

    Signal ones { std::vector<float> (960, 1.0f), std::vector<float> (960, 1.0f) };
    const auto out = run (ones);
    // One-pole coefficient for a 480-sample, 10 ms time constant; after i + 1 samples the wet
    // share is 0.5 × (1 - (1 - a)^(i+1)), about 0.316 at i = 479, so the output is about 0.684.
    const double a = 1.0 - std::exp (-1.0 / 480.0);
    for (int i : { 0, 100, 479, 959 })
    {
        const double wet = 0.5 * (1.0 - std::pow (1.0 - a, i + 1));
        EXPECT_NEAR (out.left[(size_t) i], 1.0 - wet, 1e-4) << i;
    }
}

TEST_F (EffectsTest, FirstBlockAfterPrepareUsesMixTargetAtOnce)
{
    // The mix is set before prepare, so the first sample already shows the full target: 1 - 0.5.
    setDelay (0, 2.0f, 0.0f, 0.5f);
    prepare();
    Signal ones { std::vector<float> (16, 1.0f), std::vector<float> (16, 1.0f) };
    const auto out = run (ones);
    EXPECT_FLOAT_EQ (out.left[0], 0.5f);
}

TEST_F (EffectsTest, MatrixLfoFloorsDelayTimeFactor)
{
    setDelay (0, 0.375f, 0.0f);
    // The slow 0.01 Hz rate keeps the LFO near -1 for the whole test.
    setParam ("lfo1_wave", 2.0f); // saw up: -1 at the start of its cycle
    setParam ("lfo1_depth", 1.0f);
    setParam ("lfo1_rate", 0.01f);
    setParam ("mod1_source", 1.0f);
    setParam ("mod1_dest", 35.0f);
    setParam ("mod1_amount", 1.0f);
    prepare();

    run (silence (1024)); // the modulation ramps in over the first block
    // Before the impulse is sent, the source at index 1 has reached nearly -1.
    EXPECT_LT (rig->effects.getSources()[1], -0.99f);

    const auto out = run (impulse (4000));
    // The test expects the delay to stop at a tenth of its set time, 1800 of 18000 samples, not to
    // shrink to nothing; the LFO's slow drift is why one sample of tolerance is allowed.
    const double d = 0.1 * delaySamples();
    EXPECT_NEAR (firstNonZero (out.left), d, 1.0);
    EXPECT_NEAR (energyAround (out.left, firstNonZero (out.left)), 1.0f, 1e-4f);
}

TEST_F (EffectsTest, FeedbackModulationStaysWithinBounds)
{
    struct Case
    {
        float amount;
        float expectedRatio;
    };
    // At 0.3 feedback, amount +1 would push the ratio past 1 and -1 below 0; the test expects 0.95
    // and 0 instead.
    for (const auto& c : std::vector<Case> { { 1.0f, 0.95f }, { -1.0f, 0.0f } })
    {
        prepare();
        setDelay (0, 0.01f, 0.3f);
        setParam ("mod1_source", 7.0f); // mod wheel
        setParam ("mod1_dest", 36.0f);
        setParam ("mod1_amount", c.amount);
        // The wheel is written straight into the shared MIDI state, with no MIDI message involved.
        rig->midiState.modWheel = 1.0f;

        run (silence (1024));
        // A 480-sample delay; 1450 samples reach past the second echo at 960.
        const auto out = run (impulse (480 * 3 + 10));
        const double d = delaySamples();
        const float first = energyAround (out.left, d);
        EXPECT_NEAR (first, 1.0f, 1e-5f);
        EXPECT_NEAR (energyAround (out.left, 2 * d) / first, c.expectedRatio, 1e-4f) << c.amount;
    }
}

// The effects look their parameters up by ID at prepare; an ID the layout
// lacks reads a fallback whatever the parameter holds (only a jassert would
// tell, and Release has none). So every parameter they read, moved between two
// values, must move their output.
TEST_F (EffectsTest, EveryParameterTheEffectsReadMovesTheirOutput)
{
    using zelv::params::lfoId;
    using zelv::params::modId;

    struct Setting
    {
        juce::String id;
        float value;
    };
    struct Move
    {
        juce::String id;
        float from, to;
        std::vector<Setting> context;
    };
    // Returns a copy of settings with more appended; the original list is left untouched.
    auto with = [] (std::vector<Setting> settings, std::initializer_list<Setting> more)
    {
        settings.insert (settings.end(), more);
        return settings;
    };
    // A 10 ms delay at half mix, so echoes fall well inside the 9600-sample input.
    const std::vector<Setting> delayOn { { "fx_delay_mix", 0.5f }, { "fx_delay_time", 0.01f } };
    const std::vector<Setting> reverbOn { { "fx_reverb_mix", 0.5f } };
    // Routes LFO number lfo, by offsetting from the first LFO source, through the given slot to
    // delay mix at full amount and full depth, so any change in that LFO reaches the output.
    auto lfoToDelayMix = [&] (int slot, int lfo)
    {
        return with (delayOn, { { modId (slot, "source"), (float) (modsrc::lfo1 + lfo - 1) },
                                { modId (slot, "dest"), (float) moddest::delayMix },
                                { modId (slot, "amount"), 1.0f },
                                { lfoId (lfo, "depth"), 1.0f } });
    };

    std::vector<Move> moves {
        { "fx_delay_mix", 0.2f, 0.8f, delayOn },
        { "fx_delay_time", 0.01f, 0.02f, delayOn },
        { "fx_delay_feedback", 0.0f, 0.6f, delayOn },
        { "fx_delay_sync", 0.0f, 1.0f, delayOn },
        { "fx_delay_note", 0.0f, 3.0f, with (delayOn, { { "fx_delay_sync", 1.0f } }) },
        { "fx_delay_mode", 0.0f, 2.0f, delayOn },
        { "fx_delay_stereo_ratio", 0.5f, 1.0f, with (delayOn, { { "fx_delay_mode", 1.0f } }) },
        { "fx_reverb_mix", 0.2f, 0.8f, reverbOn },
        { "fx_reverb_size", 0.2f, 0.9f, reverbOn },
        { "fx_reverb_damp", 0.1f, 0.9f, reverbOn },
        { "fx_reverb_predelay", 0.0f, 50.0f, reverbOn },
        { "fx_reverb_eq_low", 0.0f, -12.0f, reverbOn },
        { "fx_reverb_eq_mid", 0.0f, -12.0f, reverbOn },
        { "fx_reverb_eq_high", 0.0f, -12.0f, reverbOn },
    };
    // Every LFO parameter is moved while that LFO drives delay mix; the note value is moved only
    // with sync on, where it is read.
    for (int lfo = 1; lfo <= ProcessorEffects::numLfos; ++lfo)
    {
        const auto routed = lfoToDelayMix (1, lfo);
        moves.push_back ({ lfoId (lfo, "depth"), 0.0f, 1.0f, routed });
        moves.push_back ({ lfoId (lfo, "wave"), 0.0f, 4.0f, routed });
        moves.push_back ({ lfoId (lfo, "rate"), 0.5f, 10.0f, routed });
        moves.push_back ({ lfoId (lfo, "sync"), 0.0f, 1.0f, routed });
        moves.push_back ({ lfoId (lfo, "note"), 0.0f, 20.0f, with (routed, { { lfoId (lfo, "sync"), 1.0f } }) });
    }
    // The first and last matrix slots, each routing LFO 1 to delay mix.
    for (const int slot : { 1, zelv::params::numMatrixSlots })
    {
        const auto routed = lfoToDelayMix (slot, 1);
        moves.push_back ({ modId (slot, "source"), 0.0f, (float) modsrc::lfo1, routed });
        moves.push_back ({ modId (slot, "dest"), (float) moddest::none, (float) moddest::delayMix, routed });
        moves.push_back ({ modId (slot, "amount"), 0.0f, 1.0f, routed });
    }

    // 0.2 s of seeded noise in ±0.5, the same for every render.
    juce::Random random (11);
    Signal input { std::vector<float> (9600), std::vector<float> (9600) };
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        input.left[i] = random.nextFloat() - 0.5f;
        input.right[i] = random.nextFloat() - 0.5f;
    }

    // A new rig for each render, so the two outputs differ only in the moved parameter.
    auto render = [&] (const Move& move, float value)
    {
        freshRig();
        for (const auto& s : move.context)
            setParam (s.id, s.value);
        setParam (move.id, value);
        return run (input);
    };
    // The largest difference between the two renders, over both channels, must exceed 1e-3.
    for (const auto& move : moves)
    {
        const auto a = render (move, move.from);
        const auto b = render (move, move.to);
        float difference = 0.0f;
        for (size_t i = 0; i < input.left.size(); ++i)
            difference =
                std::max ({ difference, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
        EXPECT_GT (difference, 1.0e-3f) << move.id << " from " << move.from << " to " << move.to;
    }
}

//==============================================================================
TEST_F (EffectsTest, ReverbPreDelayIsExact)
{
    auto response = [this] (float preDelayMs)
    {
        prepare();
        setParam ("fx_reverb_mix", 1.0f);
        // Written raw: the store's normalised round trip would give 99.99999 ms,
        // a delay of 4799.9995 samples.
        rig->host.apvts.getRawParameterValue ("fx_reverb_predelay")->store (preDelayMs);
        // 4800 samples of silence before the impulse.
        run (silence (48000 / 10)); // let the reverb's own parameter smoothing settle
        return run (impulse (20000));
    };

    const auto direct = response (0.0f);
    const auto delayed = response (100.0f);
    // The reverb's first sound with no pre-delay; at 100 ms the same response must start exactly
    // 4800 samples later and match it sample for sample.
    const int start = firstNonZero (direct.left);
    ASSERT_GE (start, 0);
    EXPECT_EQ (firstNonZero (delayed.left), start + 4800);
    for (size_t i = 0; i + 4800 < direct.left.size(); ++i)
    {
        ASSERT_NEAR (delayed.left[i + 4800], direct.left[i], 1e-6f) << i;
        ASSERT_NEAR (delayed.right[i + 4800], direct.right[i], 1e-6f) << i;
    }
}

TEST_F (EffectsTest, ReverbSendZeroSwitchesReverbOff)
{
    setParam ("fx_reverb_mix", 1.0f);
    // With send 0 and mix 1, an off-centre impulse at sample 5 must come out bit-identical in both
    // channels.
    rig->members.reverbSend = 0.0f;
    const auto in = impulse (2048, 0.7f, -0.2f, 5);
    const auto out = run (in);
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

TEST_F (EffectsTest, LongBlocksRunTheReverbInPieces)
{
    setParam ("fx_reverb_mix", 0.5f);
    setParam ("fx_delay_mix", 0.3f);
    const auto in = impulse (6000, 1.0f, 1.0f, 100);

    // The same input in 512-sample blocks and as one 6000-sample block, with prepare between the
    // runs to reset the state, must give the same left output within 1e-6.
    const auto inSmallBlocks = run (in, 512);
    prepare();
    const auto inOneBlock = run (in, 6000);

    for (size_t i = 0; i < in.left.size(); ++i)
        ASSERT_NEAR (inOneBlock.left[i], inSmallBlocks.left[i], 1e-6f) << i;
}

//==============================================================================
TEST (ReverbEqualiser, ZeroDecibelsIsNeutral)
{
    // Pass-through placeholders (b0 = a0 = 1) that computeEqCoefficients then fills.
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, ProcessorEffects::numEqBands> coefficients;
    for (auto& c : coefficients)
        c = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

    const float unity = ProcessorEffects::eqGainFromDecibels (0.0f);
    ProcessorEffects::computeEqCoefficients (48000.0, unity, unity, unity, coefficients);

    // The three bands are cascaded in band order; at 0 dB the chain must return every one of 10000
    // random samples within 1e-6.
    juce::dsp::IIR::Filter<float> filters[3];
    for (int b = 0; b < 3; ++b)
        filters[b].coefficients = coefficients[(size_t) b];

    juce::Random random (3);
    for (int i = 0; i < 10000; ++i)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        ASSERT_NEAR (filters[2].processSample (filters[1].processSample (filters[0].processSample (x))), x, 1e-6f) << i;
    }
}

TEST (ReverbEqualiser, BandGainsAndStabilityAtLowRates)
{
    struct Case
    {
        double rate;
        float lowDb, midDb, highDb;
    };
    // The 8 kHz and 11025 Hz rates test that each band frequency stays below half the sample rate.
    for (const auto& c : std::vector<Case> { { 48000.0, 12.0f, -6.0f, 6.0f },
                                             { 44100.0, -12.0f, 12.0f, -12.0f },
                                             { 8000.0, 6.0f, 6.0f, 12.0f },
                                             { 11025.0, -12.0f, -12.0f, 12.0f } })
    {
        std::array<juce::dsp::IIR::Coefficients<float>::Ptr, ProcessorEffects::numEqBands> coefficients;
        for (auto& k : coefficients)
            k = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

        ProcessorEffects::computeEqCoefficients (c.rate, ProcessorEffects::eqGainFromDecibels (c.lowDb),
                                                 ProcessorEffects::eqGainFromDecibels (c.midDb),
                                                 ProcessorEffects::eqGainFromDecibels (c.highDb), coefficients);

        for (int band = 0; band < 3; ++band)
        {
            EXPECT_LT (ProcessorEffects::eqBandFrequency (band, c.rate), c.rate * 0.5);
            // For a second-order filter the raw coefficients are b0, b1, b2, a1, a2 divided by a0,
            // so k[3] is a1 and k[4] is a2.
            const auto* k = coefficients[(size_t) band]->getRawCoefficients();
            ASSERT_EQ (coefficients[(size_t) band]->getFilterOrder(), 2u);
            // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
            EXPECT_LT (std::abs (k[4]), 1.0f) << c.rate << " band " << band;
            EXPECT_LT (std::abs (k[3]), 1.0f + k[4]) << c.rate << " band " << band;
        }

        auto db = [&] (int band, double hz)
        { return juce::Decibels::gainToDecibels (coefficients[(size_t) band]->getMagnitudeForFrequency (hz, c.rate)); };
        // Gains are checked only at 44.1 kHz and above, where 20 kHz still lies below half the
        // sample rate.
        if (c.rate >= 44100.0)
        {
            EXPECT_NEAR (db (0, 20.0), c.lowDb, 0.3);
            EXPECT_NEAR (db (1, 1000.0), c.midDb, 0.01);
            EXPECT_NEAR (db (2, 20000.0), c.highDb, 0.5);
        }
    }

    // The test expects -100 dB to give a gain of exactly 0 and NaN to give unity.
    EXPECT_EQ (ProcessorEffects::eqGainFromDecibels (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (ProcessorEffects::eqGainFromDecibels (std::nanf ("")), 1.0f);
}
} // namespace
} // namespace zelv::test
