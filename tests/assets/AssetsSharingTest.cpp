#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/Assets.h"

#include <gtest/gtest.h>

using namespace assettest;

namespace
{
const juce::MemoryBlock& smallArchive()
{
    static const juce::MemoryBlock archive =
        archiveOf ({ { "a", { 0, 0, 8, 8 }, filledPicture (8, 8, juce::Colours::orange) } });
    return archive;
}

// The store as the editor holds it, built from a small archive and counted.
struct CountedAssets : zelv::Assets
{
    CountedAssets() : zelv::Assets (smallArchive().getData(), smallArchive().getSize()) { ++built; }
    ~CountedAssets() { ++destroyed; }

    static inline int built = 0, destroyed = 0;
};

TEST (AssetsSharing, HoldersShareOneStoreUntilTheLastGoes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image keptPicture; // keeps the first store's pixels alive, so a new store cannot reuse them

    {
        juce::SharedResourcePointer<CountedAssets> first;
        juce::SharedResourcePointer<CountedAssets> second;
        EXPECT_EQ (CountedAssets::built, 1);
        EXPECT_EQ (&first.get(), &second.get());
        EXPECT_EQ (second.getReferenceCount(), 2);

        ASSERT_EQ (first->sprites.count ("a"), 1u);
        keptPicture = first->sprites.at ("a").image;
        EXPECT_EQ (second->sprites.at ("a").image.getPixelData(), keptPicture.getPixelData());
    }
    EXPECT_EQ (CountedAssets::destroyed, 1);

    juce::SharedResourcePointer<CountedAssets> again;
    EXPECT_EQ (CountedAssets::built, 2);
    EXPECT_EQ (again.getReferenceCount(), 1);
    EXPECT_NE (again->sprites.at ("a").image.getPixelData(), keptPicture.getPixelData());
}

// The editor's own holder reads the archive embedded in the application.
TEST (AssetsSharing, DefaultStoreIsSharedToo)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::SharedResourcePointer<zelv::Assets> first;
    juce::SharedResourcePointer<zelv::Assets> second;
    EXPECT_EQ (&first.get(), &second.get());
    EXPECT_EQ (first->typeface.get(), second->typeface.get());

    if (! zelv::resources::spriteArchive().isEmpty())
    {
        EXPECT_EQ (first->sprites.size(), 199u); // every layout sprite and every derived one
    }
}
} // namespace
