// Soak: drives the processor with random MIDI, random parameter changes
// (extremes included), random preset loads, HQ switches and block sizes from 0
// to 4096 for a given number of minutes, and checks that every output sample is
// finite and within ±1 and that no voice is left sounding once every note is
// off. Not part of the test run; run it after changing the audio path.
//
// usage: soak [minutes=1] [seed=1]     exit status 0 when every check held

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Largest block size: prepareToPlay is told this and the shared buffer holds this many samples, so
// every block size drawn must stay at or under it.
constexpr int maxBlock = 4096;
// MIDI events are spread over channels 1 to 16, and allNotesOff sweeps every one of them.
constexpr int numChannels = 16;
// Releases last up to 10 s; the tail is rendered for longer before voices count as stuck.
constexpr double settleSeconds = 30.0;

// Counters for one Soak; main adds them across runs, except peak, where it keeps the largest.
struct Figures
{
    juce::int64 blocks = 0, samples = 0, events = 0, parameterChanges = 0, presetLoads = 0, hqSwitches = 0, rounds = 0,
                badSamples = 0, stuckVoices = 0;
    // Largest magnitude among samples that passed the check, so a NaN or an out-of-range sample
    // never sets it.
    float peak = 0.0f;
};

class Soak
{
public:
    // The seed makes each run repeatable. hq stays null when no parameter has that ID, and
    // maybeChangeSomething checks for that.
    Soak (juce::int64 seed, double sampleRate) : random (seed), rate (sampleRate)
    {
        processor.prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
        hq = processor.apvts.getParameter ("hq");
    }

    // One round: a stretch of random playing, then everything off and a check for stuck voices.
    void round (double seconds)
    {
        // For example, 5 s at 48000 Hz wants 240000 samples; the last block can overshoot, since
        // block sizes are not trimmed to what is left.
        const auto samplesWanted = (juce::int64) (seconds * rate);
        for (juce::int64 done = 0; done < samplesWanted;)
        {
            // A 0-sample block adds nothing to done but still renders and still gets a chance to
            // change something.
            done += renderRandomBlock();
            maybeChangeSomething();
        }
        // Every round ends with the stuck-voice check, so each round counts as one check.
        allNotesOff();
        ++figures.rounds;
    }

    Figures figures;

private:
    int randomBlockSize()
    {
        // One draw in four gives a tiny block, one in four the full 4096, and the other two a
        // uniform size from 0 to 4096.
        switch (random.nextInt (4))
        {
            case 0:
                return random.nextInt (33); // tiny blocks, 0 included
            case 1:
                return maxBlock;
            default:
                return random.nextInt (maxBlock + 1);
        }
    }

