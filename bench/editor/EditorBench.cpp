// The editor's display-size sprite cache on the shipped sprites: one rebuild
// for a 1900 x 1400 window at pixel scale 1 and 2, the memory the cache holds
// beyond the store, and a whole editor construction with the store and its
// first cache build. Run on one quiet core for comparable medians.

#include "processor/PluginProcessor.h"
#include "resources/BinaryResources.h"
#include "ui/assets/ScaledSprites.h"
#include "ui/editor/PluginEditor.h"

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
void Editor_RebuildScaledCache (benchmark::State& state)
{
    bench::ensureEnvironment();
    if (zelv::resources::spriteArchive().isEmpty())
    {
        state.SkipWithError ("the application has no sprite archive yet");
        return;
    }

    const juce::SharedResourcePointer<zelv::Assets> store;
    const float scale = 1900.0f / 5700.0f * (float) state.range (0);
    size_t bytes = 0;
    for (auto _ : state)
    {
        auto cache = zelv::buildScaledCache (store->sprites, scale);
        bytes = zelv::ownedPixelBytes (cache, store->sprites);
        benchmark::DoNotOptimize (cache);
    }
    state.counters["cacheMiB"] = (double) bytes / (1024.0 * 1024.0);
}
BENCHMARK (Editor_RebuildScaledCache)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void Editor_ConstructWithStoreAndFirstCache (benchmark::State& state)
{
    bench::ensureEnvironment();
    if (zelv::resources::spriteArchive().isEmpty())
    {
        state.SkipWithError ("the application has no sprite archive yet");
        return;
    }

    OrviksynthAudioProcessor processor;
    // Arg 1: another holder keeps the store alive, so only the editor's own part is timed.
    std::optional<juce::SharedResourcePointer<zelv::Assets>> otherEditor;
    if (state.range (0) != 0)
        otherEditor.emplace();

    for (auto _ : state)
    {
        processor.editorWidth = 1900; // the first size without a display
        OrviksynthAudioProcessorEditor editor (processor);
        editor.rebuildScaledCache (editor.canvasScale());
        benchmark::DoNotOptimize (editor.scaledCache);
    }
}
BENCHMARK (Editor_ConstructWithStoreAndFirstCache)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
