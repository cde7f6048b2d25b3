// The matrix's effect destinations fed by real voices, the processor's LFOs
// and the shared MIDI state, measured in the effect stage's output.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "parameters/Parameters.h"
#include "processor/ProcessorEffects.h"
#include "processor_audio/EffectMembers.h"
#include "voice/VoiceRig.h"

namespace zelv::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The effect state the processor owns, around a synthesiser of real voices
// that render each block before the effects run, as in the audio callback.
struct VoicedEffects
{
    VoiceRig voices { rate, 4 };
    EffectMembers members;
    ProcessorEffects effects { members.stateWith (voices.host->apvts, voices.synth, voices.midiState,
                                                  voices.tempoBpm) };

    juce::AudioBuffer<float> voiceOutput { OrviksynthVoice::numOutputChannels, blockSize };
    juce::AudioBuffer<float> block { 2, blockSize };
    int samplesSincePrepare = 0;

    void prepare()
    {
        effects.prepare (rate, blockSize);
        samplesSincePrepare = 0;
    }

    // The input in both channels, in blocks; returns the left output.
    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> out (input.size());
        for (size_t pos = 0; pos < input.size(); pos += blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, input.size() - pos);
            voiceOutput.clear();
            voices.renderInto (voiceOutput, 0, n);

            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (input.begin() + (long) pos, n, block.getWritePointer (ch));
            effects.process (block, n, nullptr);
            std::copy_n (block.getReadPointer (0), n, out.begin() + (long) pos);
            samplesSincePrepare += n;
        }
        return out;
    }
};

class EffectModulation : public ::testing::Test
{
protected:
    void SetUp() override { freshRig(); }

    void freshRig()
    {
        rig.reset();
        rig = std::make_unique<VoicedEffects>();
    }

    void set (const char* id, float plainValue) { rig->voices.set (id, plainValue); }
    float get (const char* id) const { return rig->voices.get (id); }
    OrviksynthVoice& voice (int index) { return rig->voices.voice (index); }

    std::unique_ptr<VoicedEffects> rig;
};

std::vector<float> constant (int length, float value) { return std::vector<float> ((size_t) length, value); }

//==============================================================================
// Voices with distinct notes, velocities and drift; envelopes that settle at
// different levels; and the shared controllers and processor LFOs at values
// no other source has.
constexpr float ampSustain = 0.7f, filterSustain = 0.3f;
constexpr float aftertouch = 0.8f, modWheel = 0.35f;

void distinctSources (VoiceRig& v)
{
    v.set ("attack", 0.001f);
    v.set ("decay", 0.001f);
    v.set ("sustain", ampSustain);
    v.set ("release", 0.3f);
    v.set ("filter_attack", 0.001f);
    v.set ("filter_decay", 0.001f);
    v.set ("filter_sustain", filterSustain);
    v.set ("filter_release", 0.15f);
    v.set ("drift_depth", 0.8f);
    v.set ("drift_rate", 1.0f);

    v.set ("lfo1_wave", (float) OrvikLfo::sawUp);
    v.set ("lfo1_rate", 7.0f);
    v.set ("lfo1_depth", 0.9f);
    v.set ("lfo2_wave", (float) OrvikLfo::sawDown);
    v.set ("lfo2_sync", 1.0f);
    v.set ("lfo2_note", 9.0f); // one beat: half a second at 120 bpm
    v.set ("lfo2_depth", 0.4f);

    v.midiState.aftertouch = aftertouch;
    v.midiState.modWheel = modWheel;
}

// Voice 0 holds note 36 and voice 2 note 72; the newest, note 90, lands in
// the freed voice 1, so neither the first nor the last active index is it.
void playThreeVoices (VoiceRig& v)
{
    v.noteOn (36, 0.9f);
    v.noteOn (48, 0.6f);
    v.noteOn (72, 0.3f);
    v.noteOff (48, 1, false);
    v.noteOn (90, 0.45f);
}

// The value of a processor LFO at the last of `steps` samples from phase 0.
float lfoValueAfter (int wave, double increment, float depth, int steps)
{
    OrvikLfo lfo;
    lfo.wave = wave;
    const double phase = (steps - 1) * increment;
    return depth * lfo.waveValue (phase - std::floor (phase));
}

