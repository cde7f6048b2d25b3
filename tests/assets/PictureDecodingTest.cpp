// JPEG and GIF decoding gives JUCE's pictures for intact files, refuses damaged
// and oversized ones, and archive members are bounded before they are inflated.

#include "common/ZipMembers.h"
#include "ui/assets/AssetLoading.h"
#include "ui/assets/PictureDecoding.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gif_lib.h>

#include <cstring>
#include <limits>
#include <utility>

namespace
{
// Compile-time ZELVARON_FUZZ_DIR names the fuzz tree, and the tests read its picture corpus, whose
// shipped-*.jpg files are the intact JPEGs.
const juce::File corpus = juce::File (ZELVARON_FUZZ_DIR).getChildFile ("corpus/picture");
// Both decoders get the side and pixel-count bounds that the asset loader's constants hold, so the
// size tests below probe those bounds.
constexpr zelv::PictureLimits limits { zelv::assetload::maxPictureSide, zelv::assetload::maxPicturePixels };

// A failed read is only an EXPECT failure, so the caller gets an empty block and the test goes on
// to fail at decoding instead of stopping here.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFileName();
    return block;
}

void expectSamePixels (const juce::Image& actual, const juce::Image& expected)
{
    ASSERT_TRUE (actual.isValid());
    // Bounds are asserted rather than expected, so a size mismatch returns before the loops can
    // read pixels outside the smaller picture.
    ASSERT_EQ (actual.getBounds(), expected.getBounds());
    EXPECT_EQ (actual.getFormat(), expected.getFormat());
    // The first differing pixel ends the comparison with its coordinates, instead of logging one
    // failure for every pixel.
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (actual.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

// A GIF of the given palette indices, written by giflib's encoder, with an
// optional transparent index and interlacing.
juce::MemoryBlock gifOf (const std::vector<std::vector<int>>& rows, const std::vector<juce::Colour>& palette,
                         int transparent, bool interlaced)
{
    juce::MemoryOutputStream out;
    // giflib hands the encoder's output to this callback, which appends it to the stream stored as
    // UserData and reports n bytes written, or 0 when the write fails.
    const auto write = [] (GifFileType* gif, const GifByteType* bytes, int n)
    { return static_cast<juce::MemoryOutputStream*> (gif->UserData)->write (bytes, (size_t) n) ? n : 0; };

    int error = 0;
    GifFileType* gif = EGifOpen (&out, write, &error);
    std::vector<GifColorType> colours;
    for (const auto& c : palette)
        colours.push_back ({ c.getRed(), c.getGreen(), c.getBlue() });
    ColorMapObject* map = GifMakeMapObject ((int) colours.size(), colours.data());
    const int width = (int) rows[0].size(), height = (int) rows.size();
    // The screen matches the frame size, with colour resolution 8, background index 0 and the
    // palette as the global colour map.
    EGifPutScreenDesc (gif, width, height, 8, 0, map);
    if (transparent >= 0)
    {
        // Graphics control extension body: flag byte 1 sets only the transparency bit, two zero
        // delay bytes follow, then the palette index to show as transparent.
        const GifByteType control[] = { 1, 0, 0, (GifByteType) transparent };
        EGifPutExtension (gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc (gif, 0, 0, width, height, interlaced, nullptr);
    // An interlaced frame is written in pass order.
    std::vector<int> order;
    // Interlace passes as (first row, step) pairs; for 13 rows they give 0, 8, 4, 12, 2, 6, 10,
    // then 1, 3, 5, 7, 9, 11.
    for (const auto& [first, step] : interlaced
                                         ? std::vector<std::pair<int, int>> { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }
                                         : std::vector<std::pair<int, int>> { { 0, 1 } })
        for (int y = first; y < height; y += step)
            order.push_back (y);
    for (int y : order)
    {
        // giflib takes one byte per pixel, so the int indices are narrowed and must each fit in a
        // byte and in the palette.
        std::vector<GifPixelType> line (rows[(size_t) y].begin(), rows[(size_t) y].end());
        EGifPutLine (gif, line.data(), width);
    }
    EGifCloseFile (gif, &error);
    GifFreeMapObject (map);
    return out.getMemoryBlock();
}

// The smallest GIF with one frame of the given size (its pixel data is empty).
juce::MemoryBlock gifClaiming (int width, int height)
{
    // Writes a GIF89a header, a 1 x 1 logical screen with no global colour table, one image
    // descriptor claiming width x height, an empty LZW stream and the trailer, so only the claimed
    // size varies.
    juce::MemoryOutputStream out;
    out.write ("GIF89a", 6);
    out.writeShort (1);
    out.writeShort (1);
    out.writeByte (0);
    out.writeByte (0);
    out.writeByte (0);
    out.writeByte (',');
    out.writeShort (0);
    out.writeShort (0);
    // JUCE writes shorts little-endian, as GIF needs; 65535 becomes (short) -1, whose bit pattern
    // is still 0xffff.
    out.writeShort ((short) width);
    out.writeShort ((short) height);
    // Packed byte 0: no local colour table and no interlacing.
    out.writeByte (0);
    out.writeByte (2); // LZW minimum code size
    out.writeByte (0); // no data
    out.writeByte (';');
    return out.getMemoryBlock();
}
} // namespace

// Each shipped JPEG in the corpus goes through decodePicture and through JUCE's loader, and the
// two must agree in size, format and every pixel.
TEST (PictureDecoding, IntactJpegGivesJucesPicture)
{
    // JUCE's own GIF loader misbehaves even on intact files, so only JPEG is compared with it.
    juce::ScopedJuceInitialiser_GUI gui;
    // Counting the files keeps an empty or renamed corpus from passing with nothing compared.
    int compared = 0;
    for (const auto& file : corpus.findChildFiles (juce::File::findFiles, false, "shipped-*.jpg"))
    {
        SCOPED_TRACE (file.getFileName());
        const auto bytes = bytesOf (file);
        expectSamePixels (zelv::assetload::decodePicture (bytes.getData(), bytes.getSize()),
                          juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize()));
        ++compared;
    }
    EXPECT_EQ (compared, 2); // plain and progressive
}

// A 7 x 13 frame is encoded with giflib in all four mixes of transparency and interlacing, and
// decodeGif must put each index's palette colour on its real row.
TEST (PictureDecoding, GifFramesComeOutAsJuceLaysThemOut)
{
    const std::vector<juce::Colour> palette { juce::Colour (0xff102030), juce::Colour (0xffa0b0c0),
                                              juce::Colour (0xffff0000), juce::Colour (0xff00ff00) };
    std::vector<std::vector<int>> rows (13, std::vector<int> (7));
    // Index (3x + 5y) mod 4 uses all four colours; for example x = 1, y = 1 gives 8 mod 4 = 0 and
    // x = 2, y = 1 gives 11 mod 4 = 3.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 7; ++x)
            rows[(size_t) y][(size_t) x] = (x * 3 + y * 5) % 4;

    // -1 writes no control extension, while 3 makes the fourth palette entry transparent.
    for (const int transparent : { -1, 3 })
        for (const bool interlaced : { false, true })
        {
            SCOPED_TRACE (juce::String (transparent) + (interlaced ? " interlaced" : ""));
            const auto gif = gifOf (rows, palette, transparent, interlaced);
            const auto image = zelv::decodeGif (gif.getData(), gif.getSize(), limits);
            ASSERT_TRUE (image.isValid());
            // Only a frame with a transparent index needs an alpha channel; without one the
            // picture comes out RGB.
            EXPECT_EQ (image.getFormat(), transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB);
            ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 7, 13));
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 7; ++x)
                {
                    const int index = rows[(size_t) y][(size_t) x];
                    // A transparent pixel must be juce::Colour(), whose ARGB is 0, so the palette
                    // colour with its alpha cleared would still fail.
                    const auto expected = index == transparent ? juce::Colour() : palette[(size_t) index];
                    ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << x << ", " << y;
                }
        }
}

