/*
 * Turns each linked blob, marked by a begin and an end symbol, into a pointer and a byte count.
 */
#include "resources/BinaryResources.h"

// extern "C" keeps the declared names unmangled so they match the linked symbols.
#define ZELV_DECLARE_BLOB(name)                               \
    extern "C" const unsigned char zelv_res_##name##_begin[]; \
    extern "C" const unsigned char zelv_res_##name##_end[];

ZELV_DECLARE_BLOB (factory_presets)
ZELV_DECLARE_BLOB (sprite_archive)

namespace zelv::resources
{
namespace
{
// The size is the byte distance between the symbols: an end 100 bytes past begin gives 100.
Blob blobBetween (const unsigned char* begin, const unsigned char* end) noexcept
{
    return { begin, static_cast<size_t> (end - begin) };
}
} // namespace

Blob factoryPresetArchive() noexcept
{
    return blobBetween (zelv_res_factory_presets_begin, zelv_res_factory_presets_end);
}

Blob spriteArchive() noexcept { return blobBetween (zelv_res_sprite_archive_begin, zelv_res_sprite_archive_end); }
} // namespace zelv::resources
