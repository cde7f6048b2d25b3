// processBlock must not touch the heap once warmed up, under the heaviest
// things a block can bring.
#include "processor_audio/AudioTestSupport.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <functional>
#include <thread>

namespace zelv::test
{
namespace
{
class RealtimeAllocation : public ProcessorFixture
{
protected:
    // Effects, modulation slots, LFOs, eight unison voices, the sub oscillator and drift are all
    // switched on, so the heaviest paths run. Preparation is at 48 kHz with 512-sample blocks.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
        resetToDefaults (*processor);

        // Everything on: both effects, modulated, a rich voice.
        setParam ("fx_delay_mix", 0.4f);
        setParam ("fx_delay_mode", 2.0f);
        setParam ("fx_reverb_mix", 0.5f);
        setParam ("fx_reverb_predelay", 30.0f);
        setParam ("fx_reverb_eq_low", 6.0f);
        setParam ("lfo1_depth", 1.0f);
        setParam ("lfo2_depth", 1.0f);
        setParam ("lfo2_sync", 1.0f);
        setParam ("mod1_source", 1.0f);
        setParam ("mod1_dest", 35.0f);
        setParam ("mod1_amount", 0.3f);
        setParam ("mod2_source", 2.0f);
        setParam ("mod2_dest", 38.0f);
        setParam ("mod2_amount", 0.3f);
        setParam ("mod3_source", 3.0f);
        setParam ("mod3_dest", 0.0f);
        setParam ("mod3_amount", 0.5f);
        setParam ("unison_voices", 8.0f);
        setParam ("osc2_level", 0.5f);
        setParam ("osc3_level", 0.5f);
        setParam ("sub_on", 1.0f);
        setParam ("drift_depth", 0.5f);
        prepare (48000.0, 512);
    }

    // Counts heap allocations of one processBlock call.
    std::size_t allocationsIn (int numSamples, const juce::MidiBuffer& midi)
    {
        // The buffer starts at 2 × 4096, and avoidReallocating is set, so sizes up to 4096 reuse
        // the existing storage. Resizing happens before counting starts.
        block.setSize (2, numSamples, false, false, true);
        block.clear();
        events = midi; // copied before counting: the host's buffer is not ours
        // The counter exists only around processBlock, so the setup above and the parameter
        // changes made by callers are not counted.
        AllocationCounter counter;
        processor->processBlock (block, events);
        return counter.count();
    }

    // Builds the MIDI buffer from the list before the counted call.
    std::size_t allocationsIn (int numSamples, std::initializer_list<MidiEvent> list = {})
    {
        juce::MidiBuffer midi;
        for (const auto& e : list)
            midi.addEvent (e.message, e.sample);
        return allocationsIn (numSamples, midi);
    }

    // Event positions fall in 0..numSamples−1 and notes in 30..99. Two of the six branches are
    // note-ons, so about a third of the events start notes, which is enough to force voice
    // stealing. Controller numbers run from 1 to 100, and pitch wheel values cover the full 14-bit
    // range.
    static juce::MidiBuffer denseMidi (juce::Random& random, int numSamples, int count)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < count; ++i)
        {
            const int sample = random.nextInt (numSamples);
            const int note = 30 + random.nextInt (70);
            switch (random.nextInt (6))
            {
                case 0:
                case 1:
                    midi.addEvent (noteOn (note, random.nextFloat(), 1 + random.nextInt (16)), sample);
                    break;
                case 2:
                    midi.addEvent (noteOff (note, 1 + random.nextInt (16)), sample);
                    break;
                case 3:
                    midi.addEvent (
                        juce::MidiMessage::controllerEvent (1, 1 + random.nextInt (100), random.nextInt (128)), sample);
                    break;
                case 4:
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), sample);
                    break;
                default:
                    midi.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), sample);
                    break;
            }
        }
        return midi;
    }

    juce::AudioBuffer<float> block { 2, 4096 };
    juce::MidiBuffer events;
};

