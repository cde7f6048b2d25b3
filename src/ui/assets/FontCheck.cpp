/*
 * Checks font bytes in two stages. First comes a bounds-checked parse of the table directory and
 * of the header, metrics, maxp and cmap tables. Then FreeType opens the face, selects its Unicode
 * map and loads every glyph that map reaches. Bytes carries one shared ok flag that any
 * out-of-range read clears, so the structural checks can read freely and test the flag at the end.
 * looksLikeUsableFont must run readDirectory first, because every later check reads at offsets it
 * fills in, and FreeType is reached only after every structural check has passed.
 */
#include "ui/assets/FontCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace zelv
{
namespace
{
// Big-endian reads that never leave the data; out of range reads as 0 and
// clears `ok`.
struct Bytes
{
    const uint8_t* data;
    uint64_t size;
    // Mutable so that const reads can record a failure; once cleared it stays cleared for every
    // later check sharing this Bytes.
    mutable bool ok = true;

    // Written as length <= size - offset so that offset + length is never formed and cannot wrap;
    // offset == size with length 0 passes.
    bool has (uint64_t offset, uint64_t length) const noexcept { return offset <= size && length <= size - offset; }

    // Assembles numBytes bytes most significant first, so bytes 0x01 0x02 give 0x0102.
    uint32_t read (uint64_t offset, int numBytes) const noexcept
    {
        if (! has (offset, (uint64_t) numBytes))
        {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < numBytes; ++i)
            v = (v << 8) | data[offset + (uint64_t) i];
        return v;
    }

    uint32_t u16 (uint64_t offset) const noexcept { return read (offset, 2); }
    uint32_t u32 (uint64_t offset) const noexcept { return read (offset, 4); }
    // Reinterprets the 16-bit value as two's complement, so 0xFFFF gives -1.
    int s16 (uint64_t offset) const noexcept { return (int) (int16_t) (uint16_t) read (offset, 2); }
};

// Packs four characters big-endian into the same form u32 reads, and being constexpr it can serve
// as a case label.
constexpr uint32_t tag (const char (&t)[5]) noexcept
{
    return ((uint32_t) (uint8_t) t[0] << 24) | ((uint32_t) (uint8_t) t[1] << 16) | ((uint32_t) (uint8_t) t[2] << 8)
           | (uint32_t) (uint8_t) t[3];
}

// A table not found in the directory keeps present false and zero offset and length.
struct Table
{
    uint64_t offset = 0, length = 0;
    bool present = false;
};

struct Directory
{
    // Only the tables the checks use; any other record is bounds-checked and then ignored, and a
    // repeated tag overwrites the earlier record.
    Table cmap, head, hhea, hmtx, maxp, name, glyf, loca, cff, cff2;
};

bool readDirectory (const Bytes& font, Directory& dir) noexcept
{
    const uint32_t version = font.u32 (0);
    // 0x00010000 and 'true' mark TrueType outlines, 'OTTO' marks CFF outlines.
    if (version != 0x00010000u && version != tag ("true") && version != tag ("OTTO"))
        return false;

    const uint32_t numTables = font.u16 (4);
    // The 16-byte table records follow the 12-byte offset table, and all of them must lie inside
    // the data; the count is capped at 256.
    if (numTables == 0 || numTables > 256 || ! font.has (12, (uint64_t) numTables * 16))
        return false;

    for (uint32_t i = 0; i < numTables; ++i)
    {
        const uint64_t record = 12 + (uint64_t) i * 16;
        Table table;
        table.offset = font.u32 (record + 8);
        table.length = font.u32 (record + 12);
        table.present = true;

        // Every table, known or not, must lie wholly inside the data.
        if (! font.has (table.offset, table.length))
            return false;

        switch (font.u32 (record))
        {
            case tag ("cmap"):
                dir.cmap = table;
                break;
            case tag ("head"):
                dir.head = table;
                break;
            case tag ("hhea"):
                dir.hhea = table;
                break;
            case tag ("hmtx"):
                dir.hmtx = table;
                break;
            case tag ("maxp"):
                dir.maxp = table;
                break;
            case tag ("name"):
                dir.name = table;
                break;
            case tag ("glyf"):
                dir.glyf = table;
                break;
            case tag ("loca"):
                dir.loca = table;
                break;
            case tag ("CFF "):
                dir.cff = table;
                break;
            case tag ("CFF2"):
                dir.cff2 = table;
                break;
            default:
                break;
        }
    }

    return font.ok;
}

bool headerTablesUsable (const Bytes& font, const Directory& dir) noexcept
{
    const uint64_t head = dir.head.offset;
    const uint32_t unitsPerEm = font.u16 (head + 18);
    const int indexToLocFormat = font.s16 (head + 50);
    // The reads come before the length test; each is bounded against the whole data, and the test
    // then rejects a head shorter than the 54 bytes that reach indexToLocFormat at offset 50;
    // offset 12 must hold the fixed magic value and unitsPerEm must lie in 16..16384.
    if (dir.head.length < 54 || font.u32 (head + 12) != 0x5F0F3CF5u || unitsPerEm < 16 || unitsPerEm > 16384)
        return false;

    const uint64_t hhea = dir.hhea.offset;
    // Ascender and descender (offsets 4 and 6) must differ, since FreeType scales by their
    // difference, and numberOfHMetrics at 34 must be non-zero.
    if (dir.hhea.length < 36 || font.s16 (hhea + 4) == font.s16 (hhea + 6) || font.u16 (hhea + 34) == 0)
        return false;

    const uint64_t maxp = dir.maxp.offset;
    const uint32_t maxpVersion = font.u32 (maxp);
    // Version 0.5 (6 bytes, CFF fonts) or 1.0 (32 bytes, TrueType fonts); numGlyphs at offset 4
    // must be non-zero.
    const bool maxpComplete =
        (maxpVersion == 0x00005000u && dir.maxp.length >= 6) || (maxpVersion == 0x00010000u && dir.maxp.length >= 32);
    if (! maxpComplete || font.u16 (maxp + 4) == 0)
        return false;

    // Outlines come either from glyf with loca and a loca format of 0 or 1, or from a CFF or CFF2
    // table.
    const bool trueTypeOutlines =
        dir.glyf.present && dir.loca.present && (indexToLocFormat == 0 || indexToLocFormat == 1);
    const bool cffOutlines = dir.cff.present || dir.cff2.present;
    return font.ok && (trueTypeOutlines || cffOutlines);
}

// Segment-mapping subtable (format 4).
bool segmentMapUsable (const Bytes& font, uint64_t sub, uint64_t end) noexcept
{
    const uint64_t length = font.u16 (sub + 2);
    const uint32_t segCountX2 = font.u16 (sub + 6);
    const uint64_t segCount = segCountX2 / 2;
    // The fixed 14-byte header, four arrays of segCount 2-byte entries and the 2-byte pad need 16
    // + 8 * segCount bytes; segCountX2 = 4 gives two segments and needs a length of at least 32.
    if (length < 16 || sub + length > end || segCount == 0 || (segCountX2 & 1) != 0 || 16 + segCount * 8 > length)
        return false;

    // endCode follows the header, then the pad, startCode, idDelta (skipped, hence 2 *
    // segCountX2), idRangeOffset and the glyph id array.
    const uint64_t ends = sub + 14;
    const uint64_t starts = ends + segCountX2 + 2;
    const uint64_t rangeOffsets = starts + 2 * (uint64_t) segCountX2;
    const uint64_t glyphIds = rangeOffsets + segCountX2;

    // The last segment must end at 0xFFFF.
    if (font.u16 (ends + segCountX2 - 2) != 0xFFFFu)
        return false;

    uint32_t previousEnd = 0;
    for (uint64_t i = 0; i < segCount; ++i)
    {
        const uint32_t segEnd = font.u16 (ends + 2 * i);
        const uint32_t segStart = font.u16 (starts + 2 * i);
        const uint32_t rangeOffset = font.u16 (rangeOffsets + 2 * i);
        // Each segment must start no later than it ends, and ends may not decrease (equal ends
        // pass).
        if (segStart > segEnd || (i > 0 && segEnd < previousEnd))
            return false;

        // Only offsets other than 0 and 0xFFFF are checked against the glyph id array.
        if (rangeOffset != 0 && rangeOffset != 0xFFFFu)
        {
            // An idRangeOffset counts from its own slot; the segment's entries, for 0x41..0x43
            // three of them in 6 bytes, must start inside the glyph id array and end inside the
            // subtable.
            const uint64_t first = rangeOffsets + 2 * i + rangeOffset;
            if (first < glyphIds || first + 2 * ((uint64_t) (segEnd - segStart) + 1) > sub + length)
                return false;
        }
        previousEnd = segEnd;
    }
    return font.ok;
}

// Segmented-coverage subtable (format 12).
bool groupMapUsable (const Bytes& font, uint64_t sub, uint64_t end) noexcept
{
    const uint64_t length = font.u32 (sub + 4);
    const uint64_t numGroups = font.u32 (sub + 12);
    // A 16-byte header, then 12-byte groups; numGroups fits 32 bits, so the product cannot
    // overflow 64.
    if (length < 16 || sub + length > end || 16 + numGroups * 12 > length)
        return false;

    for (uint64_t i = 0; i < numGroups; ++i)
    {
        const uint64_t group = sub + 16 + 12 * i;
        const uint32_t start = font.u32 (group), last = font.u32 (group + 4);
        // group - 8 is the previous group's end code, so groups must be sorted and must not
        // overlap.
        if (start > last || (i > 0 && start <= font.u32 (group - 8)))
            return false;
    }
    return font.ok;
}

bool hasUsableUnicodeMap (const Bytes& font, const Table& cmap) noexcept
{
    const uint64_t end = cmap.offset + cmap.length;
    // The cmap version must be 0; a cmap with no subtables finds nothing and gives false.
    if (cmap.length < 4 || font.u16 (cmap.offset) != 0)
        return false;

    const uint64_t numSubtables = font.u16 (cmap.offset + 2);
    if (4 + numSubtables * 8 > cmap.length)
        return false;

    for (uint64_t i = 0; i < numSubtables; ++i)
    {
        const uint64_t record = cmap.offset + 4 + 8 * i;
        const uint32_t platform = font.u16 (record), encoding = font.u16 (record + 2);
        // Platform 0 with any encoding, or platform 3 with encoding 1 or 10, counts as Unicode.
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const uint64_t sub = cmap.offset + font.u32 (record + 4);
        // Subtable offsets count from the start of cmap; non-Unicode records and subtables too
        // short to hold a format are skipped, and the first usable format 4 or 12 subtable
        // decides.
        if (! unicode || sub + 8 > end)
            continue;

        const uint32_t format = font.u16 (sub);
        if ((format == 4 && segmentMapUsable (font, sub, end)) || (format == 12 && groupMapUsable (font, sub, end)))
            return true;
    }
    return false;
}
//==============================================================================
// What JUCE does with a font, done first by FreeType itself (JUCE uses the same
// library): open it, select the Unicode map (JUCE falls back to a map that may
// not exist), scale by ascender - descender, and load glyph outlines, which
// JUCE walks by their contour indices.
struct FreeTypeLibrary
{
    FT_Library library = nullptr;
    // If initialisation fails, library stays nullptr, which freeTypeAccepts tests before opening a
    // face.
    FreeTypeLibrary() { FT_Init_FreeType (&library); }
    ~FreeTypeLibrary() { FT_Done_FreeType (library); }
};

struct FaceCloser
{
    void operator() (FT_Face face) const { FT_Done_Face (face); }
};

// Loads raw outlines in font units: no bitmaps, no transform, no hinting.
constexpr FT_Int32 outlineLoadFlags =
    FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING;

// A glyph JUCE could load must, when it loads, be an outline whose contours
// end in increasing order inside its points. Whether it loaded comes back in `loaded`.
bool glyphSafe (FT_Face face, FT_UInt glyph, bool& loaded) noexcept
{
    loaded = FT_Load_Glyph (face, glyph, outlineLoadFlags) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    if (! loaded)
        return true; // JUCE skips it

    const FT_Outline& outline = face->glyph->outline;
    if (outline.n_contours < 0 || outline.n_points < 0 || (outline.n_contours > 0 && outline.contours == nullptr))
        return false;
    // Contour ends must strictly increase and stay below n_points: with 10 points, ends {3, 9}
    // pass while {3, 3} or {3, 10} fail.
    int previousEnd = -1;
    for (int c = 0; c < outline.n_contours; ++c)
    {
        const int end = outline.contours[c];
        if (end <= previousEnd || end >= outline.n_points)
            return false;
        previousEnd = end;
    }
    return true;
}

bool freeTypeAccepts (const void* data, size_t size) noexcept
{
    // A fresh library for each call; it is declared before the face, so the face is closed first
    // on every return.
    FreeTypeLibrary ft;
    FT_Face rawFace = nullptr;
    // Face index 0 of the caller's memory, which FreeType reads in place while the face is open.
    if (ft.library == nullptr
        || FT_New_Memory_Face (ft.library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &rawFace) != 0)
        return false;
    const std::unique_ptr<FT_FaceRec_, FaceCloser> face (rawFace);

    // The face must be scalable, have positive height, have glyphs, and accept a Unicode map.
    if ((face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || face->ascender - face->descender <= 0
        || face->num_glyphs <= 0 || FT_Select_Charmap (face.get(), FT_ENCODING_UNICODE) != 0)
        return false;

    // Unmapped characters are drawn with glyph 0.
    bool loaded = false;
    if (! glyphSafe (face.get(), 0, loaded))
        return false;

    // Every glyph the Unicode map reaches; the panel's characters (printable ASCII) must load.
    FT_UInt glyph = 0;
    // FT_Get_First_Char gives glyph 0 for an empty map, which ends the loop at once; only
    // 0x21..0x7E must load, so space is not required to.
    for (FT_ULong c = FT_Get_First_Char (face.get(), &glyph); glyph != 0; c = FT_Get_Next_Char (face.get(), c, &glyph))
    {
        if (! glyphSafe (face.get(), glyph, loaded) || (c > 0x20 && c < 0x7f && ! loaded))
            return false;
    }

    // The panel shows numbers: a font without digits is no panel font.
    for (FT_ULong digit = '0'; digit <= '9'; ++digit)
        if (FT_Get_Char_Index (face.get(), digit) == 0)
            return false;
    return true;
}
} // namespace

bool looksLikeUsableFont (const void* data, size_t size) noexcept
{
    // Fewer than 12 bytes cannot hold the offset table.
    if (data == nullptr || size < 12)
        return false;

    const Bytes font { static_cast<const uint8_t*> (data), (uint64_t) size };
    Directory dir;
    if (! readDirectory (font, dir))
        return false;

    // The tables glyf, loca and CFF are checked later in headerTablesUsable, as alternatives.
    for (const Table* required : { &dir.cmap, &dir.head, &dir.hhea, &dir.hmtx, &dir.maxp, &dir.name })
        if (! required->present)
            return false;

    // The structural checks run first and short-circuit before FreeType is ever handed the data.
    return headerTablesUsable (font, dir) && hasUsableUnicodeMap (font, dir.cmap) && font.ok
           && freeTypeAccepts (data, size);
}
} // namespace zelv
