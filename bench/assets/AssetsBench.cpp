// Time to build the asset store, split into reading the archive, decoding the
// pictures and deriving sprites, and the picture memory the store holds.
// Runs on the archive the application embeds.

#include "resources/BinaryResources.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/Assets.h"
#include "ui/assets/DerivedSprites.h"

#include "BenchEnvironment.h"

#include <benchmark/benchmark.h>

#include <set>

namespace
{
// A non-owning view of the embedded archive bytes, copied from the resource accessor's data
// pointer and size.
struct Archive
{
    const void* data;
    size_t size;
};

// Returns false when the shipped archive is empty, so callers can skip. The state argument is
// unused and is there only to match the macro's call.
bool archiveFor (const benchmark::State&, Archive& archive)
{
    bench::ensureEnvironment();
    const auto shipped = zelv::resources::spriteArchive();
    archive = { shipped.data, shipped.size };
    return ! shipped.isEmpty();
}

// Sums the pixel memory of distinct buffers. Sprites that share one ImagePixelData are counted
// once through the set. Using lineStride counts row padding, so an image of 1024 rows with a
// stride of 4096 bytes adds 4 MiB.
double pictureMiB (const std::map<juce::String, zelv::Sprite>& sprites)
{
    std::set<juce::ImagePixelData*> seen;
    double bytes = 0;
    for (const auto& [name, sprite] : sprites)
        if (sprite.image.isValid() && seen.insert (sprite.image.getPixelData()).second)
        {
            const juce::Image::BitmapData data (sprite.image, juce::Image::BitmapData::readOnly);
            bytes += (double) data.lineStride * data.height;
        }
    return bytes / (1024.0 * 1024.0);
}

// Declares a local variable with the given name and returns from the enclosing void benchmark
// before its loop when there is no archive. It must therefore be the first statement of the
// function.
#define ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)                          \
    Archive archive {};                                                    \
    if (! archiveFor (state, archive))                                     \
    {                                                                      \
        state.SkipWithError ("the application has no sprite archive yet"); \
        return;                                                            \
    }

void AssetStore_Read (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    for (auto _ : state)
        benchmark::DoNotOptimize (zelv::assetload::readArchive (archive.data, archive.size));
    // The archive size is reported in MiB next to the read time, so throughput can be read from
    // the output.
    state.counters["archiveMiB"] = (double) archive.size / (1024.0 * 1024.0);
}

void AssetStore_Typeface (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    const auto contents = zelv::assetload::readArchive (archive.data, archive.size);
    for (auto _ : state)
        benchmark::DoNotOptimize (zelv::assetload::makeTypeface (contents.font));
}

void AssetStore_Decode (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    const auto contents = zelv::assetload::readArchive (archive.data, archive.size);
    for (auto _ : state)
        benchmark::DoNotOptimize (zelv::assetload::decodePictures (contents.pictures));
    state.counters["pictures"] = (double) contents.pictures.size();
}

void AssetStore_DecodeOneThread (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    const auto contents = zelv::assetload::readArchive (archive.data, archive.size);
    for (auto _ : state)
        for (const auto& block : contents.pictures)
            benchmark::DoNotOptimize (zelv::assetload::decodePicture (block.getData(), block.getSize()));
}

void AssetStore_Derive (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    const auto contents = zelv::assetload::readArchive (archive.data, archive.size);
    // Decoding and placement happen once, outside the loop. Each iteration copies this map, so
    // derived sprites are always added to the same starting layout, and the copy is part of the
    // timed cost.
    const auto layoutSprites =
        zelv::assetload::placeSprites (contents, zelv::assetload::decodePictures (contents.pictures));
    for (auto _ : state)
    {
        auto sprites = layoutSprites;
        zelv::derived::addDerivedSprites (sprites);
        benchmark::DoNotOptimize (sprites);
    }
}

void AssetStore_Whole (benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE (state, archive)
    double mib = 0, sprites = 0, derivedMiB = 0;
    for (auto _ : state)
    {
        // The whole store is built inside the loop. Its counters are overwritten on every pass,
        // and the last pass's values are reported.
        const zelv::Assets assets (archive.data, archive.size);
        mib = pictureMiB (assets.sprites);
        sprites = (double) assets.sprites.size();

        std::map<juce::String, zelv::Sprite> derivedOnly;
        // Collects only the derived sprites present in the store, so derivedMiB counts the
        // distinct buffers among them alone.
        for (const auto& name : zelv::derived::derivedSpriteNames())
            if (assets.sprites.count (name) != 0)
                derivedOnly[name] = assets.sprites.at (name);
        derivedMiB = pictureMiB (derivedOnly);
    }
    state.counters["pictureMiB"] = mib;
    state.counters["derivedMiB"] = derivedMiB;
    state.counters["sprites"] = sprites;
}

template <typename Fn>
void registerStage (const char* name, Fn fn)
{
    // Three fixed iterations measured in wall-clock time, which also counts work that a stage runs
    // on other threads while it waits.
    benchmark::RegisterBenchmark (name, fn)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
}

// Registration runs during static initialisation of this translation unit, before the benchmark
// main starts. The integer exists only to trigger it.
const int registered = []
{
    registerStage ("AssetStore/Read", AssetStore_Read);
    registerStage ("AssetStore/Typeface", AssetStore_Typeface);
    registerStage ("AssetStore/Decode", AssetStore_Decode);
    registerStage ("AssetStore/DecodeOneThread", AssetStore_DecodeOneThread);
    registerStage ("AssetStore/Derive", AssetStore_Derive);
    registerStage ("AssetStore/Whole", AssetStore_Whole);
    return 0;
}();
} // namespace