struct Scene
{
    const char* name;
    std::function<void (VoicedEffects&)> action; // after the three voices have settled
    int newest; // the voice the effect sources must follow; -1 for none
    int note;
    float velocity;
    bool held; // key down: gate 1 and both envelopes at their sustain
};

// Each voice-derived source, alone in a slot on Delay Mix, sets the delay's
// wet share; with a 2 s delay and a steady input of 1 the wet part is still
// silent, so the output is exactly 1 - wet share.
TEST_F (EffectModulation, VoiceSourcesFollowTheNewestActiveVoice)
{
    const std::vector<Scene> scenes = {
        { "newest held", [] (VoicedEffects&) {}, 1, 90, 0.45f, true },
        { "newest released, still sounding", [] (VoicedEffects& r) { r.voices.noteOff (90); }, 1, 90, 0.45f, false },
        { "equal stamps: the lower index",
          [] (VoicedEffects& r) { r.voices.voice (0).noteStamp = r.voices.voice (1).noteStamp; }, 0, 36, 0.9f, true },
        { "newest at note 127: key track held at 1", [] (VoicedEffects& r) { r.voices.noteOn (127, 0.2f); }, 3, 127,
          0.2f, true },
        { "no active voice", [] (VoicedEffects& r) { r.voices.synth.allNotesOff (0, false); }, -1, 0, 0.0f, false },
    };

    constexpr float baseMix = 0.5f, amount = 0.25f; // keeps the wet share off its limits

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        freshRig();
        distinctSources (rig->voices);
        set ("fx_delay_time", 2.0f);
        set ("fx_delay_feedback", 0.0f);
        set ("fx_delay_mix", baseMix);
        rig->prepare();

        playThreeVoices (rig->voices);
        ASSERT_EQ (voice (1).getCurrentlyPlayingNote(), 90);
        rig->run (constant (2 * blockSize, 1.0f));
        scene.action (*rig);
        rig->run (constant (4 * blockSize, 1.0f));

        if (scene.newest >= 0)
        {
            ASSERT_TRUE (voice (scene.newest).isVoiceActive());
            ASSERT_EQ (voice (scene.newest).getCurrentlyPlayingNote(), scene.note);
        }

        if (! scene.held && scene.newest >= 0)
        {
            // Released: both envelopes fall from their sustain, each at its own
            // pace, away from the held voices' values.
            const auto& newest = voice (scene.newest);
            EXPECT_LT (newest.envAmpValue, ampSustain - 0.05f);
            EXPECT_LT (newest.envFilterValue, filterSustain - 0.05f);
            EXPECT_GT (newest.envFilterValue, 0.05f);
        }

        for (int source = modsrc::lfo1; source < modsrc::count; ++source)
        {
            rig->voices.setSlot (1, source, moddest::delayMix, amount);
            const auto out = rig->run (constant (blockSize, 1.0f));
            // The last sample of a block carries the block's full modulation.
            const float measured = (1.0f - out.back() - get ("fx_delay_mix")) / get ("mod1_amount");

            std::array<float, modsrc::count> expected {};
            expected[modsrc::lfo1] =
                lfoValueAfter (OrvikLfo::sawUp, get ("lfo1_rate") / rate, get ("lfo1_depth"), rig->samplesSincePrepare);
            expected[modsrc::lfo2] =
                lfoValueAfter (OrvikLfo::sawDown, 1.0 / (0.5 * rate), get ("lfo2_depth"), rig->samplesSincePrepare);
            expected[modsrc::aftertouch] = aftertouch;
            expected[modsrc::modWheel] = modWheel;

            if (scene.newest >= 0)
            {
                const auto& newest = voice (scene.newest);
                expected[modsrc::velocity] = scene.velocity;
                expected[modsrc::keyTrack] = juce::jmin (1.0f, (float) (scene.note - 60) / 60.0f);
                expected[modsrc::gate] = scene.held ? 1.0f : 0.0f;
                expected[modsrc::drift] = newest.drift.getModulationValue();

                if (scene.held)
                {
                    expected[modsrc::envAmp] = get ("sustain");
                    expected[modsrc::envFilter] = get ("filter_sustain");
                }
                else
                {
                    expected[modsrc::envAmp] = newest.envAmpValue;
                    expected[modsrc::envFilter] = newest.envFilterValue;
                }
            }

            EXPECT_NEAR (measured, expected[(size_t) source], 1e-5f) << modSourceNames()[source];
        }
    }
}

