#include "editor/EditorRig.h"
#include "ui/editor/EditorTables.h"

using namespace editortest;

namespace
{
class CreditsOverlay : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->setSize (1425, 1050); // drawing scale 0.25: canvas edges land on exact pixels
        editor->openExternally = [this] (const juce::String& target) { opened.add (target); };
        show();
    }

    void show()
    {
        clickCanvas (zelv::titleArea.getCentre());
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    }

    // The whole overlay, or a corner of it (the picture is made for its whole size all the same).
    juce::Image paintOverlay (float pixelScale = 1.0f, bool whole = true)
    {
        return overlay().createComponentSnapshot (whole ? overlay().getLocalBounds() : juce::Rectangle<int> (8, 8),
                                                  true, pixelScale);
    }

    zelv::CreditsOverlay& overlay() { return editor->creditsOverlay; }

    void pressOverlay (juce::Point<float> canvas) { overlay().mouseDown (mouseAt (overlay(), canvas * 0.25f)); }

    juce::StringArray opened;
};
} // namespace

TEST_F (CreditsOverlay, LinkAreasOpenTheMakersPageAndOtherClicksFadeItOut)
{
    struct Case
    {
        juce::Point<float> at; // canvas
        bool opens;
    };
    const Case cases[] = {
        { { 2480, 2000 }, true }, // the logo's left edge belongs to it
        { { 3200, 2000 }, false }, // its right edge does not
        { { 2840, 1810 }, true },  { { 2840, 2605 }, false }, // top in, bottom out
        { { 2630, 3125 }, true }, // the address
        { { 3069, 3214 }, true },  { { 3070, 3170 }, false },
        { { 2850, 3215 }, false }, { { 100, 100 }, false }, // far from the picture
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        show();
        ASSERT_TRUE (overlay().isVisible());
        opened.clear();
        overlay().mouseMove (mouseAt (overlay(), c.at * 0.25f));
        EXPECT_EQ (overlay().getMouseCursor() == juce::MouseCursor::PointingHandCursor, c.opens);

        pressOverlay (c.at);
        EXPECT_EQ (opened, c.opens ? juce::StringArray (zelv::makerAddress) : juce::StringArray());
        EXPECT_EQ (overlay().isVisible(), c.opens) << "a link click keeps the overlay, any other hides it";
    }
}

TEST_F (CreditsOverlay, TakesEveryMouseActionWhileShown)
{
    // What lies under any point of the window is the overlay.
    editor->setVisible (true);
    for (auto canvas : { juce::Point<float> (2849, 889), juce::Point<float> (3927, 1651),
                         juce::Point<float> (350.5f, 3656.5f), juce::Point<float> (2850, 262) })
        EXPECT_EQ (editor->getComponentAt ((canvas * 0.25f).roundToInt()), &overlay()) << canvas.toString();

    // The wheel over a pitch-bend circle goes nowhere.
    setParamValue ("pitchbend_up", 5.0f);
    const auto circle = juce::Point<float> (350.5f, 3656.5f) * 0.25f;
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    overlay().mouseWheelMove (mouseAt (overlay(), circle), wheel);
    overlay().mouseMagnify (mouseAt (overlay(), circle), 2.0f);
    EXPECT_EQ (param ("pitchbend_up"), 5.0f);

    // A click over a switch fades the overlay out and leaves the switch.
    setParamValue ("hard_sync", 0.0f);
    pressOverlay ({ 3927, 1651 });
    EXPECT_EQ (param ("hard_sync"), 0.0f);
    EXPECT_FALSE (overlay().isVisible());

    // Hidden, it is out of the way again.
    EXPECT_NE (editor->getComponentAt ((juce::Point<float> (3927, 1651) * 0.25f).roundToInt()), &overlay());
}

TEST_F (CreditsOverlay, PaintsThePictureOverTheVeilAndKeepsItUntilTheSizeChanges)
{
    const auto& panel = *overlay().panel; // the fingerprint picture: canvas (660, 918, 438, 236)
    auto picture = paintOverlay();
    EXPECT_EQ (picture.getPixelAt (20, 20), juce::Colour (0x8c000000)); // the veil alone
    const auto inside = (juce::Point<float> (panel.x + panel.w / 2, panel.y + panel.h / 2) * 0.25f).roundToInt();
    EXPECT_EQ (picture.getPixelAt (inside.x, inside.y), fingerprintColour ("credits_pannello"));
    EXPECT_EQ (overlay().cachedPanel.getWidth(), 110); // 438 x 0.25 = 109.5, halves to even
    EXPECT_EQ (overlay().cachedPanel.getHeight(), 59);

    // Painted again at the same size: the same picture, not resampled.
    const auto* pixels = overlay().cachedPanel.getPixelData();
    paintOverlay (1.0f, false);
    EXPECT_EQ (overlay().cachedPanel.getPixelData(), pixels);

    // A resize: the overlay follows the editor and the picture is made once for the new size.
    editor->setSize (2850, 2100);
    EXPECT_EQ (overlay().getBounds(), editor->getLocalBounds());
    paintOverlay (1.0f, false);
    EXPECT_EQ (overlay().cachedPanel.getWidth(), 219);
    pixels = overlay().cachedPanel.getPixelData();
    paintOverlay (1.0f, false);
    EXPECT_EQ (overlay().cachedPanel.getPixelData(), pixels);

    // At pixel scale 2 it is made at twice the size.
    paintOverlay (2.0f, false);
    EXPECT_EQ (overlay().cachedPanel.getWidth(), 438);
}

TEST_F (CreditsOverlay, WithoutThePictureOnlyTheVeilAndTheLinksStillWork)
{
    const auto bare = assettest::archiveOf ({});
    editor.reset();
    zelv::Assets::ScopedArchiveReplacement replacement (bare);
    editor = makeEditor();
    editor->setSize (1425, 1050);
    editor->openExternally = [this] (const juce::String& target) { opened.add (target); };
    show();

    ASSERT_EQ (overlay().panel, nullptr);
    const auto picture = paintOverlay();
    for (auto [x, y] : { std::pair { 0, 0 }, { 700, 500 }, { 1424, 1049 } })
        EXPECT_EQ (picture.getPixelAt (x, y), juce::Colour (0x8c000000));

    pressOverlay ({ 2840, 3170 });
    EXPECT_EQ (opened, juce::StringArray (zelv::makerAddress));
    editor.reset();
}

TEST (MakerAddress, IsAPlainWebAddress)
{
    const juce::String address (zelv::makerAddress);
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (
        address.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%"));
    EXPECT_FALSE (address.containsAnyOf (" \"'`\\$;&|<>(){}\n\t")); // nothing a shell would read either
    EXPECT_EQ (zelv::officialSite().toString (false), address);

    // The check itself.
    EXPECT_TRUE (zelv::holdsOnlyUrlCharacters ("https://a.example/x?y=1"));
    for (const char* bad : { "", "https://a.example/Music $(touch x)", "https://a\"b", "https://a`b`", "x\ny", "a\\b" })
        EXPECT_FALSE (zelv::holdsOnlyUrlCharacters (bad)) << bad;
}