TEST_F (RealtimeAllocation, NoHeapUseInTheAudioCallback)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a sanitizer build";

    // A fixed seed makes the same event sequences on every run.
    juce::Random random (1234);

    // Warm-up: every path once, including every voice stolen.
    for (int i = 0; i < 8; ++i)
        allocationsIn (512, denseMidi (random, 512, 200));
    // After eight blocks of 200 random events each, the reset-all-controllers and all-notes-off
    // messages run once here. Their paths are then warmed before any counting.
    allocationsIn (512, { { 0, juce::MidiMessage::allControllersOff (1) } });
    allocationsIn (512, { { 0, juce::MidiMessage::controllerEvent (1, 123, 0) } });

    struct Step
    {
        const char* name;
        std::function<void()> before;
        std::function<juce::MidiBuffer()> midi;
        int numSamples;
    };

    // One hundred note-ons (notes 20..119), spread over samples 0..63 by note % 64.
    auto held = []
    {
        juce::MidiBuffer m;
        for (int note = 20; note < 120; ++note)
            m.addEvent (noteOn (note, 0.7f), note % 64);
        return m;
    };

    // The steps run in order on one processor and share its state. Stack mode set in the third
    // step is still active in the next two, and the HQ switch is checked both on the block that
    // changes it and on the one after.
    const std::vector<Step> steps = {
        { "dense MIDI", [] {}, [&] { return denseMidi (random, 512, 400); }, 512 },
        { "dense MIDI in a long block", [] {}, [&] { return denseMidi (random, 3000, 600); }, 3000 },
        { "stack mode, a hundred held notes",
          [this]
          {
              setParam ("voice_mode", 4.0f);
              setParam ("stack_voices", 1.0f);
          },
          held, 512 },
        { "stack change with the notes held", [this] { setParam ("stack_voices", 4.0f); },
          [] { return juce::MidiBuffer(); }, 512 },
        { "stack change back", [this] { setParam ("stack_voices", 2.0f); }, [] { return juce::MidiBuffer(); }, 512 },
        { "mode change", [this] { setParam ("voice_mode", 1.0f); }, [] { return juce::MidiBuffer(); }, 512 },
        { "mono legato run", [] {},
          []
          {
              juce::MidiBuffer m;
              // Forty note-ons, 10 samples apart, with no release until sample 400, so every note
              // overlaps the ones before it.
              for (int i = 0; i < 40; ++i)
                  m.addEvent (noteOn (40 + i), i * 10);
              for (int i = 0; i < 40; ++i)
                  m.addEvent (noteOff (40 + i, 2), 400 + i);
              return m;
          },
          512 },
        { "HQ off", [this] { setParam ("hq", 0.0f); }, [&] { return denseMidi (random, 512, 50); }, 512 },
        { "after the switch", [] {}, [&] { return denseMidi (random, 512, 50); }, 512 },
        { "HQ on", [this] { setParam ("hq", 1.0f); }, [&] { return denseMidi (random, 512, 50); }, 512 },
        { "empty block", [] {}, [&] { return denseMidi (random, 1, 20); }, 0 },
        { "all sound off", [] {},
          []
          {
              juce::MidiBuffer m;
              m.addEvent (juce::MidiMessage::allSoundOff (1), 5);
              return m;
          },
          512 },
        { "poly again", [this] { setParam ("voice_mode", 0.0f); }, [&] { return denseMidi (random, 512, 300); }, 512 },
    };

    for (const auto& step : steps)
    {
        // The parameter change and the MIDI construction both happen outside the counter. Only
        // processBlock is measured.
        step.before();
        const auto midi = step.midi();
        EXPECT_EQ (allocationsIn (step.numSamples, midi), 0u) << step.name;
    }
}

// Kept visible so the compiler cannot drop the allocations below.
void* volatile allocationSink = nullptr;

TEST (AllocationCounter, CountsOnlyTheCallingThread)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a sanitizer build";

    std::atomic<bool> go { false };
    // This thread waits for go, which is set only after the main thread's two allocations. It is
    // joined before the count is read, so its allocations fall inside the counter's lifetime.
    std::thread other (
        [&go]
        {
            while (! go.load())
                std::this_thread::yield();
            std::vector<int> v (100);
            juce::HeapBlock<char> block (1000);
        });

    AllocationCounter counter;
    auto* p = new int (3);
    // The pointers are stored in the volatile sink, so the new and the malloc count as the
    // expected 2.
    allocationSink = p;
    delete p;
    void* raw = std::malloc (16);
    allocationSink = raw;
    std::free (raw);
    go.store (true);
    other.join();
    // The vector and the HeapBlock allocated on the other thread are excluded, leaving exactly the
    // main thread's new and malloc.
    EXPECT_EQ (counter.count(), 2u);
}
} // namespace
} // namespace zelv::test
