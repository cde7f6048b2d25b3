#include "editor/PanelRig.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTables.h"

using namespace editortest;

namespace
{
// The fast paint (pictures snapped to device pixels, indicators cropped to
// their ink, draws outside the clip skipped) against the exact reference
// (every picture stretched into its exact rectangle), on the showcase state.
class FastPaint : public PanelRig, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        PanelRig::SetUp();
        if (IsSkipped())
            return;
        editor->stopTimer();
        applyShowcase (*processor, *editor);
    }

    juce::Image snapshot (float pixelScale, bool exact)
    {
        editor->exactPaint = exact;
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, pixelScale)
                         .convertedToFormat (juce::Image::RGB);
        editor->exactPaint = false;
        return image;
    }
};
} // namespace

TEST_P (FastPaint, AgreesWithTheExactPaintWithinOneDevicePixel)
{
    const int width = GetParam();
    editor->setSize (width, zelv::geometry::heightForWidth (width));
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("pixel scale " + juce::String (pixelScale));
        editor->rebuildScaledCache (pixelScale * editor->canvasScale());
        const auto fast = snapshot (pixelScale, false);
        const auto exact = snapshot (pixelScale, true);
        std::vector<juce::Point<int>> where;
        EXPECT_EQ (countDisagreeingPixels (exact, fast, 8, &where), 0)
            << "first at canvas "
            << (where.empty() ? juce::String()
                              : (where[0].toFloat() / (pixelScale * editor->canvasScale())).toString());
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, FastPaint, ::testing::Values (760, 1900, 2850));

TEST_F (PanelRig, PartialRepaintsMatchTheWholePaint)
{
    // What the timer marks while audio plays and a knob turns: each area
    // painted alone equals the same area of a whole paint.
    editor->stopTimer();
    applyShowcase (*processor, *editor);
    const auto whole = paintPanel();
    const float s = editor->canvasScale();
    for (const auto& area :
         { zelv::geometry::repaintArea (zelv::meterArea, s, 4, editor->getLocalBounds()),
           zelv::geometry::repaintArea (editor->spriteArea ("osc_scritte"), s, 2, editor->getLocalBounds()),
           zelv::geometry::repaintArea ({ 4250, 980, 500, 500 }, s, 0, editor->getLocalBounds()) })
    {
        const auto part = paintPanel (area);
        // Within one step of rounding (turned pictures sample a clipped area a hair differently).
        EXPECT_EQ (countDisagreeingPixels (whole.getClippedImage (area), part.getClippedImage (area), 1), 0)
            << area.toString();
    }
}

// The same on the shipped sprites (their own alpha edges and indicator ink),
// at the size the app opens at without a display. Here the reference is
// softer than the panel: a picture stretched by a fraction of a pixel is
// resampled, and fine lettering smears (a "10" on the delay dial turns into
// a grey blot), so a few pixels of fine detail differ; anything misplaced,
// missing or of another opacity would differ in thousands.
TEST (FastPaintOnShippedSprites, AgreesWithTheExactPaintButForFineDetail)
{
    if (zelv::resources::spriteArchive().isEmpty())
        GTEST_SKIP() << "the application has no sprite archive";

    ShippedEditor shipped (1900);
    auto& editor = *shipped.editor;
    applyShowcase (shipped.processor, editor);

    const auto fast = editor.createComponentSnapshot (editor.getLocalBounds());
    editor.exactPaint = true;
    const auto exact = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_LE (countDisagreeingPixels (exact, fast, 8), fast.getWidth() * fast.getHeight() / 10000);
}