TEST (PictureDecoding, SizesBeyondTheLimitsAreRefusedBeforeDecoding)
{
    // A 300 x 200 claim lies within the limits and decodes even with no pixel data, which shows
    // that the refusals below come from the size alone.
    const auto small = gifClaiming (300, 200);
    EXPECT_TRUE (zelv::decodeGif (small.getData(), small.getSize(), limits).isValid());

    // Each claim must be refused: both sides at the 16-bit maximum, one side of 16385, a square of
    // 8193 and a zero width.
    for (const auto& [w, h] :
         std::initializer_list<std::pair<int, int>> { { 65535, 65535 }, { 16385, 1 }, { 8193, 8193 }, { 0, 10 } })
    {
        const auto huge = gifClaiming (w, h);
        EXPECT_FALSE (zelv::decodeGif (huge.getData(), huge.getSize(), limits).isValid()) << w << " x " << h;
    }

    // A JPEG whose frame header claims 60000 x 60000.
    auto jpeg = bytesOf (corpus.getChildFile ("shipped-filter_env_tacca.jpg"));
    // The marker 0xff 0xc0 opens a baseline start-of-frame segment; after a two-byte length and a
    // one-byte precision, offsets 5-6 hold the big-endian height and 7-8 the width.
    auto* d = static_cast<juce::uint8*> (jpeg.getData());
    bool patched = false;
    // The bound i + 9 < size keeps d[i + 8] inside the block, and starting at 2 skips the
    // start-of-image marker.
    for (size_t i = 2; i + 9 < jpeg.getSize() && ! patched; ++i)
        if (d[i] == 0xff && d[i + 1] == 0xc0)
        {
            d[i + 5] = d[i + 7] = 0xea;
            d[i + 6] = d[i + 8] = 0x60;
            patched = true;
        }
    ASSERT_TRUE (patched);
    EXPECT_FALSE (zelv::decodeJpeg (jpeg.getData(), jpeg.getSize(), limits).isValid());
}

