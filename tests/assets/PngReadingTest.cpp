/*
 * Builds PNG files by hand, chunk by chunk with correct CRCs, to check that the takenForPng test,
 * the looksLikeDecodablePng pre-check and decodePicture agree on a table of good and damaged
 * cases. pngCases produces each file lazily, and the first test runs every case through all three
 * checks. Other tests check that every picture pngOf writes passes the pre-check, that decodePng
 * gives JUCE's loader's exact pixels and alpha property, and that random byte damage or
 * truncation, with or without rewritten checksums, never crashes decodePicture.
 */
#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/PngReading.h"

#include <gtest/gtest.h>

#include <functional>

using namespace assettest;

namespace
{
// Hand-made PNGs: any header, any raw (filtered) image data, any chunk order.
juce::uint32 crc32Of (const juce::uint8* data, size_t size)
{
    // Bitwise CRC-32 as PNG uses it: reflected polynomial 0xedb88320, a register that starts at
    // all ones and is inverted at the end.
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends v big-endian, PNG's byte order; 13 becomes 00 00 00 0d.
void appendU32 (juce::MemoryBlock& block, juce::uint32 v)
{
    const juce::uint8 b[] = { (juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8),
                              (juce::uint8) v };
    block.append (b, 4);
}

// Chunk layout: the length of the data alone, four type letters, the data, then a CRC over type
// and data but not the length.
juce::MemoryBlock chunk (const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    juce::MemoryBlock c;
    appendU32 (c, (juce::uint32) data.getSize());
    c.append (typed.getData(), typed.getSize());
    appendU32 (c, crc32Of (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()));
    return c;
}

// The 13-byte IHDR body: width, height, bit depth, colour type, zero compression and filter
// methods, then the interlace method.
juce::MemoryBlock headerData (juce::uint32 w, juce::uint32 h, int depth, int colourType, int interlace)
{
    juce::MemoryBlock d;
    appendU32 (d, w);
    appendU32 (d, h);
    const juce::uint8 rest[] = { (juce::uint8) depth, (juce::uint8) colourType, 0, 0, (juce::uint8) interlace };
    d.append (rest, sizeof (rest));
    return d;
}

juce::MemoryBlock zlibOf (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    {
        // The compressor is scoped so that its destructor finishes the zlib stream into `out`
        // before the block is taken; taken any earlier, the stream would be cut short.
        juce::GZIPCompressorOutputStream z (out, 9);
        z.write (raw.getData(), raw.getSize());
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& p : parts)
        all.append (p.getData(), p.getSize());
    return all;
}

const juce::MemoryBlock pngSignature = bytesOf ({ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a });

// Signature, IHDR, any extra chunks, a single IDAT with the compressed raw rows, then IEND.
juce::MemoryBlock png (const juce::MemoryBlock& header, const juce::MemoryBlock& raw,
                       std::initializer_list<juce::MemoryBlock> beforeData = {})
{
    juce::MemoryBlock all = join ({ pngSignature, chunk ("IHDR", header) });
    for (const auto& c : beforeData)
        all.append (c.getData(), c.getSize());
    return join ({ all, chunk ("IDAT", zlibOf (raw)), chunk ("IEND", {}) });
}

// Raw rows of a w x h 8-bit grey picture, every row with filter `filter`.
juce::MemoryBlock greyRows (int w, int h, int filter = 0)
{
    // Each row is one filter byte plus w pixel bytes, so 4 x 3 gives 15 bytes; the values x * 40 +
    // y * 7 wrap modulo 256.
    juce::MemoryBlock raw;
    for (int y = 0; y < h; ++y)
    {
        const auto f = (juce::uint8) filter;
        raw.append (&f, 1);
        for (int x = 0; x < w; ++x)
        {
            const auto v = (juce::uint8) (x * 40 + y * 7);
            raw.append (&v, 1);
        }
    }
    return raw;
}

// One table row: a label for the trace, a generator that builds the bytes afresh on each call, and
// whether the checks must accept them.
struct PngCase
{
    const char* label;
    std::function<juce::MemoryBlock()> bytes;
    bool decodable;
};

std::vector<PngCase> pngCases()
{
    const juce::MemoryBlock grey4x3 = headerData (4, 3, 8, 0, 0);
    // Zero-filled sizes follow from the headers: 1-bit grey 9 wide needs 1 + 2 bytes per row, so 6
    // for two rows, and 16-bit RGBA 2 x 1 needs 1 + 2 * 8 = 17; a lowercase first letter makes
    // zzTp ancillary, while uppercase makes ZZTP critical and so refused.
    return {
        { "plain grey picture", [=] { return png (grey4x3, greyRows (4, 3)); }, true },
        { "all five row filters",
          [=]
          {
              juce::MemoryBlock raw;
              // Each one-row block is 5 bytes, a filter byte and four pixels, so the picture has
              // five rows with filters 0 to 4 in turn.
              for (int f = 0; f < 5; ++f)
                  raw.append (greyRows (4, 1, f).getData(), 5);
              return png (headerData (4, 5, 8, 0, 0), raw);
          },
          true },
        { "interlaced 3 x 3 (15 bytes in 6 passes)",
          [] { return png (headerData (3, 3, 8, 0, 1), juce::MemoryBlock (15, true)); }, true },
        { "interlaced with one byte missing",
          [] { return png (headerData (3, 3, 8, 0, 1), juce::MemoryBlock (14, true)); }, false },
        { "palette picture with its palette",
          []
          {
              // Two rows of 1 + 2 bytes make 6 zero bytes, and every pixel points at the first of
              // the two PLTE entries.
              return png (headerData (2, 2, 8, 3, 0), juce::MemoryBlock (6, true),
                          { chunk ("PLTE", bytesOf ({ 255, 0, 0, 0, 255, 0 })) });
          },
          true },
        { "palette picture without a palette",
          [] { return png (headerData (2, 2, 8, 3, 0), juce::MemoryBlock (6, true)); }, false },
        { "1-bit grey picture", [] { return png (headerData (9, 2, 1, 0, 0), juce::MemoryBlock (6, true)); }, true },
        { "16-bit colour picture with alpha",
          [] { return png (headerData (2, 1, 16, 6, 0), juce::MemoryBlock (17, true)); }, true },
        { "unknown ancillary chunk",
          [=] { return png (grey4x3, greyRows (4, 3), { chunk ("zzTp", bytesOf ("hello")) }); }, true },
        { "unknown critical chunk",
          [=] { return png (grey4x3, greyRows (4, 3), { chunk ("ZZTP", bytesOf ("hello")) }); }, false },
        { "rows missing (header claims more)", [] { return png (headerData (4, 6, 8, 0, 0), greyRows (4, 3)); },
          false },
        { "a row filter out of range", [=] { return png (grey4x3, greyRows (4, 3, 5)); }, false },
        { "invalid bit depth for colour", [] { return png (headerData (4, 3, 4, 2, 0), greyRows (4, 3)); }, false },
        { "zero width", [] { return png (headerData (0, 3, 8, 0, 0), greyRows (0, 3)); }, false },
        { "image data that is not deflate",
          [=]
          {
              // The chunks are laid out as in a good picture, but the IDAT payload is plain text,
              // so inflating it fails.
              return join ({ pngSignature, chunk ("IHDR", grey4x3),
                             chunk ("IDAT", bytesOf ("this is not zlib data at all")), chunk ("IEND", {}) });
          },
          false },
        { "no end chunk",
          [=] {
              return join ({ pngSignature, chunk ("IHDR", grey4x3), chunk ("IDAT", zlibOf (greyRows (4, 3))) });
          },
          false },
        { "no image data",
          [=] {
              return join ({ pngSignature, chunk ("IHDR", grey4x3), chunk ("IEND", {}) });
          },
          false },
        { "header not first",
          [=]
          {
              // A chunk before IHDR makes the file invalid, even when that chunk is ancillary.
              return join ({ pngSignature, chunk ("tEXt", bytesOf ("a")), chunk ("IHDR", grey4x3),
                             chunk ("IDAT", zlibOf (greyRows (4, 3))), chunk ("IEND", {}) });
          },
          false },
        { "image data split by another chunk",
          [=]
          {
              const juce::MemoryBlock z = zlibOf (greyRows (4, 3));
              const size_t half = z.getSize() / 2;
              // The halves of one zlib stream are kept apart by a tEXt chunk; IDAT chunks have to
              // be consecutive, so this is refused while the next case, with the same halves and
              // no tEXt, is accepted.
              return join ({ pngSignature, chunk ("IHDR", grey4x3),
                             chunk ("IDAT", juce::MemoryBlock (z.getData(), half)), chunk ("tEXt", bytesOf ("a")),
                             chunk ("IDAT", juce::MemoryBlock (static_cast<const char*> (z.getData()) + half,
                                                               z.getSize() - half)),
                             chunk ("IEND", {}) });
          },
          false },
        { "image data split over two chunks",
          [=]
          {
              const juce::MemoryBlock z = zlibOf (greyRows (4, 3));
              const size_t half = z.getSize() / 2;
              return join (
                  { pngSignature, chunk ("IHDR", grey4x3), chunk ("IDAT", juce::MemoryBlock (z.getData(), half)),
                    chunk ("IDAT",
                           juce::MemoryBlock (static_cast<const char*> (z.getData()) + half, z.getSize() - half)),
                    chunk ("IEND", {}) });
          },
          true },
        { "a damaged checksum",
          [=]
          {
              juce::MemoryBlock p = png (grey4x3, greyRows (4, 3));
              // The last 12 bytes are IEND and the 4 before them are IDAT's CRC, so the byte 20
              // from the end lies inside IDAT's data and that CRC no longer matches.
              static_cast<juce::uint8*> (p.getData())[p.getSize() - 20] ^= 0x10;
              return p;
          },
          false },
        { "signature letters only (taken for a PNG)",
          [] { return bytesOf ("xPNG and then some text that is no picture"); }, false },
    };
}

// Every case must be taken for a PNG so that it goes down the PNG path, and both the pre-check and
// the full decode must accept exactly the cases marked decodable.
TEST (PngReading, OnlyPicturesThatDecodeCleanlyPass)
{
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& c : pngCases())
    {
        SCOPED_TRACE (c.label);
        const juce::MemoryBlock bytes = c.bytes();
        // Even the "xPNG" text passes this test, so takenForPng alone does not decide whether a
        // file decodes.
        EXPECT_TRUE (zelv::takenForPng (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (zelv::looksLikeDecodablePng (bytes.getData(), bytes.getSize()), c.decodable);

        // refused ones never reach the decoder, which would crash on them
        const juce::Image picture = zelv::assetload::decodePicture (bytes.getData(), bytes.getSize());
        EXPECT_EQ (picture.isValid(), c.decodable);
    }
}

// Thirty seeded pictures, alternating ARGB and RGB, 1 to 700 wide and 1 to 90 high, are written by
// pngOf and must all pass the pre-check.
TEST (PngReading, EveryPictureJuceWritesPasses)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Random random (5);
    for (int i = 0; i < 30; ++i)
    {
        const auto format = i % 2 == 0 ? juce::Image::ARGB : juce::Image::RGB;
        juce::Image picture (format, 1 + random.nextInt (700), 1 + random.nextInt (90), true);
        for (int p = 0; p < 200; ++p)
            picture.setPixelAt (random.nextInt (picture.getWidth()), random.nextInt (picture.getHeight()),
                                juce::Colour (random.nextInt()));
        const juce::MemoryBlock bytes = pngOf (picture);
        EXPECT_TRUE (zelv::looksLikeDecodablePng (bytes.getData(), bytes.getSize()))
            << picture.getWidth() << "x" << picture.getHeight();
    }
}

void expectSamePixels (const juce::Image& a, const juce::Image& b)
{
    ASSERT_EQ (a.isValid(), b.isValid());
    ASSERT_EQ (a.getBounds(), b.getBounds());
    ASSERT_EQ (a.getFormat(), b.getFormat());
    // getWithDefault gives -1 when the property is absent, so the pictures must either carry the
    // same originalImageHadAlpha value or both lack it.
    EXPECT_EQ (a.getProperties()->getWithDefault ("originalImageHadAlpha", -1),
               b.getProperties()->getWithDefault ("originalImageHadAlpha", -1));
    // Rows are compared over width * pixelStride bytes, which leaves out any padding past the end
    // of each row.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        ASSERT_EQ (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (da.width * da.pixelStride)), 0)
            << "row " << y;
}

// Colour PNGs are decoded without JUCE's reader; the pixels must be JUCE's.
TEST (PngReading, DirectDecodingGivesJucesPixels)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Random random (11);
    std::vector<juce::MemoryBlock> pngs;

    for (int i = 0; i < 16; ++i)
    {
        // noise, flat areas and gradients, so that the encoder uses every filter
        const auto format = i % 2 == 0 ? juce::Image::ARGB : juce::Image::RGB;
        juce::Image picture (format, 1 + random.nextInt (300), 1 + random.nextInt (120), true);
        {
            juce::Graphics g (picture);
            g.setGradientFill (juce::ColourGradient (juce::Colour (random.nextInt()), 0, 0,
                                                     juce::Colour (random.nextInt()), (float) picture.getWidth(),
                                                     (float) picture.getHeight(), true));
            g.fillEllipse (picture.getBounds().toFloat());
        }
        for (int p = 0; p < 300; ++p)
            picture.setPixelAt (random.nextInt (picture.getWidth()), random.nextInt (picture.getHeight()),
                                juce::Colour (random.nextInt()));
        pngs.push_back (pngOf (picture));
    }

    // Hand-made 7 x 6 pictures with 3 (colour type 2) or 4 (colour type 6) channels and random
    // bytes; row y uses filter (filter + y) mod 5, so filter 3 gives rows 3, 4, 0, 1, 2, 3.
    for (int colourType : { 2, 6 })
        for (int filter = 0; filter < 5; ++filter)
        {
            const int channels = colourType == 6 ? 4 : 3;
            juce::MemoryBlock raw;
            for (int y = 0; y < 6; ++y)
            {
                const auto f = (juce::uint8) (y == 0 ? filter : (filter + y) % 5);
                raw.append (&f, 1);
                for (int x = 0; x < 7 * channels; ++x)
                {
                    const auto v = (juce::uint8) random.nextInt (256);
                    raw.append (&v, 1);
                }
            }
            pngs.push_back (png (headerData (7, 6, 8, colourType, 0), raw));
        }

    for (const auto& bytes : pngs)
    {
        const juce::Image juces = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        // JUCE's loader is the reference, so it must accept the picture before the comparison
        // means anything.
        ASSERT_TRUE (juces.isValid());
        expectSamePixels (zelv::decodePng (bytes.getData(), bytes.getSize()), juces);
    }
}

// Rewrites every chunk checksum, so that damage inside a chunk gets past the
// checksum test and reaches the deeper checks.
void fixChecksums (juce::MemoryBlock& png)
{
    auto* d = static_cast<juce::uint8*> (png.getData());
    // Chunks start after the 8-byte signature, and each carries 12 bytes besides its data: length,
    // type and CRC.
    size_t at = 8;
    while (at + 12 <= png.getSize())
    {
        const size_t length =
            ((size_t) d[at] << 24) | ((size_t) d[at + 1] << 16) | ((size_t) d[at + 2] << 8) | d[at + 3];
        // A length that overruns the remaining bytes ends the walk, so a damaged length never
        // makes it write past the block.
        if (length > png.getSize() - at - 12)
            return;
        // The CRC covers the type and the data and is stored big-endian right after the data.
        const juce::uint32 crc = crc32Of (d + at + 4, 4 + length);
        for (int i = 0; i < 4; ++i)
            d[at + 8 + length + (size_t) i] = (juce::uint8) (crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Random damage must never reach the decoder in a form that crashes it.
TEST (PngReading, RandomlyDamagedPicturesNeverCrash)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image picture (juce::Image::ARGB, 64, 48, true);
    juce::Random random (77);
    for (int p = 0; p < 500; ++p)
        picture.setPixelAt (random.nextInt (64), random.nextInt (48), juce::Colour (random.nextInt()));
    const juce::MemoryBlock original = pngOf (picture);

    int decoded = 0;
    for (int round = 0; round < 1000; ++round)
    {
        juce::MemoryBlock bytes (original);
        auto* d = static_cast<juce::uint8*> (bytes.getData());
        // Every fifth round truncates the file to a random length below the original size, and the
        // other rounds overwrite one to three random bytes past the signature, which stays intact.
        if (round % 5 == 0)
            bytes.setSize ((size_t) random.nextInt ((int) original.getSize()));
        else
            for (int i = 1 + random.nextInt (3); --i >= 0;)
                d[8 + random.nextInt ((int) bytes.getSize() - 8)] = (juce::uint8) random.nextInt (256);

        // Odd rounds rewrite the checksums so that the damage reaches the header, filter and zlib
        // checks instead of failing at a CRC; a round such as 5 is truncated first and then
        // rewritten.
        if (round % 2 == 1)
            fixChecksums (bytes);

        if (zelv::assetload::decodePicture (bytes.getData(), bytes.getSize()).isValid())
            ++decoded;
    }
    EXPECT_GT (decoded, 0); // harmless damage still decodes
}
} // namespace
