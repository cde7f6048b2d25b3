/*
 * Provides a gtest fixture that builds the synth processor headless and renders audio with MIDI
 * through it. SetUp starts JUCE and then points HOME at a fresh temporary folder. A test calls
 * makeProcessor or prepare, then renderBlock or renderSeconds, which reuse one shared output
 * buffer. TearDown destroys the processor, restores HOME and shuts JUCE down, in the reverse of
 * the order they were created. Free helpers build note messages and inspect buffers.
 */
#include "support/ProcessorFixture.h"

#include <cmath>
#include <cstdlib>

namespace zelv::test
{
ScopedTemporaryHome::ScopedTemporaryHome()
{
    // Falls back to an empty string when HOME is unset.
    previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // Unique per process and fixture: CTest runs test processes in parallel.
    home = juce::File::getSpecialLocation (juce::File::tempDirectory)
               .getChildFile ("zelvaron-test-home-" + juce::Uuid().toString());
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    // HOME is restored only when it had a non-empty value before.
    if (previousHome.isNotEmpty())
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
}

void ProcessorFixture::SetUp()
{
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    home = std::make_unique<ScopedTemporaryHome>();
}

void ProcessorFixture::TearDown()
{
    // The processor was built with JUCE running and HOME redirected, so it must go before either
    // of them.
    processor.reset();
    home.reset();
    juce.reset();
}

OrviksynthAudioProcessor& ProcessorFixture::makeProcessor()
{
    // The old processor is destroyed before its replacement is built, so two never exist at once.
    processor.reset();
    processor = std::make_unique<OrviksynthAudioProcessor>();
    return *processor;
}

void ProcessorFixture::prepare (double rate, int blockSize)
{
    // prepare builds a processor if no test has made one yet.
    if (processor == nullptr)
        makeProcessor();
    // Stored so that renderSeconds can convert seconds into samples.
    sampleRate = rate;
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
}

const juce::AudioBuffer<float>& ProcessorFixture::renderBlock (int numSamples, const juce::MidiBuffer& midi)
{
    // The same buffer is reused and overwritten on each call, so a returned reference stays valid
    // only until the next render.
    output.setSize (2, numSamples, false, false, true);
    output.clear();
    // processBlock needs a mutable MidiBuffer, so it gets a copy and the caller's buffer is left
    // as it was.
    juce::MidiBuffer events (midi);
    processor->processBlock (output, events);
    return output;
}

const juce::AudioBuffer<float>& ProcessorFixture::renderBlock (int numSamples, std::initializer_list<MidiEvent> events)
{
    juce::MidiBuffer midi;
    for (const auto& e : events)
        midi.addEvent (e.message, e.sample);
    return renderBlock (numSamples, midi);
}

juce::AudioBuffer<float> ProcessorFixture::renderSeconds (double seconds, int blockSize)
{
    // For example, 0.5 s at 48000 Hz gives 24000 samples: 46 full blocks of 512, then a final
    // block of 448.
    const int total = (int) std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> all (2, total);
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = std::min (blockSize, total - pos);
        const auto& block = renderBlock (n);
        for (int ch = 0; ch < 2; ++ch)
            all.copyFrom (ch, pos, block, ch, 0, n);
    }
    return all;
}

void ProcessorFixture::setParam (const juce::String& id, float plainValue)
{
    auto* p = processor->apvts.getParameter (id);
    // For an unknown ID the assertion fails and returns from setParam without changing anything.
    ASSERT_NE (p, nullptr) << id;
    // The plain value is converted to the parameter's normalised 0..1 range before it is set.
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

float ProcessorFixture::param (const juce::String& id) const
{
    const auto* raw = processor->apvts.getRawParameterValue (id);
    // Gives NaN for an unknown ID, so any comparison against it fails.
    return raw != nullptr ? raw->load() : std::nanf ("");
}

juce::MidiMessage noteOn (int note, float velocity, int channel)
{
    // JUCE takes the channel first, the reverse of this helper's argument order.
    return juce::MidiMessage::noteOn (channel, note, velocity);
}

juce::MidiMessage noteOff (int note, int channel) { return juce::MidiMessage::noteOff (channel, note); }

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return peak;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace zelv::test
