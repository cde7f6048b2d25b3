/*
 * Returns empty blobs for both resources, so isEmpty() holds for each.
 */
#include "resources/BinaryResources.h"

namespace zelv::resources
{
Blob factoryPresetArchive() noexcept { return {}; }
Blob spriteArchive() noexcept { return {}; }
} // namespace zelv::resources