//==============================================================================
// What the four destinations act on, read from one impulse response: before
// the reverb's pre-delay has passed, the output is the delay's response
// scaled by the reverb's dry share, (1 - r) x ((1 - w) at 0, w at the echo,
// w x feedback at the second echo).
struct EffectReading
{
    double timeFactor = 0.0, feedback = 0.0, delayMix = 0.0, reverbMix = 0.0;
};

EffectReading readEffects (const std::vector<float>& response, double delaySamples)
{
    // The first echo: the first sound after the impulse, spread over two
    // samples by the interpolation; its centre is the delay.
    size_t first = 1;
    while (first + 1 < response.size() && response[first] == 0.0f)
        ++first;

    double echo = 0.0, moment = 0.0;
    for (size_t i = first; i <= first + 1 && i < response.size(); ++i)
    {
        echo += response[i];
        moment += (double) i * response[i];
    }

    EffectReading r;
    const double dry = response[0];
    r.reverbMix = 1.0 - (dry + echo);
    r.delayMix = echo / (dry + echo);
    if (echo <= 0.0)
        return r;

    const double at = moment / echo;
    double second = 0.0;
    for (auto i = (size_t) std::lround (2.0 * at) - 3; i <= (size_t) std::lround (2.0 * at) + 3; ++i)
        second += response[i];

    r.timeFactor = at / delaySamples;
    r.feedback = second / echo;
    return r;
}

TEST_F (EffectModulation, EachDestinationMovesOnlyItsOwnEffect)
{
    struct Case
    {
        int destination;
        float delayMix, reverbMix; // the mix parameters
    };
    const std::vector<Case> cases = {
        { moddest::delayTime, 0.5f, 0.5f },
        { moddest::delayFeedback, 0.5f, 0.5f },
        { moddest::delayMix, 0.5f, 0.5f },
        { moddest::reverbMix, 0.5f, 0.5f },
        // A slot alone opens an effect whose mix is at 0.
        { moddest::delayMix, 0.0f, 0.0f },
        { moddest::reverbMix, 0.0f, 0.0f },
    };

    constexpr float wheel = 0.5f, amount = 0.4f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (modDestNames()[c.destination] + ", mixes " + juce::String (c.delayMix) + " / "
                      + juce::String (c.reverbMix));
        freshRig();
        set ("fx_delay_mode", 0.0f);
        set ("fx_delay_time", 0.05f);
        set ("fx_delay_feedback", 0.4f);
        set ("fx_delay_mix", c.delayMix);
        set ("fx_reverb_mix", c.reverbMix);
        set ("fx_reverb_predelay", 200.0f);
        rig->voices.midiState.modWheel = wheel;
        rig->voices.setSlot (1, modsrc::modWheel, c.destination, amount);
        rig->prepare();

        rig->run (constant (2 * blockSize, 0.0f)); // the modulation ramps in
        auto impulse = constant (6400, 0.0f);
        impulse[0] = 1.0f;
        const auto reading = readEffects (rig->run (impulse), get ("fx_delay_time") * rate);

        const auto offset = [&] (int destination)
        { return destination == c.destination ? get ("mod1_amount") * wheel : 0.0f; };

        const double delayMix = get ("fx_delay_mix") + offset (moddest::delayMix);
        EXPECT_NEAR (reading.delayMix, delayMix, 1e-4);
        EXPECT_NEAR (reading.reverbMix, get ("fx_reverb_mix") + offset (moddest::reverbMix), 1e-4);
        if (delayMix > 0.0)
        {
            EXPECT_NEAR (reading.timeFactor, 1.0f + offset (moddest::delayTime), 1e-4);
            EXPECT_NEAR (reading.feedback, get ("fx_delay_feedback") + offset (moddest::delayFeedback), 1e-4);
        }
    }
}
} // namespace
} // namespace zelv::test
