/*
 * Tests that zelv::Assets, built from raw archive bytes, keeps the sprites it can fully read and
 * leaves out the rest without failing. A table of ArchiveCase entries each builds an archive with
 * the helpers from AssetArchiveBuilder.h, names the sprites that must and must not appear, and may
 * add a further check; one test runs through the whole table. Other tests compare stored with
 * deflated members and show that layout keys besides file, x, y, w and h change nothing. The last
 * test checks that decodePictures gives the same pixels as decodePicture called on each block.
 */
#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/Assets.h"

#include <gtest/gtest.h>

#include <functional>

using namespace assettest;

namespace
{
// Every test of this fixture runs with JUCE's GUI subsystem set up for the image code that the
// archives go through.
struct AssetsArchive : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// Opaque red in ARGB order, with the alpha byte first.
const juce::Colour red (0xffff0000);

// Defaults to 4 x 3; the cases that compare widths pass sizes of their own so that two pictures
// can be told apart.
juce::MemoryBlock smallPng (int w = 4, int h = 3) { return pngOf (filledPicture (w, h, red)); }

juce::MemoryBlock layoutMember (const juce::String& json) { return bytesOf (json); }

// Bitwise CRC-32 as PNG chunks carry it: the reflected polynomial 0xedb88320, a start value of all
// ones and a final inversion. Empty input leaves crc at 0xffffffff, so the result is 0.
uint32_t crc32Of (const juce::uint8* data, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        // Bytes enter at the low end because this form of the CRC shifts right.
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The final inversion is part of the standard; without it no reader would accept the checksum.
    return ~crc;
}

// A valid PNG whose header claims another size (with a correct checksum), so
// that only the decoder's allocation would notice.
juce::MemoryBlock pngClaimingSize (uint32_t w, uint32_t h)
{
    // The offsets below assume the PNG layout: an 8-byte signature, then the IHDR chunk's length
    // at 8, its type at 12 and its width and height at 16 and 20.
    juce::MemoryBlock png = smallPng (2, 2);
    auto* d = static_cast<juce::uint8*> (png.getData());
    // Writes big-endian, the byte order PNG uses: i = 0 shifts by 24 and stores the top byte
    // first, so 200000 (0x30D40) becomes 00 03 0D 40.
    const auto put32 = [&] (size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            d[at + (size_t) i] = (juce::uint8) (v >> (24 - 8 * i));
    };
    put32 (16, w);
    put32 (20, h);
    // Offset 29 is 16 + 13, just past IHDR's data. Without a new checksum a decoder that checks
    // CRCs could reject the chunk before it ever looks at the size.
    put32 (29, crc32Of (d + 12, 17)); // chunk type + 13 data bytes
    return png;
}

// A 1 x 1 GIF.
juce::MemoryBlock tinyGif()
{
    // bytesOf narrows each int to one byte, so character literals and numbers can be mixed in one
    // list.
    return bytesOf ({ 'G',  'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0,  0,
                      0xff, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, ';' });
}

// Writes depth '[' then depth ']' as the value of "sections"; depth 2 gives { "sections": [[]] }.
juce::String nestedJson (int depth)
{
    return "{ \"sections\": " + juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth)
           + " }";
}

// members is taken by value so that the layout can be appended after the pictures.
juce::MemoryBlock archiveWithLayout (const juce::String& layout, std::vector<Member> members = {})
{
    members.emplace_back ("ui_layout.json", layoutMember (layout));
    return zipOf (members);
}

// One section named "S"; layoutJson also adds the canvas and note keys that a real layout has.
juce::String oneSection (const std::vector<std::pair<juce::String, juce::String>>& elements)
{
    return layoutJson ({ { "S", elements } });
}

// One row of the table, checked by MalformedArchivesLoadWhatTheyCan.
struct ArchiveCase
{
    const char* label;
    // A function rather than a block, so each archive is built only when the loop reaches its
    // case.
    std::function<juce::MemoryBlock()> archive;
    // Names that must each appear once with a valid image; together with the size check they are
    // also the only sprites allowed.
    std::vector<const char*> present;
    // Names that must not appear, often the name that a lax reader might have added.
    std::vector<const char*> absent;
    // Left empty when the presence checks say enough; the loop skips an empty function.
    std::function<void (const zelv::Assets&)> check = {};
};

