/*
 * Checks and decodes PNG data. readStructure walks the chunks, verifying each chunk's length, type
 * letters, CRC and order, and records the header, whether tRNS appears and the IDAT chunks as
 * pointers into the caller's data, which must outlive the Structure. ImageDataStream joins those
 * chunks into one zlib stream for JUCE's decompressor. imageDataComplete inflates every row of
 * every pass to prove the data whole, while decodeFast inflates, unfilters and converts plain
 * 8-bit RGB and RGBA itself. decodePng takes the fast path when it applies, and otherwise proves
 * completeness before handing the bytes to JUCE's loader.
 */
#include "ui/assets/PngReading.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelv
{
namespace
{
// The eight-byte PNG signature, compared whole by readStructure.
constexpr uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
// The largest chunk length PNG allows, 2^31 - 1.
constexpr uint32_t maxChunkLength = 0x7fffffffu;
constexpr uint32_t maxAncillaryLength = 8000000u; // the PNG library's default chunk limit

uint32_t readU32 (const uint8_t* p) noexcept
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

// Built once on first use; 0xedb88320 is the reflected CRC-32 polynomial PNG uses.
const std::array<uint32_t, 256>& crcTable() noexcept
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crcOf (const uint8_t* p, size_t n) noexcept
{
    const auto& table = crcTable();
    // The usual CRC-32 form, with inversion at the start and the end.
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xffu] ^ (c >> 8);
    return ~c;
}

struct Chunk
{
    uint32_t type;
    // Points at the chunk's data inside the caller's bytes; nothing is copied.
    const uint8_t* data;
    uint32_t length;
};

constexpr uint32_t typeOf (const char (&t)[5]) noexcept
{
    return ((uint32_t) (uint8_t) t[0] << 24) | ((uint32_t) (uint8_t) t[1] << 16) | ((uint32_t) (uint8_t) t[2] << 8)
           | (uint32_t) (uint8_t) t[3];
}

bool isLetter (uint8_t c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A lowercase first letter (bit 5 set) marks an ancillary chunk, an uppercase one a critical
// chunk.
bool isCritical (uint32_t type) noexcept { return ((type >> 24) & 0x20u) == 0; }

struct Header
{
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false;

    int channels() const noexcept
    {
        switch (colourType)
        {
            case 0:
                return 1;
            case 2:
                return 3;
            case 3:
                // A palette image stores one index per pixel.
                return 1;
            case 4:
                return 2;
            case 6:
                return 4;
            default:
                return 0;
        }
    }

    bool valid() const noexcept
    {
        // Only the bit depths PNG allows for each colour type pass.
        if (width == 0 || height == 0 || width > maxChunkLength || height > maxChunkLength)
            return false;
        switch (colourType)
        {
            case 0:
                return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
            case 3:
                return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
            case 2:
            case 4:
            case 6:
                return bitDepth == 8 || bitDepth == 16;
            default:
                return false;
        }
    }

    uint64_t rowBytes (uint64_t pixels) const noexcept
    {
        // Bits rounded up to whole bytes: five pixels of 1-bit grey need 1 byte, five of 8-bit RGB
        // need 15.
        return (pixels * (uint64_t) channels() * (uint64_t) bitDepth + 7) / 8;
    }

    // The PNG library refuses single image-data chunks longer than this.
    uint64_t maxImageChunkLength() const noexcept
    {
        const uint64_t rowFactor =
            (uint64_t) width * (uint64_t) channels() * (bitDepth > 8 ? 2u : 1u) + 1 + (interlaced ? 6u : 0u);
        uint64_t limit = (uint64_t) height * rowFactor;
        // Adds zlib block overhead, then clamps to maxChunkLength and raises to at least
        // 8,000,000; 100 by 10 pixels of 8-bit RGB gives 301 * 10 = 3010, plus 6 + 5 * 11, which
        // makes 3071, raised to 8,000,000.
        limit += 6 + 5 * (limit / std::min<uint64_t> (rowFactor, 32566) + 1);
        return std::max<uint64_t> (std::min<uint64_t> (limit, maxChunkLength), maxAncillaryLength);
    }
};

// The image data chunks, read one after the other as one stream.
class ImageDataStream final : public juce::InputStream
{
public:
    // Holds a reference, so the chunk vector must outlive the stream.
    explicit ImageDataStream (const std::vector<Chunk>& c) : chunks (c)
    {
        for (const auto& chunk : chunks)
            total += chunk.length;
    }

    juce::int64 getTotalLength() override { return (juce::int64) total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return (juce::int64) position; }
    // Seeking is refused; the stream only reads forward.
    bool setPosition (juce::int64) override { return false; }

    int read (void* dest, int howMany) override
    {
        int done = 0;
        auto* out = static_cast<uint8_t*> (dest);
        // Copies across chunk boundaries; an empty chunk yields nothing and is stepped over, and
        // fewer bytes than asked come back once the chunks run out.
        while (done < howMany && index < chunks.size())
        {
            const Chunk& chunk = chunks[index];
            const size_t n = std::min<size_t> ((size_t) (howMany - done), chunk.length - offset);
            std::memcpy (out + done, chunk.data + offset, n);
            done += (int) n;
            offset += n;
            position += n;
            if (offset == chunk.length)
            {
                ++index;
                offset = 0;
            }
        }
        return done;
    }

private:
    const std::vector<Chunk>& chunks;
    size_t index = 0, offset = 0;
    uint64_t position = 0, total = 0;
};

// Inflates the image data and checks that every row is there and starts with
// a known filter (0 to 4).
bool imageDataComplete (const Header& header, const std::vector<Chunk>& imageChunks)
{
    struct Pass
    {
        uint32_t x0, y0, dx, dy;
    };
    static const Pass whole[] = { { 0, 0, 1, 1 } };
    // The seven Adam7 passes: start column, start row, column step and row step.
    static const Pass adam7[] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 },
                                  { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };

    ImageDataStream source (imageChunks);
    // The joined chunks form one zlib stream; false leaves the source unowned.
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    std::vector<uint8_t> row;
    const Pass* passes = header.interlaced ? adam7 : whole;
    const size_t numPasses = header.interlaced ? std::size (adam7) : std::size (whole);
    for (size_t p = 0; p < numPasses; ++p)
    {
        const Pass& pass = passes[p];
        // Pixels in the pass, rounded up: width 5 gives one column in pass {4, 0, 8, 8}, and
        // height 3 gives none in pass {0, 4, 4, 8}, which is skipped because an empty pass holds
        // no rows.
        const uint64_t w = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const uint64_t h = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (w == 0 || h == 0)
            continue;

        // The filter byte and then the packed row.
        row.resize ((size_t) (1 + header.rowBytes (w)));
        for (uint64_t y = 0; y < h; ++y)
        {
            // A short read means the data ended or failed to inflate; filter types above 4 are
            // unknown; bytes after the last row are not looked at.
            if (inflater.read (row.data(), (int) row.size()) != (int) row.size() || row[0] > 4)
                return false;
        }
    }
    return true;
}

struct Structure
{
    Header header;
    std::vector<Chunk> imageChunks;
    bool hasTransparency = false;
};

// Undoes the row filter in place (row[0] is the filter type); false for an
// unknown filter.
bool unfilter (std::vector<uint8_t>& rowWithFilter, const std::vector<uint8_t>& previousWithFilter, size_t bpp) noexcept
{
    // Both rows hold the filter byte first; before the first row the previous row is all zero, and
    // for the first bpp bytes the left neighbour counts as zero.
    uint8_t* x = rowWithFilter.data() + 1;
    const uint8_t* up = previousWithFilter.data() + 1;
    const size_t n = rowWithFilter.size() - 1;

    switch (rowWithFilter[0])
    {
        case 0:
            return true;
        case 1:
            for (size_t i = bpp; i < n; ++i)
                x[i] = (uint8_t) (x[i] + x[i - bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i)
                x[i] = (uint8_t) (x[i] + up[i]);
            return true;
        case 3:
            for (size_t i = 0; i < bpp; ++i)
                x[i] = (uint8_t) (x[i] + up[i] / 2);
            for (size_t i = bpp; i < n; ++i)
                x[i] = (uint8_t) (x[i] + ((unsigned) x[i - bpp] + up[i]) / 2);
            return true;
        case 4:
            for (size_t i = 0; i < bpp; ++i)
                x[i] = (uint8_t) (x[i] + up[i]);
            for (size_t i = bpp; i < n; ++i)
            {
                const int a = x[i - bpp], b = up[i], c = up[i - bpp];
                const int p = b - c, q = a - c;
                const int pa = std::abs (p), pb = std::abs (q), pc = std::abs (p + q);
                // Paeth picks the neighbour nearest a + b - c, ties going to a, then b: for a =
                // 10, b = 20, c = 15, pc is 0 and c is added.
                x[i] = (uint8_t) (x[i] + ((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)));
            }
            return true;
        default:
            return false;
    }
}
} // namespace

bool takenForPng (const void* data, size_t size) noexcept
{
    // Only bytes 1 to 3 are compared; readStructure checks the full signature.
    return data != nullptr && size >= 4 && std::memcmp (static_cast<const uint8_t*> (data) + 1, "PNG", 3) == 0;
}

namespace
{
// Walks the chunks; false when the structure, a checksum, the header or the
// palette would make the PNG library fail.
bool readStructure (const void* data, size_t size, Structure& png)
{
    if (data == nullptr || size < sizeof (signature) || std::memcmp (data, signature, sizeof (signature)) != 0)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (data);
    size_t at = sizeof (signature);
    Header& header = png.header;
    std::vector<Chunk>& imageChunks = png.imageChunks;
    bool haveHeader = false, havePalette = false, haveEnd = false;
    bool imageDataStarted = false, imageDataEnded = false;

    while (! haveEnd)
    {
        // A chunk needs at least 12 bytes for length, type and CRC; at never passes size, so the
        // subtraction cannot wrap.
        if (size - at < 12)
            return false;

        const uint32_t length = readU32 (bytes + at);
        const uint8_t* typeBytes = bytes + at + 4;
        // Subtraction again, so the remaining room is compared without an overflowing sum.
        if (length > maxChunkLength || size - at - 12 < length)
            return false;
        for (int i = 0; i < 4; ++i)
            if (! isLetter (typeBytes[i]))
                return false;
        // The CRC covers the type and data, not the length.
        if (crcOf (typeBytes, 4 + (size_t) length) != readU32 (typeBytes + 4 + length))
            return false;

        const Chunk chunk { readU32 (typeBytes), typeBytes + 4, length };
        at += 12 + (size_t) length;

        // IHDR must come first.
        if (! haveHeader && chunk.type != typeOf ("IHDR"))
            return false;
        // Any other chunk after an IDAT closes the run, so a later IDAT fails below.
        if (imageDataStarted && chunk.type != typeOf ("IDAT"))
            imageDataEnded = true;

        switch (chunk.type)
        {
            case typeOf ("IHDR"):
                if (haveHeader || length != 13)
                    return false;
                header.width = readU32 (chunk.data);
                header.height = readU32 (chunk.data + 4);
                header.bitDepth = chunk.data[8];
                header.colourType = chunk.data[9];
                header.interlaced = chunk.data[12] == 1;
                // Compression and filter method must be 0 and interlace 0 or 1.
                if (! header.valid() || chunk.data[10] != 0 || chunk.data[11] != 0 || chunk.data[12] > 1)
                    return false;
                haveHeader = true;
                break;

            case typeOf ("PLTE"):
            {
                const uint32_t entries = length / 3;
                // 1 to 256 entries before the image data, none for grey images, and at most
                // 2^bitDepth for palette images (16 at 4 bits).
                if (havePalette || imageDataStarted || length % 3 != 0 || entries == 0 || entries > 256
                    || header.colourType == 0 || header.colourType == 4
                    || (header.colourType == 3 && entries > (1u << header.bitDepth)))
                    return false;
                havePalette = true;
                break;
            }

            case typeOf ("IDAT"):
                // Palette images need PLTE before their first IDAT, and each IDAT must fit the
                // length limit.
                if (imageDataEnded || (header.colourType == 3 && ! havePalette)
                    || length > header.maxImageChunkLength())
                    return false;
                imageDataStarted = true;
                imageChunks.push_back (chunk);
                break;

            case typeOf ("IEND"):
                // IEND must be empty and follow image data; bytes after it are ignored.
                if (length != 0 || ! imageDataStarted)
                    return false;
                haveEnd = true;
                break;

            case typeOf ("tRNS"):
                // Only noted, not parsed; it keeps an image off the fast path.
                png.hasTransparency = true;
                break;

            default:
                if (isCritical (chunk.type) || length > maxAncillaryLength)
                    return false; // unknown critical chunks are errors; huge ones exceed the library's limit
                break;
        }
    }

    return true;
}

// Straight 8-bit RGB or RGBA rows: inflated, unfiltered and converted in one
// pass, exactly as JUCE's loader converts them.
bool hasFastPath (const Structure& png) noexcept
{
    return png.header.bitDepth == 8 && (png.header.colourType == 2 || png.header.colourType == 6)
           && ! png.header.interlaced && ! png.hasTransparency;
}

juce::Image decodeFast (const Structure& png)
{
    const Header& header = png.header;
    const bool alpha = header.colourType == 6;
    const int width = (int) header.width, height = (int) header.height;
    const size_t bpp = alpha ? 4 : 3;
    const size_t rowBytes = (size_t) width * bpp;

    // Only the ARGB image is cleared; every RGB row is written or the whole image is dropped.
    juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, width, height, alpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);

    ImageDataStream source (png.imageChunks);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    // previousRow starts zeroed, serving as the row above the first.
    std::vector<uint8_t> previousRow (rowBytes + 1, 0), row (rowBytes + 1, 0);

    for (int y = 0; y < height; ++y)
    {
        // Short data or an unknown filter drops the part-filled image.
        if (inflater.read (row.data(), (int) row.size()) != (int) row.size() || ! unfilter (row, previousRow, bpp))
            return {};

        const uint8_t* src = row.data() + 1;
        uint8_t* out = dest.getLinePointer (y);
        if (alpha)
        {
            for (int x = 0; x < width; ++x, src += 4, out += dest.pixelStride)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (out);
                // PNG stores RGBA; JUCE's ARGB pixels are premultiplied.
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
        }
        else
        {
            for (int x = 0; x < width; ++x, src += 3, out += dest.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (out)->setARGB (0, src[0], src[1], src[2]);
        }
        // The unfiltered row becomes the next row's up; the other buffer is overwritten whole by
        // the next read.
        std::swap (row, previousRow);
    }
    return image;
}
} // namespace

bool looksLikeDecodablePng (const void* data, size_t size)
{
    Structure png;
    // Checks the structure and inflates every row but builds no pixels.
    return readStructure (data, size, png) && imageDataComplete (png.header, png.imageChunks);
}

juce::Image decodePng (const void* data, size_t size)
{
    Structure png;
    if (! readStructure (data, size, png))
        return {};
    // No completeness check first: decodeFast itself fails on short or badly filtered data.
    if (hasFastPath (png))
        return decodeFast (png);
    if (! imageDataComplete (png.header, png.imageChunks))
        return {};
    // JUCE's loader parses the data again from the start.
    return juce::ImageFileFormat::loadFrom (data, size);
}
} // namespace zelv
