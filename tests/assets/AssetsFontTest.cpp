/*
 * Checks that a font packed into the asset archive yields a typeface only when its bytes hold up,
 * and that sprites load either way. Helpers read and patch the big-endian OpenType table directory
 * of a font taken from this machine, wrap the font in a zip next to one sprite and its layout, and
 * hand that zip to zelv::Assets. Each damage case runs both zelv::looksLikeUsableFont and the
 * store, so the check and the loader must agree. A randomised test feeds mutated fonts straight to
 * makeTypeface and lays out text with any typeface it returns.
 */
#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/Assets.h"
#include "ui/assets/FontCheck.h"

#include <gtest/gtest.h>

#include <functional>

using namespace assettest;

namespace
{
struct AssetsFont : ::testing::Test
{
    // gui is declared before realFont, so JUCE is initialised before realFontBytes runs. Members
    // are built in declaration order.
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::MemoryBlock realFont = realFontBytes();

    void SetUp() override
    {
        // Every test works from copies of realFont, so without a system font there is nothing to
        // test and the test is skipped rather than failed.
        if (realFont.isEmpty())
            GTEST_SKIP() << "no TrueType font on this machine";
    }
};

// Writable view of a block's bytes. The damage lambdas patch fonts in place through it.
juce::uint8* bytes (juce::MemoryBlock& block) { return static_cast<juce::uint8*> (block.getData()); }

// Offset of the table directory record with the given tag, or 0.
size_t recordOf (const juce::MemoryBlock& font, const char* tag)
{
    const auto* d = static_cast<const juce::uint8*> (font.getData());
    // numTables is the big-endian 16-bit value at bytes 4 and 5. Records follow the 12-byte header
    // at 16 bytes each, tag first, so with 20 tables the last record starts at 12 + 16 × 19 = 316.
    // A return of 0 can never be a record offset.
    const int numTables = (d[4] << 8) | d[5];
    for (int i = 0; i < numTables; ++i)
        if (std::memcmp (d + 12 + 16 * i, tag, 4) == 0)
            return (size_t) (12 + 16 * i);
    return 0;
}

void put32 (juce::MemoryBlock& block, size_t at, juce::uint32 v)
{
    // Stores v big-endian: i = 0 writes the top byte (shift 24) and i = 3 the lowest (shift 0),
    // the byte order of OpenType fields.
    for (int i = 0; i < 4; ++i)
        bytes (block)[at + (size_t) i] = (juce::uint8) (v >> (24 - 8 * i));
}

juce::uint32 get32 (const juce::MemoryBlock& block, size_t at)
{
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    return ((juce::uint32) d[at] << 24) | ((juce::uint32) d[at + 1] << 16) | ((juce::uint32) d[at + 2] << 8)
           | d[at + 3];
}

// Draws text with the typeface the way the editor will (glyph outlines).
juce::Rectangle<float> inkOf (const juce::Typeface::Ptr& typeface, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    // The huge width keeps the line from being curtailed, so every character is laid out. The
    // 40-unit height is what the size checks in the first test compare against.
    glyphs.addCurtailedLineOfText (juce::Font (typeface).withHeight (40.0f), text, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path path;
    glyphs.createPath (path);
    // Only glyph outlines add to these bounds, so a typeface that lays out characters without
    // outlines gives an empty rectangle.
    return path.getBounds();
}

zelv::Assets storeWithFont (const juce::MemoryBlock& font, bool includeFontMember = true)
{
    const std::vector<SpriteSpec> sprites { { "a", { 0, 0, 4, 4 }, filledPicture (4, 4, juce::Colours::white) } };
    juce::MemoryBlock archive = archiveOf (sprites);
    // Without the font member the archive from archiveOf is used as it is. With it, the archive is
    // rebuilt as a zip holding the sprite's PNG, a layout placing sprite a, and the font under its
    // member name.
    if (includeFontMember)
    {
        std::vector<Member> members {
            { "a.png", pngOf (sprites[0].picture) },
            { "ui_layout.json", bytesOf (layoutJson ({ { "S", { { "a", elementJson ("a.png", 0, 0, 4, 4) } } } })) },
            { "BarlowCondensed-SemiBold.ttf", font }
        };
        archive = zipOf (members);
    }
    return zelv::Assets (archive.getData(), archive.getSize());
}

TEST_F (AssetsFont, ARealFontGivesATypefaceThatDrawsText)
{
    EXPECT_TRUE (zelv::looksLikeUsableFont (realFont.getData(), realFont.getSize()));

    const zelv::Assets assets = storeWithFont (realFont);
    ASSERT_NE (assets.typeface, nullptr);
    EXPECT_EQ (assets.sprites.size(), 1u);

    // Width and height above 20 at a 40-unit font show that the glyphs have real outlines.
    const auto ink = inkOf (assets.typeface, "Ag-9");
    EXPECT_GT (ink.getWidth(), 20.0f);
    EXPECT_GT (ink.getHeight(), 20.0f);
}

TEST_F (AssetsFont, UnreadableFontsGiveNoTypefaceAndSpritesStillLoad)
{
    struct FontCase
    {
        const char* label;
        std::function<juce::MemoryBlock (juce::MemoryBlock)> damage; // gets a copy of the real font
    };

    // Most cases keep a believable header or directory and break one number behind it, so neither
    // the check nor the loader can rely on the first bytes alone.
    const std::vector<FontCase> cases {
        { "empty", [] (juce::MemoryBlock) { return juce::MemoryBlock(); } },
        { "four bytes of header", [] (juce::MemoryBlock f) { return juce::MemoryBlock (f.getData(), 4); } },
        { "garbage",
          [] (juce::MemoryBlock)
          {
              juce::MemoryBlock g (4096);
              juce::Random (3).fillBitsRandomly (g.getData(), g.getSize());
              return g;
          } },
        { "OpenType tag followed by garbage",
          [] (juce::MemoryBlock)
          {
              juce::MemoryBlock g (4096);
              juce::Random (4).fillBitsRandomly (g.getData(), g.getSize());
              std::memcpy (g.getData(), "OTTO", 4);
              return g;
          } },
        { "a picture instead of a font",
          [] (juce::MemoryBlock) { return pngOf (filledPicture (8, 8, juce::Colours::red)); } },
        { "truncated to 60 %",
          [] (juce::MemoryBlock f) { return juce::MemoryBlock (f.getData(), f.getSize() * 6 / 10); } },
        { "directory cut short", [] (juce::MemoryBlock f) { return juce::MemoryBlock (f.getData(), 12 + 16 * 3); } },
        { "no tables",
          [] (juce::MemoryBlock f)
          {
              // The table count becomes zero, so an intact header is followed by no records.
              bytes (f)[4] = 0;
              bytes (f)[5] = 0;
              return f;
          } },
        { "a table beyond the end",
          [] (juce::MemoryBlock f)
          {
              // A record holds tag, checksum, offset at +8 and length at +12. The glyf offset is
              // moved to 8 bytes before the end, so its stated length runs past the file.
              put32 (f, recordOf (f, "glyf") + 8, (juce::uint32) f.getSize() - 8);
              return f;
          } },
        { "a table length reaching past the end",
          [] (juce::MemoryBlock f)
          {
              // The cmap length becomes close to the 32-bit maximum, far beyond the file's size.
              put32 (f, recordOf (f, "cmap") + 12, 0xfffffff0u);
              return f;
          } },
        { "no character map",
          [] (juce::MemoryBlock f)
          {
              // Changing the tag's last byte hides the table from any lookup by tag.
              bytes (f)[recordOf (f, "cmap") + 3] = 'q';
              return f;
          } },
        { "no font header",
          [] (juce::MemoryBlock f)
          {
              bytes (f)[recordOf (f, "head") + 3] = 'x';
              return f;
          } },
        { "character map subtables pointing outside the map",
          [] (juce::MemoryBlock f)
          {
              // A cmap table starts with a version and a subtable count, then 8-byte encoding
              // records whose last 4 bytes are the subtable offset. Every such offset is pointed
              // far outside the map.
              const size_t cmap = get32 (f, recordOf (f, "cmap") + 8);
              const int numSubtables = (bytes (f)[cmap + 2] << 8) | bytes (f)[cmap + 3];
              for (int i = 0; i < numSubtables; ++i)
                  put32 (f, cmap + 4 + 8 * (size_t) i + 4, 0x7ffffff0u);
              return f;
          } },
        { "zero units per em",
          [] (juce::MemoryBlock f)
          {
              const size_t head = get32 (f, recordOf (f, "head") + 8);
              // unitsPerEm is the 16-bit field at offset 18 of the head table.
              bytes (f)[head + 18] = 0;
              bytes (f)[head + 19] = 0;
              return f;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The lambda takes its argument by value, so each case damages its own copy and realFont
        // stays intact for the next case.
        const juce::MemoryBlock font = c.damage (realFont);
        EXPECT_FALSE (zelv::looksLikeUsableFont (font.getData(), font.getSize()));

        const zelv::Assets assets = storeWithFont (font);
        EXPECT_EQ (assets.typeface, nullptr);
        // Sprite a must still load when the font member is refused.
        EXPECT_EQ (assets.sprites.count ("a"), 1u);
    }

    // An archive with no font member at all also gives no typeface.
    const zelv::Assets noFontMember = storeWithFont ({}, false);
    EXPECT_EQ (noFontMember.typeface, nullptr);
    EXPECT_EQ (noFontMember.sprites.count ("a"), 1u);
}

// Random damage anywhere in the font must never crash: either the check refuses
// it, or the platform opens it and text can be laid out.
TEST_F (AssetsFont, RandomlyDamagedFontsNeverCrash)
{
    juce::Random random (20240601);
    // End of the table directory: with 20 tables this is 12 + 16 × 20 = 332 bytes.
    const int tableDirectoryEnd = 12
                                  + 16
                                        * ((bytes (const_cast<juce::MemoryBlock&> (realFont))[4] << 8)
                                           | bytes (const_cast<juce::MemoryBlock&> (realFont))[5]);
    int accepted = 0;

    for (int round = 0; round < 300; ++round)
    {
        // Every round starts from an undamaged copy, so damage never accumulates across rounds.
        juce::MemoryBlock font (realFont);
        // Each round changes one to eight bytes, each set to a random value from 0 to 255.
        const int numChanges = 1 + random.nextInt (8);
        for (int i = 0; i < numChanges; ++i)
        {
            // half the damage in the table directory, where it matters most
            const int limit = round % 2 == 0 ? tableDirectoryEnd : (int) font.getSize();
            bytes (font)[random.nextInt (limit)] = (juce::uint8) random.nextInt (256);
        }

        // The test calls makeTypeface directly. Laying out text with whatever it accepts uses the
        // tables the check let through.
        const juce::Typeface::Ptr typeface = zelv::assetload::makeTypeface (font);
        if (typeface != nullptr)
        {
            ++accepted;
            inkOf (typeface, "Zelvaron 0123 -+");
        }
    }

    EXPECT_GT (accepted, 0); // the check is not simply refusing everything
}
} // namespace
