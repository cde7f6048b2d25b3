#include "ui/assets/Assets.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/DerivedSprites.h"
#include "resources/BinaryResources.h"

namespace zelv
{
Assets::Assets() : Assets (resources::spriteArchive().data, resources::spriteArchive().size) {}

Assets::Assets (const void* archiveData, size_t archiveSize) : Assets (load (archiveData, archiveSize)) {}

Assets::Assets (Contents&& contents) : sprites (std::move (contents.sprites)), typeface (std::move (contents.typeface))
{
}

Assets::Contents Assets::load (const void* archiveData, size_t archiveSize)
{
    Contents contents;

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