    void addRandomEvent (juce::MidiBuffer& midi, int numSamples)
    {
        // nextInt needs a positive bound, so in a 0-sample block every event sits at offset 0.
        const int at = numSamples > 0 ? random.nextInt (numSamples) : 0;
        const int channel = 1 + random.nextInt (numChannels);
        const int note = random.nextInt (128);
        // The list includes the three pedals that allNotesOff later releases.
        static const int controllers[] = { 1, 7, 10, 11, 64, 66, 67, 71, 72, 73, 74, 91, 120, 123 };

        // Out of ten draws: three note-ons with random velocity, two note-offs, and one each of
        // pitch wheel, controller, channel pressure, poly aftertouch and full-velocity note-on.
        // Note-ons outnumber note-offs, so voices pile up.
        switch (random.nextInt (10))
        {
            case 0:
            case 1:
            case 2:
                // Velocity starts at 1, because a velocity-0 note-on reads as a note-off.
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), at);
                break;
            case 3:
            case 4:
                midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) random.nextInt (128)), at);
                break;
            case 5:
                // Covers the full 14-bit wheel range, 0 to 16383.
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at);
                break;
            case 6:
                midi.addEvent (
                    juce::MidiMessage::controllerEvent (channel, controllers[random.nextInt (std::size (controllers))],
                                                        random.nextInt (128)),
                    at);
                break;
            case 7:
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), at);
                break;
            case 8:
                midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, random.nextInt (128)), at);
                break;
            default:
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 127), at);
                break;
        }
        ++figures.events;
    }

    int renderRandomBlock()
    {
        const int numSamples = randomBlockSize();
        juce::MidiBuffer midi;
        // Zero to five events per block, each placed within this block's length.
        for (int i = random.nextInt (6); --i >= 0;)
            addRandomEvent (midi, numSamples);
        render (numSamples, midi);
        return numSamples;
    }

    void render (int numSamples, const juce::MidiBuffer& midi)
    {
        // Views the first numSamples of the preallocated buffer without allocating; it is cleared
        // so the check sees only what processBlock wrote.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
        block.clear();
        // A copy, because processBlock takes a non-const MidiBuffer.
        juce::MidiBuffer events (midi);
        processor.processBlock (block, events);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = block.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
            {
                const float s = samples[i];
                if (! std::isfinite (s) || std::abs (s) > 1.0f)
                {
                    // Only the first bad sample is printed, with its block index; later ones are
                    // only counted.
                    if (figures.badSamples++ == 0)
                        std::printf ("bad sample %g at block %lld\n", (double) s, (long long) figures.blocks);
                }
                else
                {
                    figures.peak = std::max (figures.peak, std::abs (s));
                }
            }
        }
        ++figures.blocks;
        figures.samples += numSamples;
    }

    void setNormalised (juce::AudioProcessorParameter& p, float value)
    {
        p.setValueNotifyingHost (value);
        ++figures.parameterChanges;
    }

    void maybeChangeSomething()
    {
        const auto& parameters = processor.getParameters();
        // Per block: 15% chance of one parameter change, 0.2% all parameters, 0.8% a preset load,
        // 1% an HQ toggle when hq exists, otherwise nothing.
        const int roll = random.nextInt (1000);
        if (roll < 150)
        {
            // Extremes half of the time.
            auto* p = parameters[random.nextInt (parameters.size())];
            const int kind = random.nextInt (4);
            // kind 0 gives 0 and kind 1 gives 1, so half the changes hit an extreme.
            setNormalised (*p, kind == 0 ? 0.0f : kind == 1 ? 1.0f : random.nextFloat());
        }
        else if (roll < 152)
        {
            for (auto* p : parameters)
                setNormalised (*p, random.nextBool() ? random.nextFloat() : (float) random.nextInt (2));
        }
        else if (roll < 160)
        {
            auto& bank = processor.presetManager.factoryPresets;
            // Guards nextInt against a zero bound when no factory presets are loaded.
            if (! bank.isEmpty())
            {
                processor.setCurrentProgram (random.nextInt (bank.size()));
                ++figures.presetLoads;
            }
        }
        else if (roll < 170 && hq != nullptr)
        {
            // Flips across 0.5, so each switch moves HQ to the other state.
            hq->setValueNotifyingHost (hq->getValue() > 0.5f ? 0.0f : 1.0f);
            ++figures.hqSwitches;
        }
    }

    void allNotesOff()
    {
        juce::MidiBuffer midi;
        // On each channel, the pedals go up before the note-offs. All events share sample 0 and
        // keep this order, so released notes are not held by a pedal.
        for (int channel = 1; channel <= numChannels; ++channel)
        {
            for (int controller : { 64, 66, 67 }) // sustain, sostenuto and soft pedals up
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 0), 0);
            for (int note = 0; note < 128; ++note)
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), 0);
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        }
        // One full block carries every release event.
        render (maxBlock, midi);

        // Renders silent full blocks until no voice is active or 30 s of audio have passed; at
        // 48000 Hz that is at most about 352 blocks.
        for (juce::int64 done = 0; done < (juce::int64) (settleSeconds * rate) && anyVoiceActive(); done += maxBlock)
            render (maxBlock, {});

        // Any voice still active now counts as stuck and is reported with its note.
        for (int i = 0; i < processor.synth.getNumVoices(); ++i)
            if (processor.synth.getVoice (i)->isVoiceActive())
            {
                ++figures.stuckVoices;
                std::printf ("voice %d still sounds note %d %.0f s after all notes off\n", i,
                             processor.synth.getVoice (i)->getCurrentlyPlayingNote(), settleSeconds);
            }
    }

    bool anyVoiceActive()
    {
        for (int i = 0; i < processor.synth.getNumVoices(); ++i)
            if (processor.synth.getVoice (i)->isVoiceActive())
                return true;
        return false;
    }

    juce::Random random;
    double rate;
    OrviksynthAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::RangedAudioParameter* hq = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    // Text that atof cannot read gives 0 minutes, so the deadline has already passed, no run
    // happens and the exit status is 0.
    const double minutes = argc > 1 ? std::atof (argv[1]) : 1.0;
    const juce::int64 seed = argc > 2 ? std::atoll (argv[2]) : 1;

    juce::ScopedJuceInitialiser_GUI gui;
    // A fresh home: the soak never reads or writes the real user presets.
    const juce::TemporaryFile home ("zelvaron-soak-home");
    // TemporaryFile only names a path, so the directory is created before HOME points at it.
    home.getFile().createDirectory();
    ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0 };
    // pick chooses rates and round lengths; each Soak draws from its own generator.
    juce::Random pick (seed);
    Figures total;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + minutes * 60000.0;
    for (int run = 0; juce::Time::getMillisecondCounterHiRes() < deadline; ++run)
    {
        // A fresh processor per run, at a random device rate.
        Soak soak (seed * 1000 + run, rates[pick.nextInt ((int) std::size (rates))]);
        // Up to 8 rounds of 5 to 24 s each, cut short once the deadline passes.
        for (int r = 0; r < 8 && juce::Time::getMillisecondCounterHiRes() < deadline; ++r)
            soak.round (5.0 + pick.nextInt (20));

        const auto& f = soak.figures;
        total.blocks += f.blocks;
        total.samples += f.samples;
        total.events += f.events;
        total.parameterChanges += f.parameterChanges;
        total.presetLoads += f.presetLoads;
        total.hqSwitches += f.hqSwitches;
        total.rounds += f.rounds;
        total.badSamples += f.badSamples;
        total.stuckVoices += f.stuckVoices;
        total.peak = std::max (total.peak, f.peak);
    }

    // The audio-minutes figure assumes 48 kHz whatever rates the runs used.
    std::printf ("soak: %.1f min, %lld blocks, %lld samples (about %.0f min of audio at 48 kHz), %lld MIDI events, "
                 "%lld parameter changes, %lld preset loads, %lld HQ switches, %lld all-notes-off checks\n",
                 minutes, (long long) total.blocks, (long long) total.samples, (double) total.samples / 48000.0 / 60.0,
                 (long long) total.events, (long long) total.parameterChanges, (long long) total.presetLoads,
                 (long long) total.hqSwitches, (long long) total.rounds);
    std::printf ("peak %.4f, samples not finite or beyond 1: %lld, stuck voices: %lld\n", (double) total.peak,
                 (long long) total.badSamples, (long long) total.stuckVoices);
    // Exit status 0 only when no sample failed and no voice was stuck.
    return total.badSamples == 0 && total.stuckVoices == 0 ? 0 : 1;
}
