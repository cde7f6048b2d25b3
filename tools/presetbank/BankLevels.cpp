/*
 * Prints a loudness table for every preset document under a folder by running the processor
 * offline at 48 kHz in 512-sample blocks. Each preset is loaded and the processor prepared. A
 * single note and then a four-note chord are each held for about a second while a Measure collects
 * level, peak and zero crossings, and the chord's release time is also reported.
 */
#include "BankLevels.h"

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <iostream>

namespace zelv::bank
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Accumulates across every call. Level and crossings use the mid of channels 0 and 1, while the
// peak takes the larger of the two channels.
struct Measure
{
    double sumSquares = 0.0;
    juce::int64 samples = 0;
    float peak = 0.0f;
    juce::int64 zeroCrossings = 0;
    float last = 0.0f;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float mid = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
            sumSquares += (double) mid * mid;
            peak = std::max ({ peak, std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i)) });
            // Samples at exactly zero count as positive. last starts at 0, so a negative first
            // sample counts as a crossing.
            zeroCrossings += (mid >= 0.0f) != (last >= 0.0f) ? 1 : 0;
            last = mid;
            ++samples;
        }
    }

    double rmsDb() const
    {
        // Mean square in dB, floored at 1e-12 so that silence reads -120 dB rather than minus
        // infinity. An empty measure divides by 1.
        return 10.0 * std::log10 (std::max (sumSquares / (double) std::max<juce::int64> (samples, 1), 1e-12));
    }
    double crossingsPerSecond() const
    {
        return (double) zeroCrossings * sampleRate / (double) std::max<juce::int64> (samples, 1);
    }
};

bool anyVoiceActive (OrviksynthAudioProcessor& processor)
{
    for (int i = 0; i < processor.synth.getNumVoices(); ++i)
        if (processor.synth.getVoice (i)->isVoiceActive())
            return true;
    return false;
}

// Holds the notes for a second and measures that; returns the seconds until every voice is free.
double play (OrviksynthAudioProcessor& processor, const std::vector<int>& notes, Measure& held)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer on, off, none;
    for (int note : notes)
    {
        on.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }

    // Runs 94 blocks, or 48128 samples, slightly over one second. Note-ons go only into the first
    // block, at offset 0.
    for (int done = 0; done < sampleRate; done += blockSize)
    {
        juce::MidiBuffer midi (done == 0 ? on : none);
        processor.processBlock (buffer, midi);
        held.add (buffer);
    }

    double released = 0.0;
    // The first release block always runs and carries the note-offs. Blocks then continue while
    // any voice is active, capped near 20 s, so the result is a multiple of 512/48000, about
    // 0.0107 s. Audio after the note-offs is not measured.
    for (juce::MidiBuffer midi (off); released < 20.0 && (released == 0.0 || anyVoiceActive (processor));
         released += blockSize / sampleRate)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    return released;
}
} // namespace

juce::Result printBankLevels (const juce::File& presetsFolder)
{
    OrviksynthAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);

    auto files =
        presetsFolder.findChildFiles (juce::File::findFiles, true, "*.zelvpreset", juce::File::FollowSymlinks::no);
    // Sorting by full path groups the rows by category folder, then by name.
    files.sort();
    std::cout << "category   name                    note dB  peak  zc/s | chord dB  peak | release s\n";
    for (const auto& file : files)
    {
        PresetManager::Preset entry;
        entry.file = file;
        const auto name = processor.presetManager.load (entry);
        if (name.isEmpty())
            return juce::Result::fail ("cannot load " + file.getFullPathName());

        // Prepared again after each load, before any audio for that preset is rendered.
        processor.prepareToPlay (sampleRate, blockSize);
        Measure note, chord;
        // Only the chord's release time is printed; the single note's return value is dropped.
        play (processor, { 48 }, note);
        const double release = play (processor, { 60, 64, 67, 71 }, chord);

        std::cout << juce::String (file.getParentDirectory().getFileName()).paddedRight (' ', 10) << " "
                  << name.paddedRight (' ', 22) << juce::String (note.rmsDb(), 1).paddedLeft (' ', 7)
                  << juce::String (note.peak, 2).paddedLeft (' ', 6)
                  << juce::String (juce::roundToInt (note.crossingsPerSecond())).paddedLeft (' ', 6) << " |"
                  << juce::String (chord.rmsDb(), 1).paddedLeft (' ', 9)
                  << juce::String (chord.peak, 2).paddedLeft (' ', 6) << " |"
                  << juce::String (release, 2).paddedLeft (' ', 8) << "\n";
    }
    return juce::Result::ok();
}
} // namespace zelv::bank
