#include "editor/PanelRig.h"
#include "ui/editor/EditorGeometry.h"

using namespace editortest;

namespace
{
// Where `part` sits in `screen`: the offset whose pixels differ least, on a
// sparse grid of probe points (exact enough to then compare every pixel).
juce::Point<int> bestOffset (const juce::Image& screen, const juce::Image& part)
{
    const juce::Image::BitmapData s (screen, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData p (part, juce::Image::BitmapData::readOnly);
    std::vector<juce::Point<int>> probes;
    for (int y = 8; y < p.height; y += p.height / 24)
        for (int x = 8; x < p.width; x += p.width / 24)
            probes.push_back ({ x, y });

    juce::Point<int> best;
    juce::int64 bestDifference = std::numeric_limits<juce::int64>::max();
    for (int oy = 0; oy + p.height <= s.height; ++oy)
        for (int ox = 0; ox + p.width <= s.width; ++ox)
        {
            juce::int64 difference = 0;
            for (const auto probe : probes)
            {
                const auto a = s.getPixelColour (ox + probe.x, oy + probe.y), b = p.getPixelColour (probe.x, probe.y);
                difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                              + std::abs (a.getBlue() - b.getBlue());
                if (difference >= bestDifference)
                    break;
            }
            if (difference < bestDifference)
            {
                bestDifference = difference;
                best = { ox, oy };
            }
        }
    return best;
}
} // namespace

// Run by the app smoke test, which hands over the screenshot it took of the
// running app (ZELVARON_APP_SCREENSHOT): the panel in the window looks as the
// headless snapshot of a fresh editor at the same size.
TEST (AppScreenshot, WindowShowsThePanelAsPaintedHeadless)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("ZELVARON_APP_SCREENSHOT", {});
    if (path.isEmpty())
        GTEST_SKIP() << "run by the app smoke test";

    const auto screen = juce::ImageFileFormat::loadFrom (juce::File (path));
    ASSERT_TRUE (screen.isValid()) << path;

    // The app sized its window from the screen (the whole screen under Xvfb).
    ShippedEditor shipped (zelv::geometry::initialSize (0, screen.getBounds()).x);
    const auto snapshot = shipped.editor->createComponentSnapshot (shipped.editor->getLocalBounds());

    const auto offset = bestOffset (screen, snapshot);
    const auto shown = screen.getClippedImage (snapshot.getBounds() + offset).convertedToFormat (juce::Image::RGB);
    const int disagreeing = countDisagreeingPixels (snapshot.convertedToFormat (juce::Image::RGB), shown, 8);
    std::cout << "panel found at " << offset.toString() << ", " << disagreeing << " pixels differ" << std::endl;
    EXPECT_LE (disagreeing, snapshot.getWidth() * snapshot.getHeight() / 1000)
        << disagreeing << " pixels differ, panel found at " << offset.toString();
}
