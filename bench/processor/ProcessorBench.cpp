// Real-time factor of processBlock at 48 kHz: CPU seconds spent per second of
// audio (counter "rtf"; below 1 keeps up with the device).
//
//   ZelvaronBench --benchmark_filter=Processor --benchmark_format=json
//
// With ZELVARON_BENCH_QUICK set, each scenario runs a short fixed number of
// blocks after a quarter second of warm-up: the mode the instruction counts
// of scripts/callgrind-bench.sh use.
#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <memory>
#include <vector>

#include "BenchEnvironment.h"
#include "processor/PluginProcessor.h"

namespace
{
// Matches the sample rate passed to prepareToPlay and used to turn iterations into seconds of
// audio.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A parameter id with a plain (unnormalised) value, which runScenario converts through
// convertTo0to1.
struct Setting
{
    const char* id;
    float value;
};

// none sends no MIDI, held starts the eight chord notes, and dense also cycles through random
// per-block events.
enum class Notes
{
    none,
    held,
    dense
};

struct Scenario
{
    std::vector<Setting> settings;
    Notes notes;
};

// Settings are applied in list order, so when a list from join repeats an id, the later value
// wins.
const std::vector<Setting> fullVoice = {
    { "osc2_level", 0.8f },     { "osc3_level", 0.8f }, { "osc3_wave", 2.0f },       { "unison_voices", 8.0f },
    { "unison_detune", 20.0f }, { "sub_on", 1.0f },     { "filter_slope_lp", 1.0f },
};

const std::vector<Setting> waveshapers = {
    { "osc1_dist_send", 1.0f },
    { "osc2_dist_send", 1.0f },
    { "osc3_dist_send", 1.0f },
    { "sub_dist_send", 1.0f },
};

// LFO 1 on the cutoff: the filter coefficients change every sample.
const std::vector<Setting> lfoOnCutoff = {
    { "lfo1_depth", 1.0f },  { "lfo1_rate", 2.0f }, { "mod1_source", 1.0f }, // LFO 1
    { "mod1_dest", 0.0f }, // Cutoff
    { "mod1_amount", 0.5f },
};

const std::vector<Setting> effects = {
    { "fx_delay_mix", 0.4f },
    { "fx_reverb_mix", 0.4f },
    { "fx_reverb_predelay", 20.0f },
};

// Concatenates the lists in the order given, keeping any duplicates.
std::vector<Setting> join (std::initializer_list<std::vector<Setting>> parts)
{
    std::vector<Setting> all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

constexpr int chord[] = { 48, 52, 55, 59, 62, 65, 69, 72 };

// The fixed seed 99 makes every run produce the same events. There are 64 blocks, each with 16
// rounds of 4 events, which gives 64 events per block. The note-off falls at 0 to 510 and its
// note-on one sample later, so both stay inside the 512-sample block.
std::vector<juce::MidiBuffer> denseMidi()
{
    // Per block: a chord tone released and pressed again, controllers, bends and pressure.
    juce::Random random (99);
    std::vector<juce::MidiBuffer> blocks (64);
    for (auto& midi : blocks)
    {
        for (int i = 0; i < 16; ++i)
        {
            const int note = chord[random.nextInt (8)];
            const int at = random.nextInt (blockSize - 1);
            midi.addEvent (juce::MidiMessage::noteOff (1, note), at);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.3f + 0.7f * random.nextFloat()), at + 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, random.nextBool() ? 1 : 74, random.nextInt (128)),
                           random.nextInt (blockSize));
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), random.nextInt (blockSize));
        }
    }
    return blocks;
}

// Only the variable's presence is checked, not its value.
bool quickMode() { return std::getenv ("ZELVARON_BENCH_QUICK") != nullptr; }

