#pragma once

#include <cstddef>

// The resource data compiled into the application. Programs that link the
// resource library get the real bytes; tools get empty blobs.
namespace zelv::resources
{
struct Blob
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

Blob factoryPresetArchive() noexcept; // deflated ZIP of the factory preset documents
Blob spriteArchive() noexcept; // ZIP of the sprite pictures, "ui_layout.json" and the font
} // namespace zelv::resources
