/*
 * Builds a juce::Synthesiser of OrviksynthVoice objects that share one parameter store, tempo,
 * last-frequency value and MIDI state owned by the rig, then drives it with notes, MIDI and block
 * renders for the voice tests. Parameters go in as plain values and are normalised through each
 * parameter's own range. MIDI such as pitch wheel and controllers passes through a zero-length
 * render, so the synthesiser handles it the way it handles host input. The free functions measure
 * rendered audio: frequency from rising zero crossings, RMS, amplitude at one frequency, and the
 * cents between two frequencies.
 */
#include "voice/VoiceRig.h"

#include "processor/PluginProcessor.h"
#include "parameters/Parameters.h"

#include <cmath>

namespace zelv::test
{
// Voice indices run 0 to numVoices - 1, and the synthesiser owns the voices and the sound once
// they are added.
VoiceRig::VoiceRig (double rate, int numVoices)
    : juceInit (std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
      host (std::make_unique<ParameterHost>()),
      voiceRate (rate)
{
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new OrviksynthVoice (host->apvts, tempoBpm, sharedLastFreq, i, midiState));
    synth.addSound (new OrviksynthSound());
    synth.setCurrentPlaybackSampleRate (rate);
}

// Voices and sounds are removed before the parameter host is released, since the voices were built
// from host->apvts.
VoiceRig::~VoiceRig()
{
    synth.clearVoices();
    synth.clearSounds();
    host.reset();
}

// convertTo0to1 maps the plain value through that parameter's own range; an unknown id trips the
// assert in debug builds and is otherwise ignored.
void VoiceRig::set (const juce::String& id, float plainValue)
{
    auto* p = host->apvts.getParameter (id);
    jassert (p != nullptr);
    if (p != nullptr)
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

float VoiceRig::get (const juce::String& id) const { return host->apvts.getRawParameterValue (id)->load(); }

void VoiceRig::useSinePatch()
{
    set ("osc1_wave", 0.0f);
    set ("osc1_level", 1.0f);
    set ("osc2_level", 0.0f);
    set ("osc3_level", 0.0f);
    set ("filter_cutoff", 20000.0f);
    set ("filter_resonance", 0.7f);
    set ("attack", 0.001f);
    set ("decay", 0.001f);
    set ("sustain", 1.0f);
    set ("release", 0.01f);
    set ("level", 1.0f);
    set ("velocity_sens", 0.0f);
}

void VoiceRig::setSlot (int slot, int source, int dest, float amount)
{
    set (zelv::params::modId (slot, "source"), (float) source);
    set (zelv::params::modId (slot, "dest"), (float) dest);
    set (zelv::params::modId (slot, "amount"), amount);
}

// The constructor adds only OrviksynthVoice objects, so the cast matches what it built.
OrviksynthVoice& VoiceRig::voice (int index) { return *dynamic_cast<OrviksynthVoice*> (synth.getVoice (index)); }

void VoiceRig::noteOn (int note, float velocity, int channel) { synth.noteOn (channel, note, velocity); }
void VoiceRig::noteOff (int note, int channel, bool allowTailOff) { synth.noteOff (channel, note, 0.0f, allowTailOff); }
void VoiceRig::sendMidi (const juce::MidiMessage& message)
{
    // A render of no samples only handles the events, as the MIDI input would.
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    // Six channels match render's default channel count, and with zero samples nothing is written
    // to the buffer.
    juce::AudioBuffer<float> none (6, 1);
    synth.renderNextBlock (none, midi, 0, 0);
}

void VoiceRig::controller (int number, int value, int channel)
{
    sendMidi (juce::MidiMessage::controllerEvent (channel, number, value));
}

void VoiceRig::pitchWheel (int value, int channel) { sendMidi (juce::MidiMessage::pitchWheel (channel, value)); }

juce::AudioBuffer<float> VoiceRig::render (int numSamples, int numChannels, int blockSize)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    juce::MidiBuffer none;
    // With numSamples 1200 and blockSize 512, the calls cover 512, 512 and 176 samples.
    for (int pos = 0; pos < numSamples; pos += blockSize)
        synth.renderNextBlock (buffer, none, pos, std::min (blockSize, numSamples - pos));
    return buffer;
}

void VoiceRig::renderInto (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    juce::MidiBuffer none;
    synth.renderNextBlock (buffer, none, startSample, numSamples);
}

// Keeping voiceRate in step makes samples() convert seconds at the new rate.
void VoiceRig::setRate (double rate)
{
    voiceRate = rate;
    synth.setCurrentPlaybackSampleRate (rate);
}

void VoiceRig::zeroPhases()
{
    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto& v = voice (i);
        for (int osc = 0; osc < OscillatorBank::numOscillators; ++osc)
            for (int copy = 0; copy < OscillatorBank::maxCopies; ++copy)
                v.oscillators.setPhase (osc, copy, 0.0);
        // The sub oscillator's phase is set on its own, apart from the oscillator copies.
        v.oscillators.setSubPhase (0.0);
    }
}

double zeroCrossingFrequency (const float* data, int numSamples, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < numSamples; ++i)
    {
        // Only rising crossings count, so each one marks one period; a sample exactly at zero
        // counts as the landing point.
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            // Linear interpolation of the crossing: going from -0.2 to 0.6 gives t = (i - 1) +
            // 0.25.
            const double t = (i - 1) + (double) -data[i - 1] / ((double) data[i] - (double) data[i - 1]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // Fewer than two crossings span no full period, so 0 is returned.
    if (crossings < 2)
        return 0.0;
    // Three crossings at t = 10 and t = 210 at 96000 Hz give 2 periods over 200 samples, which is
    // 960 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

double sineAmplitude (const float* data, int numSamples, double hz, double sampleRate)
{
    const double period = sampleRate / hz;
    // The count is truncated to whole periods: 1000 samples of 440 Hz at 96000 Hz, about 218.18
    // samples a period, give n = 872.
    const int n = (int) (std::floor (numSamples / period) * period);
    double s = 0.0, c = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * hz * i / sampleRate;
        s += data[i] * std::sin (w);
        c += data[i] * std::cos (w);
    }
    // A pure sine of amplitude A correlates to about A·n/2 across whole periods, so doubling and
    // dividing by n returns A.
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

// Positive when measured is sharp; 441 Hz against 440 Hz is about +3.93 cents.
double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
} // namespace zelv::test
