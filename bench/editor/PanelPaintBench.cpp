// The panel's paint on the shipped sprites at 1900 x 1400: a whole paint at
// pixel scale 1 and 2 (start-up patch and a busy showcase), the repaint of the
// meters alone, an idle animation tick, and the first glow of a sprite at
// display scale 1. Run pinned to one core (taskset) and repeat: the
// figures are medians.

#include "editor/PanelShowcase.h"
#include "resources/BinaryResources.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// One editor of 1900 x 1400 with its cache built for the given pixel scale.
struct PanelBench
{
    explicit PanelBench (float pixelScale, bool showcase)
    {
        bench::ensureEnvironment();
        processor = std::make_unique<OrviksynthAudioProcessor>();
        processor->editorWidth = 1900;
        editor = std::make_unique<OrviksynthAudioProcessorEditor> (*processor);
        if (showcase)
            editortest::applyShowcase (*processor, *editor);
        editor->stopTimer();

        scale = pixelScale;
        target = juce::Image (juce::Image::RGB, juce::roundToInt (1900 * scale), juce::roundToInt (1400 * scale), true);
        paint ({}); // the first paint builds the cache and the glows
    }

    void paint (juce::Rectangle<int> clip)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        editor->paint (g);
    }

    std::unique_ptr<OrviksynthAudioProcessor> processor;
    std::unique_ptr<OrviksynthAudioProcessorEditor> editor;
    juce::Image target;
    float scale = 1.0f;
};

bool haveSprites (benchmark::State& state)
{
    if (! zelv::resources::spriteArchive().isEmpty())
        return true;
    state.SkipWithError ("the application has no sprite archive");
    return false;
}

// Args: pixel scale, showcase (0 or 1).
void Panel_FullPaint (benchmark::State& state)
{
    if (! haveSprites (state))
        return;
    PanelBench bench ((float) state.range (0), state.range (1) != 0);
    for (auto _ : state)
        bench.paint ({});
}
BENCHMARK (Panel_FullPaint)
    ->Args ({ 1, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 })
    ->Unit (benchmark::kMillisecond);

// For comparison only: the exact reference paint of the tests (every picture
// stretched into its exact rectangle, nothing skipped, and each indicator's
// whole picture rebuilt for every draw), showcase state.
void Panel_ExactReferencePaint (benchmark::State& state)
{
    if (! haveSprites (state))
        return;
    PanelBench bench ((float) state.range (0), true);
    bench.editor->exactPaint = true;
    for (auto _ : state)
        bench.paint ({});
}
BENCHMARK (Panel_ExactReferencePaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// What the timer marks every tick while audio plays.
void Panel_MeterRepaint (benchmark::State& state)
{
    if (! haveSprites (state))
        return;
    PanelBench bench (1.0f, true);
    const auto area =
        zelv::geometry::repaintArea (zelv::meterArea, bench.editor->canvasScale(), 4, bench.editor->getLocalBounds());
    for (auto _ : state)
        bench.paint (area);
}
BENCHMARK (Panel_MeterRepaint)->Unit (benchmark::kMicrosecond);

// A tick that finds nothing changed.
void Panel_IdleTick (benchmark::State& state)
{
    if (! haveSprites (state))
        return;
    PanelBench bench (1.0f, false);
    int repaints = 0;
    bench.editor->onRepaint = [&repaints] (juce::Rectangle<int>) { ++repaints; };
    bench.editor->timerCallback();
    repaints = 0;
    for (auto _ : state)
        bench.editor->timerCallback();
    state.counters["repaints"] = repaints;
}
BENCHMARK (Panel_IdleTick)->Unit (benchmark::kMicrosecond);

// The first glow of a sprite at display scale 1 (a 2850-wide window at pixel
// scale 2): its blur, then its draw. The cache rebuild makes the blurs of the
// glowing sprites ahead of any paint; this is what one costs.
// Arg 0: the master label (the tallest), 1: the oscillator labels (the widest).
void Panel_FirstGlowAtScaleOne (benchmark::State& state)
{
    if (! haveSprites (state))
        return;
    bench::ensureEnvironment();
    OrviksynthAudioProcessor processor;
    processor.editorWidth = 2850;
    OrviksynthAudioProcessorEditor editor (processor);
    editor.stopTimer();
    editor.rebuildScaledCache (1.0f);

    const juce::String name = state.range (0) == 0 ? "master_scritta" : "osc_scritte";
    juce::Image target (juce::Image::RGB, 5700, 4200, true);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    for (auto _ : state)
    {
        editor.glowCache.erase (name);
        editor.drawSpriteGlow (g, name, 0.0f, 1.0f);
    }
    const auto& picture = editor.scaledCache.at (name).image;
    state.counters["px"] = picture.getWidth() * picture.getHeight();
}
BENCHMARK (Panel_FirstGlowAtScaleOne)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
