/*
 * Checks the editor's pure helpers: the first window size from a stored width and the screen,
 * canvas rectangles rounded or enclosed in pixels, repaint areas padded and clipped to bounds,
 * point containment, the modulation name tables, and the millisecond clock arithmetic that has to
 * hold when the 32-bit counter wraps.
 */
#include "ui/editor/EditorClock.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zelv;

namespace
{
// A namespace-scope copy made during start-up, in another file than the name
// tables: it must still see the full tables.
const juce::String firstDestination = modDestText (0);
const juce::String lastSource = modSourceText (10);
} // namespace

TEST (EditorGeometry, InitialSizeFromStoredWidthAndDisplay)
{
    struct Case
    {
        int stored;
        std::optional<juce::Rectangle<int>> userArea;
        int width, height;
    };
    // A stored width above zero wins and is clamped to 760 to 2850; otherwise the width comes from
    // the screen, capped at 1900 with a floor of 760. Height follows width at 1400 to 1900, e.g.
    // 1000 gives 736.8, shown as 737.
    const Case cases[] = {
        { 0, juce::Rectangle<int> (1920, 1200), 1490, 1098 }, // the test Xvfb screen
        { 0, std::nullopt, 1900, 1400 },
        { 500, std::nullopt, 760, 560 },
        { 4000, std::nullopt, 2850, 2100 },
        { 1000, std::nullopt, 1000, 737 },
        { -5, std::nullopt, 1900, 1400 },
        { 0, juce::Rectangle<int> (1440, 875), 1049, 773 },
        { 0, juce::Rectangle<int> (2560, 1415), 1782, 1313 },
        { 0, juce::Rectangle<int> (5000, 4000), 1900, 1400 }, // capped at 1900
        { 0, juce::Rectangle<int> (640, 480), 760, 560 }, // a tiny screen still gets the minimum
        { 1200, juce::Rectangle<int> (640, 480), 1200, 884 }, // a stored width wins
    };
    for (const auto& c : cases)
    {
        const auto size = geometry::initialSize (c.stored, c.userArea);
        EXPECT_EQ (size, juce::Point<int> (c.width, c.height)) << "stored " << c.stored;
    }
}

TEST (EditorGeometry, PixelRectangles)
{
    // Halves to even on each of x, y, w, h.
    EXPECT_EQ (geometry::roundedPixels ({ 2.5f, 3.5f, 4.5f, 5.5f }, 1.0f), juce::Rectangle<int> (2, 4, 4, 6));
    // Left 10.2 goes down to 10 and right 15.2 up to 16, so the width is 6; top 20.7 gives 20 and
    // bottom 25.7 gives 26.
    EXPECT_EQ (geometry::enclosingPixels ({ 10.2f, 20.7f, 5.0f, 5.0f }, 1.0f), juce::Rectangle<int> (10, 20, 6, 6));
    EXPECT_TRUE (geometry::enclosingPixels ({ std::numeric_limits<float>::quiet_NaN(), 0, 1, 1 }, 1.0f).isEmpty());

    const juce::Rectangle<int> bounds (0, 0, 1140, 840);
    EXPECT_EQ (geometry::repaintArea (meterArea, 0.2f, 4, bounds), juce::Rectangle<int> (689, 136, 33, 210));
    // Scaled to (-20, -20, 30, 30) and padded by 2 to (-22, -22, 34, 34), then clipped to the
    // bounds, which leaves 0 to 12 on each axis.
    EXPECT_EQ (geometry::repaintArea ({ -100, -100, 150, 150 }, 0.2f, 2, bounds), juce::Rectangle<int> (0, 0, 12, 12));
    // 6000 x 0.2 = 1200, and even padded by 8 the area starts at 1192, past the 1140-wide bounds.
    EXPECT_TRUE (geometry::repaintArea ({ 6000, 0, 10, 10 }, 0.2f, 8, bounds).isEmpty());

    // The left and top edges count as inside, but the right and bottom edges (x 15, y 15) do not.
    EXPECT_TRUE (geometry::contains ({ 10, 10, 5, 5 }, { 10, 10 }));
    EXPECT_FALSE (geometry::contains ({ 10, 10, 5, 5 }, { 15, 12 }));
    EXPECT_FALSE (geometry::contains ({ 10, 10, 5, 5 }, { 12, 15 }));
}

TEST (EditorGeometry, MatrixNamesAreReadWhereUsed)
{
    EXPECT_EQ (firstDestination, "Cutoff");
    EXPECT_EQ (lastSource, "Drift");
    // Destination 42 is the last name, "None"; any index outside the tables, such as 43 or -1,
    // gives an empty string.
    EXPECT_EQ (modDestText (42), "None");
    EXPECT_EQ (modDestText (43), "");
    EXPECT_EQ (modSourceText (-1), "");
}

TEST (EditorClock, DifferencesAcrossTheCounterWrap)
{
    using namespace editorclock;
    // stamp turns 0 into 1 and passes every other value through, so a stamp can never be 0.
    EXPECT_EQ (stamp (0), 1u);
    EXPECT_EQ (stamp (77), 77u);
    // 0xffffffff - 99 + 100 wraps to 0, which becomes 1 just as stamp does.
    EXPECT_EQ (deadlineAfter (0xffffffffu - 99, 100), 1u); // lands exactly on 0
    // 0xfffffff0 + 700 wraps to 0x2ac, which is 684.
    EXPECT_EQ (deadlineAfter (0xfffffff0u, 700), 684u);

    // The difference is taken modulo 2^32 and read as signed: 0x10 - 0xffffff00 gives +0x110 (272
    // ms), and swapping the arguments gives -272.
    EXPECT_EQ (elapsedMs (0x10u, 0xffffff00u), 0x110);
    EXPECT_EQ (elapsedMs (0xffffff00u, 0x10u), -0x110);
    // 0x100 - 0xffffff00 is 0x200, 512 ms, or 0.512 s; for the never value the result is negative.
    EXPECT_FLOAT_EQ (secondsSince (0x100u, 0xffffff00u), 0.512f);
    EXPECT_LT (secondsSince (123u, never), 0.0f);

    EXPECT_FALSE (isPast (0x10u, never));
    // isPast asks whether the first time lies strictly after the deadline by the signed
    // difference, so a deadline just before the wrap has passed and one just after it has not.
    EXPECT_TRUE (isPast (0x10u, 0xfffffff0u)); // a deadline just before the wrap
    EXPECT_FALSE (isPast (0xfffffff0u, 0x10u)); // one just after it
    EXPECT_FALSE (isPast (500u, 500u));
    EXPECT_TRUE (isPast (501u, 500u));
}