// Parameters are first reset to their defaults, then the scenario's settings are applied. Ids that
// the processor does not know are skipped. hq true is the run named _4x.
void runScenario (benchmark::State& state, const Scenario& scenario, bool hq)
{
    bench::ensureEnvironment();
    auto processor = std::make_unique<OrviksynthAudioProcessor>();
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
    for (const auto& s : scenario.settings)
        if (auto* p = processor->apvts.getParameter (s.id))
            p->setValueNotifyingHost (p->convertTo0to1 (s.value));
    if (auto* p = processor->apvts.getParameter ("hq"))
        p->setValueNotifyingHost (hq ? 1.0f : 0.0f);

    // The rate and block size are set on the processor before prepareToPlay, the same order a host
    // uses.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi, empty;
    // The note-ons are sent only in the first warm-up block. Every later block gets empty or dense
    // MIDI, so held notes keep sounding.
    if (scenario.notes != Notes::none)
        for (int note : chord)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

    auto dense = scenario.notes == Notes::dense ? denseMidi() : std::vector<juce::MidiBuffer> {};

    // One second of warm-up: notes started, smoothing settled, caches warm.
    const auto warmUpSeconds = quickMode() ? 0.25 : 1.0;
    processor->processBlock (buffer, midi);
    // The warm-up length is truncated to whole blocks: 48000 / 512 = 93.75 gives 93 blocks, and in
    // quick mode 0.25 s gives 23.
    for (int i = 0; i < (int) (warmUpSeconds * sampleRate / blockSize); ++i)
        processor->processBlock (buffer, empty);

    size_t block = 0;
    for (auto _ : state)
    {
        // Dense scenarios wrap around the 64 prepared buffers using a modulo. The audio buffer is
        // not cleared between blocks.
        auto& events = dense.empty() ? empty : dense[block++ % dense.size()];
        processor->processBlock (buffer, events);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Each iteration is 512 / 48000 s of audio. Reporting it as an inverted rate gives seconds
    // spent per audio second: 1000 iterations, about 10.67 s of audio, taking 0.5 s gives an rtf
    // of about 0.047.
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["rtf"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = processor->synth.getNumVoices();
}

void registerAll()
{
    // One named scenario and whether it also runs at 2x.
    struct Entry
    {
        const char* name;
        Scenario scenario;
        bool both; // also at 2x; otherwise at 4x only
    };
    const std::vector<Entry> entries = {
        { "Processor/Idle", { {}, Notes::none }, false },
        { "Processor/EffectsOnly", { effects, Notes::none }, false },
        { "Processor/8Voices_Unison1", { {}, Notes::held }, true },
        { "Processor/8Voices_Unison1_LfoCutoff", { lfoOnCutoff, Notes::held }, true },
        { "Processor/8Voices_3Osc_Unison8_Sub_24dB", { fullVoice, Notes::held }, true },
        { "Processor/8Voices_3Osc_Unison8_Sub_24dB_Shapers", { join ({ fullVoice, waveshapers }), Notes::held }, true },
        { "Processor/DenseMidi_8Voices", { effects, Notes::dense }, false },
    };

    for (const auto& e : entries)
    {
        // 4x is registered first. Entries whose both flag is false never reach the 2x pass.
        for (const bool hq : { true, false })
        {
            if (! hq && ! e.both)
                continue;

            const auto name = std::string (e.name) + (hq ? "_4x" : "_2x");
            // The entry is captured by value because the entries vector is destroyed when
            // registerAll returns.
            auto* bench = benchmark::RegisterBenchmark (name.c_str(), [e, hq] (benchmark::State& state)
                                                        { runScenario (state, e.scenario, hq); })
                              ->Unit (benchmark::kMicrosecond);

            // Quick mode fixes the run at 100 iterations for repeatable instruction counts.
            // Otherwise each run lasts at least 2 s.
            if (quickMode())
                bench->Iterations (100);
            else
                bench->MinTime (2.0);
        }
    }
}

// The comma operator makes registerAll run during static initialisation.
const bool registered = (registerAll(), true);
} // namespace