std::vector<ArchiveCase> archiveCases()
{
    return {
        { "empty bytes", [] { return juce::MemoryBlock(); }, {}, { "a" } },
        { "not a zip", [] { return bytesOf ("just some text, no archive here at all"); }, {}, { "a" } },
        { "no layout file",
          [] {
              return zipOf ({ { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "layout is not JSON",
          [] {
              // JSON that breaks off in the middle of an object.
              return archiveWithLayout ("{ \"sections\": { \"S\": ", { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "layout member is empty",
          [] {
              return archiveWithLayout ("", { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "layout root is an array",
          [] {
              // A root that is an array gives no sprites, even though an object inside it has
              // "sections".
              return archiveWithLayout ("[ { \"sections\": {} } ]", { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "sections is an array",
          []
          {
              // The element inside is valid, so only the array type of "sections" keeps "a" out.
              return archiveWithLayout (
                  "{ \"sections\": [ { \"elements\": { \"a\": " + elementJson ("a.png", 1, 2, 3, 4) + " } } ] }",
                  { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "sections is a string",
          [] {
              return archiveWithLayout ("{ \"sections\": \"a\" }", { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
        { "a section whose elements is an array is passed over",
          []
          {
              // A's elements is an array and X is a number, yet B after them still loads, so one
              // bad section does not stop the rest.
              return archiveWithLayout ("{ \"sections\": { \"A\": { \"elements\": [ "
                                            + elementJson ("a.png", 1, 2, 3, 4)
                                            + " ] }, \"X\": 7, \"B\": { \"elements\": { \"b\": "
                                            + elementJson ("b.png", 1, 2, 3, 4) + " } } } }",
                                        { { "a.png", smallPng() }, { "b.png", smallPng() } });
          },
          { "b" },
          { "a" } },
        { "an element that is not an object is passed over",
          []
          {
              // "5" is inserted as raw JSON, so a is a number and not an object.
              return archiveWithLayout (oneSection ({ { "a", "5" }, { "b", elementJson ("b.png", 1, 2, 3, 4) } }),
                                        { { "a.png", smallPng() }, { "b.png", smallPng() } });
          },
          { "b" },
          { "a" } },
        { "missing coordinates read as 0",
          []
          {
              // Only y is given; x, w and h fall back to 0.
              return archiveWithLayout (oneSection ({ { "a", "{ \"file\": \"a.png\", \"y\": 7 }" } }),
                                        { { "a.png", smallPng() } });
          },
          { "a" },
          {},
          [] (const zelv::Assets& assets)
          {
              const auto& a = assets.sprites.at ("a");
              EXPECT_EQ (juce::Rectangle<float> (a.x, a.y, a.w, a.h), juce::Rectangle<float> (0, 7, 0, 0));
          } },
        { "numeric strings give their number, other values and non-finite numbers 0",
          []
          {
              // For a, "12.5" parses while "abc", true and "1e999" (beyond double's range) give 0.
              // For b, 1e39 is beyond float's range and the expected x is 0; the array [1] also
              // gives 0.
              return archiveWithLayout (
                  oneSection (
                      { { "a",
                          "{ \"file\": \"a.png\", \"x\": \"12.5\", \"y\": \"abc\", \"w\": true, \"h\": \"1e999\" }" },
                        { "b", "{ \"file\": \"a.png\", \"x\": 1e39, \"y\": -53, \"w\": [1], \"h\": 20.25 }" } }),
                  { { "a.png", smallPng() } });
          },
          { "a", "b" },
          {},
          [] (const zelv::Assets& assets)
          {
              const auto& a = assets.sprites.at ("a");
              EXPECT_EQ (juce::Rectangle<float> (a.x, a.y, a.w, a.h), juce::Rectangle<float> (12.5f, 0, 0, 0));
              const auto& b = assets.sprites.at ("b");
              EXPECT_EQ (juce::Rectangle<float> (b.x, b.y, b.w, b.h), juce::Rectangle<float> (0, -53, 0, 20.25f));
          } },
        { "a name used in two sections: the later one is stored",
          []
          {
              // The width of 6 shows that the later element's picture is taken along with its
              // coordinates.
              return archiveWithLayout (layoutJson ({ { "S1", { { "a", elementJson ("a.png", 1, 0, 0, 0) } } },
                                                      { "S2", { { "a", elementJson ("b.png", 2, 0, 0, 0) } } } }),
                                        { { "a.png", smallPng (4, 3) }, { "b.png", smallPng (6, 5) } });
          },
          { "a" },
          {},
          [] (const zelv::Assets& assets)
          {
              EXPECT_EQ (assets.sprites.at ("a").x, 2.0f);
              EXPECT_EQ (assets.sprites.at ("a").image.getWidth(), 6);
          } },
        { "a name used twice in one section: the later one is stored",
          []
          {
              // oneSection keeps both pairs, so the key "a" appears twice in the JSON text itself.
              return archiveWithLayout (oneSection ({ { "a", elementJson ("a.png", 1, 0, 0, 0) },
                                                      { "a", elementJson ("a.png", 2, 0, 0, 0) } }),
                                        { { "a.png", smallPng() } });
          },
          { "a" },
          {},
          [] (const zelv::Assets& assets) { EXPECT_EQ (assets.sprites.at ("a").x, 2.0f); } },
        { "a later element of the same name without a picture leaves the earlier one",
          []
          {
              // gone.png is not in the archive, so the later element has no picture and the one
              // from S1 keeps x = 1.
              return archiveWithLayout (layoutJson ({ { "S1", { { "a", elementJson ("a.png", 1, 0, 0, 0) } } },
                                                      { "S2", { { "a", elementJson ("gone.png", 2, 0, 0, 0) } } } }),
                                        { { "a.png", smallPng() } });
          },
          { "a" },
          {},
          [] (const zelv::Assets& assets) { EXPECT_EQ (assets.sprites.at ("a").x, 1.0f); } },
        { "short, garbage and truncated pictures are absent",
          []
          {
              // Every bad member is cut from this 40 x 40 PNG, so only the cut separates it from
              // the good one.
              const juce::MemoryBlock png = smallPng (40, 40);
              return archiveWithLayout (oneSection ({ { "four", elementJson ("four.png", 0, 0, 1, 1) },
                                                      { "five", elementJson ("five.png", 0, 0, 1, 1) },
                                                      { "garbage", elementJson ("garbage.png", 0, 0, 1, 1) },
                                                      { "truncated", elementJson ("truncated.png", 0, 0, 1, 1) },
                                                      { "empty", elementJson ("empty.png", 0, 0, 1, 1) },
                                                      { "missing", elementJson ("missing.png", 0, 0, 1, 1) },
                                                      { "good", elementJson ("good.png", 0, 0, 1, 1) } }),
                                        { { "four.png", juce::MemoryBlock (png.getData(), 4) },
                                          { "five.png", juce::MemoryBlock (png.getData(), 5) },
                                          { "garbage.png", bytesOf (juce::String::repeatedString ("garbage!", 200)) },
                                          { "truncated.png", juce::MemoryBlock (png.getData(), png.getSize() / 2) },
                                          { "empty.png", {} },
                                          { "good.png", png } });
          },
          { "good" },
          { "four", "five", "garbage", "truncated", "empty", "missing" } },
        { "a picture claiming an enormous size is refused",
          []
          {
              // good.png goes through the same rewrite but claims its real 2 x 2, which shows that
              // the rewrite alone leaves a picture readable and that the size is what keeps the
              // other two out.
              return archiveWithLayout (oneSection ({ { "huge", elementJson ("huge.png", 0, 0, 1, 1) },
                                                      { "wide", elementJson ("wide.png", 0, 0, 1, 1) },
                                                      { "good", elementJson ("good.png", 0, 0, 1, 1) } }),
                                        { { "huge.png", pngClaimingSize (200000, 200000) },
                                          { "wide.png", pngClaimingSize (1000000, 1) },
                                          { "good.png", pngClaimingSize (2, 2) } });
          },
          { "good" },
          { "huge", "wide" } },
        { "JPEG and GIF pictures decode",
          []
          {
              // The JPEG is encoded from an RGB picture at full quality; both formats must come
              // back at their own sizes.
              return archiveWithLayout (oneSection ({ { "photo", elementJson ("photo.jpg", 0, 0, 1, 1) },
                                                      { "gif", elementJson ("tiny.gif", 0, 0, 1, 1) } }),
                                        { { "photo.jpg", jpegOf (filledPicture (16, 8, red, juce::Image::RGB)) },
                                          { "tiny.gif", tinyGif() } });
          },
          { "photo", "gif" },
          {},
          [] (const zelv::Assets& assets)
          {
              EXPECT_EQ (assets.sprites.at ("photo").image.getBounds(), juce::Rectangle<int> (0, 0, 16, 8));
              EXPECT_EQ (assets.sprites.at ("gif").image.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
          } },
        { "the background is stored under its element name",
          []
          {
              // The picture is stored under the element's key, not under the file name or the file
              // name without its extension.
              return archiveWithLayout (
                  oneSection ({ { "SFONDO", elementJson ("SFONDO_5700x4200.png", 0, 0, 5700, 4200) } }),
                  { { "SFONDO_5700x4200.png", smallPng (57, 42) } });
          },
          { "SFONDO" },
          { "SFONDO_5700x4200", "SFONDO_5700x4200.png" } },
        { "member names match exactly, folder part and case included",
          []
          {
              // a.png exists only as pics/a.png and C.png only as c.png, so only b's path matches
              // exactly.
              return archiveWithLayout (
                  oneSection ({ { "a", elementJson ("a.png", 0, 0, 1, 1) },
                                { "b", elementJson ("pics/b.png", 0, 0, 1, 1) },
                                { "c", elementJson ("C.png", 0, 0, 1, 1) } }),
                  { { "pics/a.png", smallPng() }, { "pics/b.png", smallPng() }, { "c.png", smallPng() } });
          },
          { "b" },
          { "a", "c" } },
        { "of two members with one name the first in the archive is read",
          []
          {
              // Widths 4 and 9 tell the two members named a.png apart.
              return archiveWithLayout (oneSection ({ { "a", elementJson ("a.png", 0, 0, 1, 1) } }),
                                        { { "a.png", smallPng (4, 3) }, { "a.png", smallPng (9, 9) } });
          },
          { "a" },
          {},
          [] (const zelv::Assets& assets) { EXPECT_EQ (assets.sprites.at ("a").image.getWidth(), 4); } },
        { "a deeply nested layout is refused without harm",
          [] {
              // A depth of 200000 brackets must give no sprites and must not end the test run.
              return archiveWithLayout (nestedJson (200000), { { "a.png", smallPng() } });
          },
          {},
          { "a" } },
    };
}

TEST_F (AssetsArchive, MalformedArchivesLoadWhatTheyCan)
{
    for (const auto& c : archiveCases())
    {
        SCOPED_TRACE (c.label);
        // The block stays alive for the whole body of the loop, which covers the lifetime of
        // assets.
        const juce::MemoryBlock archive = c.archive();
        const zelv::Assets assets (archive.getData(), archive.getSize());

        for (const char* name : c.present)
        {
            // ASSERT rather than EXPECT: a missing name would make at() below throw, so the test
            // stops here instead.
            ASSERT_EQ (assets.sprites.count (name), 1u) << name;
            EXPECT_TRUE (assets.sprites.at (name).image.isValid()) << name;
        }
        for (const char* name : c.absent)
            EXPECT_EQ (assets.sprites.count (name), 0u) << name;

        EXPECT_EQ (assets.sprites.size(), c.present.size()); // nothing else, and no derived sprites
        if (c.check)
            c.check (assets);
    }
}

// The same two sprites are packed with compression 0 (stored) and 9 (deflated); the loaded results
// must match.
TEST_F (AssetsArchive, DeflatedAndStoredMembersGiveTheSamePictures)
{
    const std::vector<SpriteSpec> specs {
        { "a", { 10, 20, 30, 40 }, filledPicture (30, 40, juce::Colour (0x80336699)) },
        { "b", { 0, 0, 5, 5 }, filledPicture (5, 5, red, juce::Image::RGB) }
    };
    // An empty font block leaves the font member out of both archives.
    const juce::MemoryBlock stored = archiveOf (specs, {}, 0), deflated = archiveOf (specs, {}, 9);
    const zelv::Assets fromStored (stored.getData(), stored.getSize());
    const zelv::Assets fromDeflated (deflated.getData(), deflated.getSize());

    ASSERT_EQ (fromStored.sprites.size(), 2u);
    ASSERT_EQ (fromDeflated.sprites.size(), 2u);
    for (const auto& [name, sprite] : fromStored.sprites)
    {
        const auto& other = fromDeflated.sprites.at (name);
        EXPECT_EQ (juce::Rectangle<float> (sprite.x, sprite.y, sprite.w, sprite.h),
                   juce::Rectangle<float> (other.x, other.y, other.w, other.h));
        // Pixel (2, 2) lies inside both pictures, the 30 x 40 one and the 5 x 5 one.
        EXPECT_EQ (sprite.image.getPixelAt (2, 2), other.image.getPixelAt (2, 2));
    }
    // The half alpha of 0x80336699 must survive encoding and loading instead of becoming opaque.
    EXPECT_EQ (fromStored.sprites.at ("a").image.getPixelAt (0, 0).getAlpha(), 0x80);
}

TEST_F (AssetsArchive, ExtraLayoutKeysAreNotRead)
{
    // "X" and "width" must not stand in for x and w, the nested "stati" with elements 5 must be
    // ignored, and LFO's empty elements add nothing.
    const juce::String layout = R"({ "canvas": { "w": 1, "h": 1 },
        "sections": { "DISTORTION": { "note": "x", "stati": { "elements": 5 }, "elements": {
            "knob_tacca": { "file": "a.png", "x": 1, "y": 2, "w": 3, "h": 4, "centro_rotazione": [ 2.5, 4 ],
                            "X": 99, "width": 99 } } },
          "LFO": { "offset_LFO2": 987, "elements": {} } } })";
    const juce::MemoryBlock archive = archiveWithLayout (layout, { { "a.png", smallPng() } });
    const zelv::Assets assets (archive.getData(), archive.getSize());

    // Only knob_tacca exists, from the single element in the layout.
    ASSERT_EQ (assets.sprites.size(), 1u);
    const auto& s = assets.sprites.at ("knob_tacca");
    EXPECT_EQ (juce::Rectangle<float> (s.x, s.y, s.w, s.h), juce::Rectangle<float> (1, 2, 3, 4));
}

// A plain TEST outside the fixture, so it sets up JUCE itself.
TEST (AssetLoading, ParallelDecodingMatchesOneByOne)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<juce::MemoryBlock> blocks;
    // A fixed seed makes the sizes, the pixels and the broken blocks the same on every run.
    juce::Random random (17);
    for (int i = 0; i < 40; ++i)
    {
        // Every third picture is RGB; nextInt (n) gives 0 to n - 1, so sizes run from 1 x 1 to 300
        // x 200.
        juce::Image picture (i % 3 == 0 ? juce::Image::RGB : juce::Image::ARGB, 1 + random.nextInt (300),
                             1 + random.nextInt (200), true);
        for (int p = 0; p < 50; ++p)
            picture.setPixelAt (random.nextInt (picture.getWidth()), random.nextInt (picture.getHeight()),
                                juce::Colour (random.nextInt()));
        // Indices 5, 12, 19, 26 and 33 get text in place of a PNG, so both functions must fail on
        // the same 5 of the 40 blocks.
        blocks.push_back (i % 7 == 5 ? bytesOf ("broken") : pngOf (picture));
    }

    // The result must hold one image per block, in the order of the blocks, with broken ones left
    // invalid.
    const std::vector<juce::Image> parallel = zelv::assetload::decodePictures (blocks);
    ASSERT_EQ (parallel.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const juce::Image single = zelv::assetload::decodePicture (blocks[i].getData(), blocks[i].getSize());
        ASSERT_EQ (parallel[i].isValid(), single.isValid()) << i;
        if (! single.isValid())
            continue;
        ASSERT_EQ (parallel[i].getBounds(), single.getBounds());
        ASSERT_EQ (parallel[i].getFormat(), single.getFormat());
        // Rows are compared by width times pixel stride bytes rather than whole lines, since a
        // line's stride may include padding that differs between the two images.
        const juce::Image::BitmapData a (parallel[i], juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (single, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.height; ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)), 0);
    }
}
} // namespace
