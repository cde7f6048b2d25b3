// Cost of one voice per sample at the oversampled rate (4 x 44.1 kHz).

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterHost.h"
#include "processor/PluginProcessor.h"
#include "voice/OrviksynthVoice.h"

#include <memory>

namespace
{
// 4 × 44100 = 176400 Hz, the rate the voice is rendered at.
constexpr double voiceRate = 176400.0;
constexpr int blockSize = 512;

// One voice configuration. sounding false leaves the voice without a note.
struct Patch
{
    int unison;
    float send; // waveshaper send of every oscillator and the sub, 0 = off
    bool sounding;
};

// Each call has its own JUCE initialiser. tempo, lastFreq and midi are handed to the voice by
// reference. synth is declared after them, so it is destroyed first and the voice never outlives
// them.
void renderVoice (benchmark::State& state, Patch patch)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    ParameterHost host;
    float tempo = 120.0f;
    double lastFreq = 0.0;
    SharedMidiState midi;
    juce::Synthesiser synth;
    synth.addVoice (new OrviksynthVoice (host.apvts, tempo, lastFreq, 0, midi));
    synth.addSound (new OrviksynthSound());
    synth.setCurrentPlaybackSampleRate (voiceRate);

    // Converts a plain value to the normalised range before setting the parameter, so the values
    // below are in each parameter's own units.
    auto set = [&] (const char* id, float v)
    {
        auto* p = host.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    };
    for (const auto* osc : { "osc1", "osc2", "osc3" })
    {
        set ((juce::String (osc) + "_level").toRawUTF8(), 1.0f);
        set ((juce::String (osc) + "_dist_send").toRawUTF8(), patch.send);
    }
    set ("sub_on", 1.0f);
    set ("sub_dist_send", patch.send);
    set ("fx_dist_type", 0.0f); // Tube
    set ("unison_voices", (float) patch.unison);
    set ("unison_detune", 25.0f);
    set ("sustain", 1.0f);
    set ("filter_env_amount", 0.3f);

    // Note 57 at full velocity. Without it, the idle case measures a voice that has nothing to
    // play.
    if (patch.sounding)
        synth.noteOn (1, 57, 1.0f);

    juce::AudioBuffer<float> buffer (6, blockSize);
    juce::MidiBuffer none;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.clear();
        synth.renderNextBlock (buffer, none, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The iteration-invariant rate multiplies 512 by the number of iterations and divides by the
    // time taken, and inverting that gives seconds per sample. For example, 512 samples in 10 µs
    // reads as about 19.5 ns.
    state.counters["per_sample"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                               | benchmark::Counter::kInvert);
}

// The four cases differ only in unison count, waveshaper send and whether a note is playing.
void BM_VoiceUnison1 (benchmark::State& state) { renderVoice (state, { 1, 0.0f, true }); }
void BM_VoiceUnison8 (benchmark::State& state) { renderVoice (state, { 8, 0.0f, true }); }
void BM_VoiceUnison8TubeEverywhere (benchmark::State& state) { renderVoice (state, { 8, 1.0f, true }); }
void BM_VoiceIdle (benchmark::State& state) { renderVoice (state, { 8, 1.0f, false }); }

BENCHMARK (BM_VoiceUnison1);
BENCHMARK (BM_VoiceUnison8);
BENCHMARK (BM_VoiceUnison8TubeEverywhere);
BENCHMARK (BM_VoiceIdle);
} // namespace
