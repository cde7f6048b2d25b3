/*
 * Turns a sprite archive into the shared store by running the loading steps in order: read the
 * members, make the typeface, decode and place the pictures, then add the derived sprites. The
 * default constructor takes its bytes from defaultArchive(), which a live ScopedArchiveReplacement
 * redirects; replacements nest, each restoring the pointer it found when it is destroyed.
 */
#include "ui/assets/Assets.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/DerivedSprites.h"
#include "resources/BinaryResources.h"

namespace zelv
{
namespace
{
// The archive of the innermost live ScopedArchiveReplacement, or null for the embedded one;
// nothing synchronises it.
const juce::MemoryBlock* replacementArchive = nullptr;

resources::Blob defaultArchive()
{
    if (replacementArchive != nullptr)
        return { replacementArchive->getData(), replacementArchive->getSize() };
    return resources::spriteArchive();
}
} // namespace

Assets::ScopedArchiveReplacement::ScopedArchiveReplacement (const juce::MemoryBlock& archive)
    : previous (replacementArchive)
{
    replacementArchive = &archive;
}

Assets::ScopedArchiveReplacement::~ScopedArchiveReplacement() { replacementArchive = previous; }

Assets::Assets() : Assets (defaultArchive().data, defaultArchive().size) {}

Assets::Assets (const void* archiveData, size_t archiveSize) : Assets (load (archiveData, archiveSize)) {}

Assets::Assets (Contents&& contents) : sprites (std::move (contents.sprites)), typeface (std::move (contents.typeface))
{
}

Assets::Contents Assets::load (const void* archiveData, size_t archiveSize)
{
    Contents contents;

    // A throw keeps whatever was already assigned: if decoding throws, the typeface stays and
    // sprites stay empty; if derivation throws partway, the layout sprites and the derived ones
    // made so far stay.
    try
    {
        const assetload::ArchiveContents archive = assetload::readArchive (archiveData, archiveSize);
        contents.typeface = assetload::makeTypeface (archive.font);
        contents.sprites = assetload::placeSprites (archive, assetload::decodePictures (archive.pictures));
        derived::addDerivedSprites (contents.sprites);
    }
    catch (...)
    {
        // Out of memory: construction never throws; what was not made is absent.
    }

    return contents;
}
} // namespace zelv
