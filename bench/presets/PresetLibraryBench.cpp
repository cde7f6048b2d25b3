// The preset library with 10,000 ordinary user presets (about 6.4 KB each, as
// a player's big library): the first scan of the folder, a menu opening and an
// arrow step while nothing in the folder changes, and processor construction
// (its start-up preset lookup lists the folder) with and without the library.
// The files lie in a HOME of their own, in the system's file cache.
//
//   ZelvaronBench --benchmark_filter=PresetLibrary --benchmark_repetitions=5

#include "processor/PluginProcessor.h"
#include "resources/BinaryResources.h"
#include "ui/editor/PluginEditor.h"

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int libraryPresets = 10000;

// A HOME holding the library, written once; in effect while an instance lives.
class LibraryHome
{
public:
    LibraryHome()
    {
        bench::ensureEnvironment();
        static const juce::String home = []
        {
            const auto folder =
                juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile ("many-presets");
            const auto presets = folder.getChildFile ("Music/Ombrisk/Zelvaron/Presets");
            presets.createDirectory();
            // One saved sound under many names, as a library copied in by hand.
            OrviksynthAudioProcessor processor;
            const auto document = processor.presetManager.createDocument ({}, "Bass");
            for (int i = 0; i < libraryPresets; ++i)
            {
                const auto name = "User " + juce::String (i);
                document->setAttribute ("name", name);
                presets.getChildFile (name + ".zelvpreset").replaceWithText (document->toString());
            }
            return folder.getFullPathName();
        }();
        ::setenv ("HOME", home.toRawUTF8(), 1);
    }

    ~LibraryHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

private:
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
};

// The first listing of a library nobody has listed yet.
void PresetLibrary_FirstScan (benchmark::State& state)
{
    const LibraryHome home;
    OrviksynthAudioProcessor processor;
    int listed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto library = std::make_unique<PresetManager> (processor.apvts);
        state.ResumeTiming();
        listed = library->getAllInMenuOrder().size();
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = listed;
}
BENCHMARK (PresetLibrary_FirstScan)->Unit (benchmark::kMillisecond);

// The panel on the library, menus answered at once with "dismissed".
struct PanelOnLibrary
{
    PanelOnLibrary()
    {
        editor.openMenu = [] (juce::PopupMenu, juce::PopupMenu::Options, auto done) { done (0); };
    }

    const LibraryHome home;
    OrviksynthAudioProcessor processor; // has listed the folder once
    OrviksynthAudioProcessorEditor editor { processor };
};

bool skipWithoutSprites (benchmark::State& state)
{
    bench::ensureEnvironment();
    if (! zelv::resources::spriteArchive().isEmpty())
        return false;
    state.SkipWithError ("the application has no sprite archive yet");
    return true;
}

// A click on the preset name, the folder unchanged: the by-name list and the
// menu built from it (not shown).
void PresetLibrary_MenuOpenUnchanged (benchmark::State& state)
{
    if (skipWithoutSprites (state))
        return;
    PanelOnLibrary panel;
    for (auto _ : state)
        panel.editor.showPresetMenu();
}
BENCHMARK (PresetLibrary_MenuOpenUnchanged)->Unit (benchmark::kMillisecond);

// A click on an arrow, the folder unchanged: the menu order, the next entry and its load.
void PresetLibrary_ArrowUnchanged (benchmark::State& state)
{
    if (skipWithoutSprites (state))
        return;
    PanelOnLibrary panel;
    for (auto _ : state)
        panel.editor.stepPreset (1);
    state.counters["presets"] = panel.processor.presetManager.getAllInMenuOrder().size();
}
BENCHMARK (PresetLibrary_ArrowUnchanged)->Unit (benchmark::kMillisecond);

// Processor construction: the factory bank and the start-up lookup over an
// empty user folder (0) and over the library (1).
void PresetLibrary_StartUp (benchmark::State& state)
{
    bench::ensureEnvironment();
    std::unique_ptr<LibraryHome> home;
    if (state.range (0) != 0)
        home = std::make_unique<LibraryHome>();
    for (auto _ : state)
        OrviksynthAudioProcessor processor;
}
BENCHMARK (PresetLibrary_StartUp)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