TEST (PictureDecoding, DamagedJpegIsRefused)
{
    const auto intact = bytesOf (corpus.getChildFile ("shipped-filter_env_tacca.jpg"));
    ASSERT_TRUE (zelv::decodeJpeg (intact.getData(), intact.getSize(), limits).isValid());
    // Cutting the file to half its size, to two bytes short, or to only 20 bytes must each be
    // refused, although the whole file decodes.
    for (const size_t keep : { intact.getSize() / 2, intact.getSize() - 2, (size_t) 20 })
        EXPECT_FALSE (zelv::decodeJpeg (intact.getData(), keep, limits).isValid()) << keep;
}

// Two 9000-byte members are read through ZipMemberReader under a per-member limit and a budget the
// reader spends across reads, and then with central-directory sizes that are too large or too
// small.
TEST (ZipMembers, MembersAreBoundedByTheirStatedAndPossibleSizes)
{
    const juce::String text = juce::String::repeatedString ("zelvaron ", 1000); // 9000 bytes, deflates well
    juce::ZipFile::Builder builder;
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, "a.txt",
                      juce::Time (2024, 0, 1, 0, 0));
    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, "b.txt",
                      juce::Time (2024, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    auto archiveBytes = out.getMemoryBlock();

    // Each call opens a fresh ZipFile over the live bytes, since the stream keeps no copy, so
    // later directory edits are seen and each reader starts with its full budget.
    const auto read = [&] (size_t limit, size_t budget, int index)
    {
        juce::MemoryInputStream in (archiveBytes, false);
        juce::ZipFile zip (in);
        zelv::ZipMemberReader reader (zip, archiveBytes.getSize(), budget);
        // For member 1 the reader first spends 9000 bytes of its budget on member 0.
        if (index == 1)
            reader.read (0, limit);
        return reader.read (index, limit);
    };

    ASSERT_TRUE (read (9000, 1 << 20, 0).has_value());
    EXPECT_EQ (read (9000, 1 << 20, 0)->toString(), text);
    EXPECT_FALSE (read (8999, 1 << 20, 0).has_value()) << "over the member limit";
    // One reader reading both members needs 9000 + 9000 = 18000 bytes: a 15000 budget cannot cover
    // the second read, and an 18000 budget covers it exactly.
    EXPECT_FALSE (read (9000, 15000, 1).has_value()) << "over the archive's budget";
    EXPECT_TRUE (read (9000, 18000, 1).has_value());

    // Stated sizes that lie, in the central directory: larger than the archive can
    // inflate to, and smaller than what the member really holds.
    auto* bytes = static_cast<char*> (archiveBytes.getData());
    // Finds the central directory header with index `which` by its signature 0x02014b50, or
    // returns null.
    const auto centralEntry = [&] (int which)
    {
        int seen = 0;
        for (size_t i = 0; i + 4 <= archiveBytes.getSize(); ++i)
            if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x02014b50 && seen++ == which)
                return bytes + i;
        return (char*) nullptr;
    };
    ASSERT_NE (centralEntry (1), nullptr);
    // Offset 24 in a central directory header holds the member's uncompressed size.
    const auto setStated = [&] (int which, juce::uint32 size) { std::memcpy (centralEntry (which) + 24, &size, 4); };

    // A stated size near 4 GiB is more than this small archive could inflate to, so it is refused
    // even with no member limit and no budget.
    setStated (0, 0xffffffffu);
    EXPECT_FALSE (read (std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max(), 0).has_value());
    // The directory states 100 bytes while the member really inflates to 9000, so the reader has
    // to catch the overrun while inflating.
    setStated (0, 100);
    EXPECT_FALSE (read (9000, 1 << 20, 0).has_value()) << "inflates to more than it says";
}
