/*
 * Decodes JPEG and GIF data from memory with libjpeg and giflib. For JPEG, decodeJpeg sets up a
 * setjmp landing point for jumpOut, which replaces libjpeg's error exit and is also taken by the
 * progress monitor after too many scans. decodeJpegRows fills a plain vector of RGB samples, which
 * is copied into a JUCE image only after the decompressor is destroyed. For GIF, GifSource feeds
 * giflib from memory, decodeGif walks records collecting a transparent index from extensions up to
 * the first image descriptor, and readFrame expands that frame's palette indices into pixels.
 */
#include "ui/assets/PictureDecoding.h"

#include <cstdio> // jpeglib.h needs FILE
#include <csetjmp>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace zelv
{
namespace
{
//==============================================================================
// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError
{
    // The manager comes first, so the jpeg_error_mgr pointer libjpeg hands back can be cast to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Jumps with value 1, so the setjmp in decodeJpeg returns non-zero.
[[noreturn]] void jumpOut (j_common_ptr info) { std::longjmp (reinterpret_cast<JpegError*> (info->err)->jump, 1); }

// Warnings mean damaged data the library worked around; such a file is refused.
void countWarnings (j_common_ptr info, int level)
{
    // Negative levels are warnings, the others trace messages; nothing is printed, only counted,
    // and decodeJpeg refuses any nonzero count.
    if (level < 0)
        ++info->err->num_warnings;
}

// Progressive files can hold thousands of tiny scans that each cost a full pass.
constexpr int maxJpegScans = 500;

void limitScans (j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr> (info);
    // Reaching maxJpegScans ends decoding through the same jump as a fatal error.
    if (decompress->is_decompressor && decompress->input_scan_number > maxJpegScans)
        jumpOut (info);
}

// Decodes to packed RGB rows. Only plain memory is touched here: libjpeg's
// errors leave by longjmp, which must skip no destructor.
bool decodeJpegRows (jpeg_decompress_struct& info, const void* data, size_t size, PictureLimits limits,
                     std::vector<JSAMPLE>& rgb, int& width, int& height)
{
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
        return false;
    // The header size is checked before jpeg_start_decompress allocates anything.
    if (! limits.allow (info.image_width, info.image_height))
        return false;

    info.out_color_space = JCS_RGB;
    // Output other than three components per pixel is refused.
    if (! jpeg_start_decompress (&info) || info.output_components != 3)
        return false;
    // Checked again on the output size, from which the buffer is sized.
    if (! limits.allow (info.output_width, info.output_height))
        return false;

    width = (int) info.output_width;
    height = (int) info.output_height;
    rgb.resize ((size_t) width * (size_t) height * 3);
    while (info.output_scanline < info.output_height)
    {
        // One row at a time, written straight into its place in rgb.
        JSAMPROW rows[] = { rgb.data() + (size_t) info.output_scanline * (size_t) width * 3 };
        if (jpeg_read_scanlines (&info, rows, 1) != 1)
            return false;
    }
    jpeg_finish_decompress (&info);
    return true;
}

//==============================================================================
struct GifSource
{
    const GifByteType* data;
    size_t size, position = 0;

    static int read (GifFileType* gif, GifByteType* destination, int wanted)
    {
        auto& source = *static_cast<GifSource*> (gif->UserData);
        // Clamped to the bytes left, and a negative request reads nothing, so position never
        // passes size.
        const size_t n = juce::jmin ((size_t) juce::jmax (wanted, 0), source.size - source.position);
        std::memcpy (destination, source.data + source.position, n);
        source.position += n;
        return (int) n;
    }
};

struct GifCloser
{
    void operator() (GifFileType* gif) const
    {
        int error = 0;
        // Frees the decoder; the close error is ignored.
        DGifCloseFile (gif, &error);
    }
};

// The transparent index of a graphic control extension, or -1; reads past the extension's blocks.
bool readExtension (GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension (gif, &code, &block) != GIF_OK)
        return false;
    // giflib hands the sub-block with its length first, so block[1] holds the flags, bit 0 marks
    // transparency, and block[0] >= 4 keeps block[4], the index, in range; a later extension
    // overwrites an earlier index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1) != 0)
        transparent = block[4];

    // The remaining sub-blocks are drained so the next record read starts at a record boundary.
    while (block != nullptr)
        if (DGifGetExtensionNext (gif, &block) != GIF_OK)
            return false;
    return true;
}

juce::PixelARGB paletteColour (const ColorMapObject* map, int index)
{
    // Without a palette, or past its end, an index reads as opaque black.
    if (map == nullptr || map->Colors == nullptr || index >= map->ColorCount)
        return juce::PixelARGB (0xff, 0, 0, 0);
    const GifColorType& c = map->Colors[index];
    return juce::PixelARGB (0xff, c.Red, c.Green, c.Blue);
}

juce::Image readFrame (GifFileType* gif, int transparent, PictureLimits limits)
{
    if (DGifGetImageDesc (gif) != GIF_OK)
        return {};

    const int width = gif->Image.Width, height = gif->Image.Height;
    // Checked before the image is allocated.
    if (! limits.allow (width, height))
        return {};

    // The frame's own palette, else the global one.
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    // All 256 entries are filled, so any byte value in a row indexes the table safely; the
    // transparent index from block[4] is likewise 0..255.
    juce::PixelARGB palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = paletteColour (map, i);
    const bool hasAlpha = transparent >= 0;
    if (hasAlpha)
        palette[transparent] = juce::PixelARGB (0, 0, 0, 0);

    // Cleared, so rows that are never read stay transparent in ARGB and black in RGB.
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    std::vector<GifPixelType> row ((size_t) width);

    // Interlaced frames come in four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static const int firstRow[] = { 0, 4, 2, 1 }, rowStep[] = { 8, 8, 4, 2 };
    const int numPasses = gif->Image.Interlace ? 4 : 1;
    for (int pass = 0; pass < numPasses; ++pass)
    {
        for (int y = gif->Image.Interlace ? firstRow[pass] : 0; y < height;
             y += gif->Image.Interlace ? rowStep[pass] : 1)
        {
            if (DGifGetLine (gif, row.data(), width) != GIF_OK)
                return image; // the rows so far stay, the rest stays cleared

            for (int x = 0; x < width; ++x)
            {
                // Writes in the image's own pixel format, ARGB when a transparent index exists and
                // RGB otherwise.
                auto* pixel = pixels.getPixelPointer (x, y);
                if (hasAlpha)
                    reinterpret_cast<juce::PixelARGB*> (pixel)->set (palette[row[(size_t) x]]);
                else
                    reinterpret_cast<juce::PixelRGB*> (pixel)->set (palette[row[(size_t) x]]);
            }
        }
    }
    return image;
}
} // namespace

bool isJpeg (const void* data, size_t size) noexcept
{
    const auto* d = static_cast<const juce::uint8*> (data);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    return size >= 2 && d[0] == 0xff && d[1] == 0xd8;
}

// The prefix covers both GIF87a and GIF89a.
bool isGif (const void* data, size_t size) noexcept { return size >= 4 && std::memcmp (data, "GIF8", 4) == 0; }

juce::Image decodeJpeg (const void* data, size_t size, PictureLimits limits)
{
    // Everything the error path touches lives in this frame, declared before setjmp.
    jpeg_decompress_struct info {};
    JpegError error {};
    jpeg_progress_mgr progress {};
    std::vector<JSAMPLE> rgb;
    int width = 0, height = 0;

    info.err = jpeg_std_error (&error.manager);
    error.manager.error_exit = jumpOut;
    error.manager.emit_message = countWarnings;
    progress.progress_monitor = limitScans;

    // Returns 0 when first called and non-zero after jumpOut; the error path destroys the
    // decompressor and gives an invalid image.
    if (setjmp (error.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return {};
    }

    // Created after setjmp, so an error during creation also lands there.
    jpeg_create_decompress (&info);
    info.progress = &progress;
    const bool ok = decodeJpegRows (info, data, size, limits, rgb, width, height) && error.manager.num_warnings == 0;
    // Destroyed before the JUCE image exists, so no libjpeg jump can pass over its destructor.
    jpeg_destroy_decompress (&info);
    if (! ok)
        return {};

    // Left uncleared because every pixel is written below.
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const JSAMPLE* p = rgb.data() + ((size_t) y * (size_t) width + (size_t) x) * 3;
            reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->setARGB (0xff, p[0], p[1], p[2]);
        }
    return image;
}

juce::Image decodeGif (const void* data, size_t size, PictureLimits limits)
{
    GifSource source { static_cast<const GifByteType*> (data), size };
    int error = 0;
    // The source is reached through UserData in GifSource::read; the unique_ptr closes the decoder
    // on every return.
    std::unique_ptr<GifFileType, GifCloser> gif (DGifOpen (&source, &GifSource::read, &error));
    if (gif == nullptr)
        return {};

    // The first frame, with the transparency of the extensions before it.
    int transparent = -1;
    // Extensions update the transparent index, the first image descriptor is decoded, and any
    // other record, the end of the file included, gives an invalid image.
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (gif.get(), &record) != GIF_OK)
            return {};

        if (record == IMAGE_DESC_RECORD_TYPE)
            return readFrame (gif.get(), transparent, limits);
        if (record == EXTENSION_RECORD_TYPE)
        {
            if (! readExtension (gif.get(), transparent))
                return {};
        }
        else
        {
            return {};
        }
    }
}
} // namespace zelv
