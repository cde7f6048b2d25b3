// Time to build the asset store, split into reading the archive, decoding the
// pictures and deriving sprites, and the picture memory the store holds.
// Runs on the shipped archive when the application has one, and always on a
// synthetic archive of the same size (167 PNGs, 292 MiB decoded).

#include "../../tests/assets/AssetArchiveBuilder.h"
#include "SpriteLayoutTable.h"

#include "resources/BinaryResources.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/Assets.h"
#include "ui/assets/DerivedSprites.h"

#include <benchmark/benchmark.h>

#include <set>

namespace
{
juce::ScopedJuceInitialiser_GUI& gui()
{
    static juce::ScopedJuceInitialiser_GUI initialiser;
    return initialiser;
}

// Artwork-like content: soft gradients, a transparent margin, shapes and a
// faint grain (the grain keeps the PNGs from compressing unrealistically well).
juce::Image artworkPicture(int w, int h, juce::Random& random)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(image);
        const juce::Colour a(random.nextInt() | 0xff000000), b(random.nextInt() | 0xff000000);
        g.setGradientFill(juce::ColourGradient(a, 0, 0, b, (float) w, (float) h, false));
        g.fillRoundedRectangle(image.getBounds().toFloat().reduced(juce::jmin(w, h) * 0.05f), juce::jmin(w, h) * 0.1f);
        for (int i = 0; i < 12; ++i)
        {
            g.setColour(juce::Colour(random.nextInt()).withAlpha(0.6f));
            g.fillEllipse(random.nextFloat() * (float) w, random.nextFloat() * (float) h, (float) w * 0.2f, (float) h * 0.2f);
        }
    }

    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*>(data.getLinePointer(y));
        for (int x = 0; x < w; ++x)
            if (p[x].getAlpha() == 255)
            {
                const int grain = random.nextInt(5) - 2;
                p[x].setARGB(255, (juce::uint8) juce::jlimit(0, 255, p[x].getRed() + grain),
                             (juce::uint8) juce::jlimit(0, 255, p[x].getGreen() + grain),
                             (juce::uint8) juce::jlimit(0, 255, p[x].getBlue() + grain));
            }
    }
    return image;
}

juce::MemoryBlock buildSyntheticArchive()
{
    juce::Random random(1234);
    std::vector<assettest::Member> members;
    std::vector<assettest::Section> sections;

    for (const auto& e : assetbench::panelLayout)
    {
        if (sections.empty() || sections.back().name != e.section)
            sections.push_back({ e.section, {} });

        const juce::String file = juce::String(e.name) == "SFONDO" ? "SFONDO_5700x4200.png" : juce::String(e.name) + ".png";
        sections.back().elements.emplace_back(e.name, assettest::elementJson(file, e.x, e.y, e.w, e.h));

        int w = 0, h = 0;
        assetbench::pictureSizeOf(e, w, h);
        members.emplace_back(file, assettest::pngOf(artworkPicture(w, h, random)));
    }

    members.emplace_back(zelv::assetload::layoutMemberName, assettest::bytesOf(assettest::layoutJson(sections)));
    const juce::MemoryBlock font = assettest::realFontBytes();
    if (!font.isEmpty())
        members.emplace_back(zelv::assetload::fontMemberName, font);
    return assettest::zipOf(members, 0);
}

struct Archive
{
    const void* data;
    size_t size;
};

// Argument 0: synthetic archive; 1: the shipped one.
bool archiveFor(const benchmark::State& state, Archive& archive)
{
    gui();
    if (state.range(0) == 1)
    {
        const auto shipped = zelv::resources::spriteArchive();
        archive = { shipped.data, shipped.size };
        return !shipped.isEmpty();
    }

    static const juce::MemoryBlock synthetic = buildSyntheticArchive();
    archive = { synthetic.getData(), synthetic.getSize() };
    return true;
}

double pictureMiB(const std::map<juce::String, zelv::Sprite>& sprites)
{
    std::set<juce::ImagePixelData*> seen;
    double bytes = 0;
    for (const auto& [name, sprite] : sprites)
        if (sprite.image.isValid() && seen.insert(sprite.image.getPixelData()).second)
        {
            const juce::Image::BitmapData data(sprite.image, juce::Image::BitmapData::readOnly);
            bytes += (double) data.lineStride * data.height;
        }
    return bytes / (1024.0 * 1024.0);
}

#define ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)                                     \
    Archive archive {};                                                               \
    if (!archiveFor(state, archive))                                                  \
    {                                                                                 \
        state.SkipWithError("the application has no sprite archive yet");            \
        return;                                                                       \
    }

void AssetStore_Read(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    for (auto _ : state)
        benchmark::DoNotOptimize(zelv::assetload::readArchive(archive.data, archive.size));
    state.counters["archiveMiB"] = (double) archive.size / (1024.0 * 1024.0);
}

void AssetStore_Typeface(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    const auto contents = zelv::assetload::readArchive(archive.data, archive.size);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelv::assetload::makeTypeface(contents.font));
}

void AssetStore_Decode(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    const auto contents = zelv::assetload::readArchive(archive.data, archive.size);
    for (auto _ : state)
        benchmark::DoNotOptimize(zelv::assetload::decodePictures(contents.pictures));
    state.counters["pictures"] = (double) contents.pictures.size();
}

void AssetStore_DecodeOneThread(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    const auto contents = zelv::assetload::readArchive(archive.data, archive.size);
    for (auto _ : state)
        for (const auto& block : contents.pictures)
            benchmark::DoNotOptimize(zelv::assetload::decodePicture(block.getData(), block.getSize()));
}

void AssetStore_Derive(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    const auto contents = zelv::assetload::readArchive(archive.data, archive.size);
    const auto layoutSprites = zelv::assetload::placeSprites(contents, zelv::assetload::decodePictures(contents.pictures));
    for (auto _ : state)
    {
        auto sprites = layoutSprites;
        zelv::derived::addDerivedSprites(sprites);
        benchmark::DoNotOptimize(sprites);
    }
}

void AssetStore_Whole(benchmark::State& state)
{
    ZELV_SKIP_WITHOUT_ARCHIVE(state, archive)
    double mib = 0, sprites = 0, derivedMiB = 0;
    for (auto _ : state)
    {
        const zelv::Assets assets(archive.data, archive.size);
        mib = pictureMiB(assets.sprites);
        sprites = (double) assets.sprites.size();

        std::map<juce::String, zelv::Sprite> derivedOnly;
        for (const auto& name : zelv::derived::derivedSpriteNames())
            if (assets.sprites.count(name) != 0)
                derivedOnly[name] = assets.sprites.at(name);
        derivedMiB = pictureMiB(derivedOnly);
    }
    state.counters["pictureMiB"] = mib;
    state.counters["derivedMiB"] = derivedMiB;
    state.counters["sprites"] = sprites;
}

template <typename Fn>
void registerBoth(const char* name, Fn fn)
{
    benchmark::RegisterBenchmark(name, fn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

const int registered = [] {
    registerBoth("AssetStore/Read", AssetStore_Read);
    registerBoth("AssetStore/Typeface", AssetStore_Typeface);
    registerBoth("AssetStore/Decode", AssetStore_Decode);
    registerBoth("AssetStore/DecodeOneThread", AssetStore_DecodeOneThread);
    registerBoth("AssetStore/Derive", AssetStore_Derive);
    registerBoth("AssetStore/Whole", AssetStore_Whole);
    return 0;
}();
} // namespace
