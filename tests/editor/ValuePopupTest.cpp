#include "editor/EditorRig.h"
#include "ui/assets/PixelRounding.h"
#include "ui/editor/ValueFormatting.h"

#include <cmath>
#include <limits>

using namespace editortest;
using zelv::ValuePopup;
using Place = ValuePopup::Place;

namespace
{
class ValuePopups : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->clock = [this] { return now; };
    }

    juce::String format (const juce::String& id, float value) const
    {
        return zelv::formatParameterValue (id, processor->apvts.getParameter (id), value);
    }

    // The read-out of `id` as a press on its control shows it.
    ValuePopup& pressAndShow (const juce::String& id)
    {
        editor->valuePopup.setVisible (false);
        editor->sliderValueChanged (sliderOf (id), id, true, false);
        return editor->valuePopup;
    }

    float widthOf (const juce::String& text, float height) const
    {
        return zelv::measureTextWidth (editor->assets->typeface, text, height);
    }

    zelv::editorclock::Ms now = 5000;
};
} // namespace

TEST_F (ValuePopups, ValueTextsInTheirUnits)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "filter_cutoff", 999.6f, "1000 Hz" }, // rounds up to 1000 but stays in hertz
        { "filter_cutoff", 1000.0f, "1.00 kHz" },
        { "filter_cutoff", 12500.0f, "12.50 kHz" },
        { "filter_cutoff", 20.0f, "20 Hz" },
        { "attack", 0.9996f, "1000 ms" }, // rounds up to 1000 but stays in milliseconds
        { "attack", 1.5f, "1.50 s" },
        { "decay", 0.0625f, "62 ms" }, // 62.5: halves to even
        { "filter_release", 2.0f, "2.00 s" },
        { "osc1_attack", 0.5f, "500 ms" },
        { "glide_time", 0.25f, "250 ms" },
        { "fx_delay_time", 1.0f, "1.00 s" },
        { "lfo1_delay", 0.0f, "0 ms" },
        { "lfo2_fadein", 3.25f, "3.25 s" },
        { "lfo1_rate", 5.5f, "5.50 Hz" },
        { "unison_detune", 12.4f, "12 ct" },
        { "fx_reverb_eq_low", 0.0f, "0.0 dB" },
        { "fx_reverb_eq_mid", 3.0f, "+3.0 dB" },
        { "fx_reverb_eq_high", -4.5f, "-4.5 dB" },
        { "fx_reverb_eq_low", -0.04f, "0.0 dB" }, // shown as zero: no sign
        { "fx_reverb_predelay", 100.4f, "100 ms" }, // not a time in seconds
        { "filter_resonance", 0.7f, "0.70" },
        { "fx_delay_stereo_ratio", 0.75f, "0.75" },
        { "mod1_amount", 0.5f, "+50 %" },
        { "mod3_amount", -0.25f, "-25 %" },
        { "mod2_amount", 0.0f, "0 %" },
        { "filter_env_amount", 1.0f, "+100 %" },
        { "filter_keyfollow", 0.3f, "30 %" },
        { "level", 0.12f, "12 %" },
        { "fx_delay_feedback", 0.95f, "95 %" },
        { "lfo1_note", 9.0f, "1/4" }, // choices by name
        { "mod1_dest", 42.0f, "None" },
        { "voice_mode", 3.0f, "Unison Mono" },
        { "filter_slope_lp", 1.0f, "24 dB" },
        { "unison_voices", 4.0f, "4" }, // integers as they are
        { "osc1_semitone", -7.0f, "-7" },
        { "hard_sync", 1.0f, "" }, // a switch has no read-out
        { "no_such_parameter", 1.0f, "" },
        { "filter_cutoff", nan, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (format (c.id, c.value), c.text) << c.id << " at " << c.value;

    // The editor reads the store's current value.
    setParamValue ("mod4_amount", -0.5f);
    EXPECT_EQ (editor->formatValue ("mod4_amount"), "-50 %");
    EXPECT_EQ (editor->formatValue ("no_such_parameter"), "");
}

TEST_F (ValuePopups, ControlsWhoseValueThePanelPaintsGetNone)
{
    const std::pair<const char*, bool> cases[] = {
        { "osc1_semitone", true },  { "osc2_semitone", true }, { "osc3_pulse_width", true },
        { "osc1_fx_pan", true },    { "pan", true },           { "fx_delay_time", true },
        { "fx_delay_note", true },  { "lfo2_note", true },     { "stack_voices", true },
        { "sub_dist_send", false }, // "sub_" is no oscillator prefix
        { "unison_detune", false }, { "osc1_level", false },   { "level", false },
    };
    for (auto [id, shownElsewhere] : cases)
        EXPECT_EQ (zelv::isValueShownElsewhere (id), shownElsewhere) << id;

    // Turning one repaints the panel and shows nothing, even when pressed.
    std::vector<juce::Rectangle<int>> repaints;
    editor->onRepaint = [&] (juce::Rectangle<int> r) { repaints.push_back (r); };
    for (const char* id : { "osc1_semitone", "fx_delay_time" })
    {
        auto& slider = sliderOf (id);
        repaints.clear();
        slider.mouseDown (mouseAt (slider, { 5, 5 }));
        slider.setValue (slider.getValue() + 0.5 * (slider.getMaximum() - slider.getValue()),
                         juce::sendNotificationSync);
        slider.mouseUp (mouseAt (slider, { 5, 5 }));
        EXPECT_FALSE (editor->valuePopup.isVisible()) << id;
        EXPECT_FALSE (repaints.empty()) << id;
        EXPECT_EQ (repaints.front(), editor->getLocalBounds()) << id;
    }

    // "sub_dist_send" has a read-out, on the dial picture.
    const auto& popup = pressAndShow ("sub_dist_send");
    EXPECT_TRUE (popup.isVisible());
    EXPECT_TRUE (popup.image.isValid());
}

TEST_F (ValuePopups, EveryControlFindsItsPlace)
{
    // The placement rows, as the panel lays out its read-outs.
    const std::tuple<const char*, Place, float, float> placed[] = {
        { "filter_attack", Place::below, 4520, 1890 },
        { "filter_decay", Place::below, 4717, 1890 },
        { "filter_sustain", Place::below, 4913, 1890 },
        { "filter_release", Place::below, 5110, 1890 },
        { "attack", Place::below, 2705, 2338 },
        { "decay", Place::below, 2802, 2338 },
        { "sustain", Place::below, 2899, 2338 },
        { "release", Place::below, 2996, 2338 },
        { "lfo1_rate", Place::left, 3780, 2299 },
        { "lfo2_rate", Place::right, 5532, 2299 },
        { "lfo1_depth", Place::left, 3780, 2381 },
        { "lfo2_depth", Place::right, 5532, 2381 },
        { "lfo1_delay", Place::left, 3780, 2463 },
        { "lfo2_delay", Place::right, 5532, 2463 },
        { "lfo1_fadein", Place::left, 3780, 2545 },
        { "lfo2_fadein", Place::right, 5532, 2545 },
        { "mod1_amount", Place::right, 3466, 2575 },
        { "mod2_amount", Place::right, 3466, 2679.5f },
        { "mod3_amount", Place::right, 3466, 2783.5f },
        { "mod4_amount", Place::right, 3466, 2888 },
        { "mod5_amount", Place::right, 3466, 2992.5f },
        { "mod6_amount", Place::right, 3466, 3097 },
        { "filter_env_amount", Place::right, 5262, 997 },
        { "filter_keyfollow", Place::right, 5262, 1145 },
        { "fx_reverb_predelay", Place::below, 3933, 3110 },
        { "fx_reverb_size", Place::below, 4105, 3110 },
        { "fx_reverb_damp", Place::below, 4277, 3110 },
        { "fx_reverb_eq_low", Place::above, 3933, 3737 },
        { "fx_reverb_eq_mid", Place::above, 4105, 3737 },
        { "fx_reverb_eq_high", Place::above, 4277, 3737 },
    };
    for (auto [id, place, x, y] : placed)
    {
        const auto* row = zelv::placedPopupFor (id);
        ASSERT_NE (row, nullptr) << id;
        EXPECT_EQ (row->place, place) << id;
        EXPECT_EQ (juce::Point<float> (row->x, row->y), juce::Point<float> (x, y)) << id;
    }
    const char* shaped[] = { "level",         "osc1_level",    "osc2_level",    "osc3_level",       "unison_voices",
                             "unison_detune", "unison_spread", "filter_cutoff", "filter_resonance", "drift_rate",
                             "drift_depth",   "glide_time",    "fx_reverb_mix", "sub_dist_send",    "sub_level",
                             "fx_delay_mix" };
    EXPECT_EQ (zelv::shapedPopupFor ("osc1_level")->angle, -79.9f);
    EXPECT_EQ (zelv::shapedPopupFor ("fx_delay_mix")->angle, 82.4f);
    EXPECT_EQ (zelv::shapedPopupFor ("drift_rate")->y, 2884.9f);

    // Every control is in at most one table; the rest get a disc or a box at the control.
    int inPlaced = 0, inShaped = 0, elsewhere = 0;
    const auto count = [&] (const juce::String& id)
    {
        const bool p = zelv::placedPopupFor (id) != nullptr, s = zelv::shapedPopupFor (id) != nullptr;
        const bool e = zelv::isValueShownElsewhere (id);
        EXPECT_LE ((int) p + (int) s + (int) e, 1) << id;
        inPlaced += p;
        inShaped += s;
        elsewhere += e;
    };
    for (auto& k : editor->knobs)
        count (k.paramId);
    for (auto& f : editor->faders)
        count (f.paramId);
    EXPECT_EQ (inPlaced, (int) std::size (placed));
    EXPECT_EQ (inShaped, (int) std::size (shaped));
    for (const char* id : shaped)
        EXPECT_NE (zelv::shapedPopupFor (id), nullptr) << id;
    EXPECT_EQ (elsewhere, 3 * 6 + 3 + 5); // the oscillator rows, the master row, delay and LFO note values, stacks
}

TEST_F (ValuePopups, PlacesAtNineteenHundredWide)
{
    editor->setSize (1900, 1400);
    const float s = 1900.0f / 5700.0f;
    const float fh = 46.0f * s;
    // The anchor holds an edge or the middle of the box in x and in y (halves truncated: within a pixel).
    enum Edge
    {
        low,
        middle,
        high
    };
    const auto edge = [] (int start, int size, Edge e) {
        return e == low ? start : e == middle ? start + size / 2 : start + size;
    };
    const std::tuple<const char*, Edge, Edge> cases[] = {
        { "filter_attack", middle, low }, // below
        { "fx_reverb_eq_mid", middle, high }, // above
        { "lfo1_depth", high, middle }, // left
        { "mod3_amount", low, middle }, // right
        { "lfo2_rate", high, middle }, // right, but "15.00 Hz" passes the panel's edge: pushed back inside
    };
    setParamValue ("lfo2_rate", 15.0f);
    for (auto [id, xEdge, yEdge] : cases)
    {
        SCOPED_TRACE (id);
        const auto& popup = pressAndShow (id);
        const auto* row = zelv::placedPopupFor (id);
        const auto a = juce::Point<int> (zelv::roundHalfEven (s * row->x), zelv::roundHalfEven (s * row->y));
        const float wt = widthOf (popup.text, fh);
        ASSERT_GT (wt, 10.0f); // a measured text
        EXPECT_FLOAT_EQ (popup.fontHeight, fh);
        EXPECT_FALSE (popup.circular);
        EXPECT_FALSE (popup.image.isValid());
        const auto b = popup.getBounds();
        EXPECT_EQ (b.getWidth(), zelv::roundHalfEven (1.4f * fh + wt));
        EXPECT_EQ (b.getHeight(), zelv::roundHalfEven (1.5f * fh));
        const int x = juce::String (id) == "lfo2_rate" ? 1900 : a.x;
        EXPECT_NEAR (edge (b.getX(), b.getWidth(), xEdge), x, 1);
        EXPECT_NEAR (edge (b.getY(), b.getHeight(), yEdge), a.y, 1);
    }
    EXPECT_GT (zelv::roundHalfEven (s * 5532) + editor->valuePopup.getWidth(), 1900);

    // A knob without a row: a disc centred on the knob, as wide as its text needs.
    {
        const auto& popup = pressAndShow ("fx_delay_stereo_ratio");
        const float wt = widthOf (popup.text, fh);
        const int d = zelv::roundHalfEven (juce::jmax (2.6f * fh, 0.8f * fh + wt));
        EXPECT_TRUE (popup.circular);
        const auto centre = sliderOf ("fx_delay_stereo_ratio").getBounds().getCentre();
        EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (centre.x - d / 2, centre.y - d / 2, d, d));
    }

    // A fader without a row: a box below it.
    {
        const auto& slider = sliderOf ("fx_delay_feedback");
        const auto& popup = pressAndShow ("fx_delay_feedback");
        const float wt = widthOf (popup.text, fh);
        const int w = zelv::roundHalfEven (1.4f * fh + wt);
        EXPECT_EQ (popup.getPosition(),
                   juce::Point<int> (slider.getBounds().getCentreX() - w / 2, slider.getBottom() + 4));
    }

    // On the dial: a square of 3.2 radii round the row's centre, the text 0.62 radii high.
    {
        const auto& popup = pressAndShow ("filter_cutoff");
        const float r = s * 79.5f;
        const int d = zelv::roundHalfEven (3.2f * r);
        EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (zelv::roundHalfEven (s * 4626) - d / 2,
                                                            zelv::roundHalfEven (s * 956) - d / 2, d, d));
        EXPECT_FLOAT_EQ (popup.radius, r);
        EXPECT_FLOAT_EQ (popup.angle, -21.2f);
        EXPECT_FLOAT_EQ (popup.fontHeight, 0.62f * r);
        EXPECT_EQ (popup.pivotX, 152.0f);
        EXPECT_EQ (popup.pivotY, 145.0f);
        EXPECT_EQ (popup.imageRadius, 91.0f);
        EXPECT_FALSE (popup.circular);
    }
}

TEST_F (ValuePopups, LayoutRulesAtTheEdges)
{
    const auto fixedWidth = [] (float width) { return [width] (float) { return width; }; };
    const float s = 1900.0f / 5700.0f;

    // A fader near the canvas bottom gets its box above it.
    zelv::PopupRequest request { "some_fader", s, false, { 100, 1370, 20, 20 }, true };
    auto layout = zelv::layoutValuePopup (request, fixedWidth (30));
    const int h = zelv::roundHalfEven (1.5f * 46.0f * s);
    EXPECT_EQ (layout.bounds.getY(), 1370 - h - 4);
    request.sliderBounds = { 100, 1300, 20, 20 };
    EXPECT_EQ (zelv::layoutValuePopup (request, fixedWidth (30)).bounds.getY(), 1324);

    // A knob's disc at the panel edge may reach past it.
    request = { "some_knob", s, true, { -10, -10, 30, 30 }, true };
    layout = zelv::layoutValuePopup (request, fixedWidth (30));
    EXPECT_LT (layout.bounds.getX(), 0);
    EXPECT_TRUE (layout.circular);

    // At the smallest width the text is 11 pixels high, not 6.
    request.scale = 760.0f / 5700.0f;
    EXPECT_FLOAT_EQ (zelv::layoutValuePopup (request, fixedWidth (30)).fontHeight, 11.0f);

    // A long text shrinks to 1.55 radii on the dial.
    request = { "sub_level", s, true, {}, true };
    const float r = s * 54.5f;
    layout = zelv::layoutValuePopup (request, fixedWidth (4.0f * r));
    EXPECT_TRUE (layout.shaped);
    EXPECT_FLOAT_EQ (layout.fontHeight, 0.62f * r * 1.55f / 4.0f);
    EXPECT_FLOAT_EQ (zelv::layoutValuePopup (request, fixedWidth (r)).fontHeight, 0.62f * r);

    // Without the dial picture the same knob gets a plain disc.
    request.haveDialPicture = false;
    layout = zelv::layoutValuePopup (request, fixedWidth (r));
    EXPECT_FALSE (layout.shaped);
    EXPECT_TRUE (layout.circular);
}

TEST_F (ValuePopups, WithoutTheDialPictureShapedControlsGetADisc)
{
    const auto bare = assettest::archiveOf ({}, assettest::realFontBytes());
    editor.reset();
    zelv::Assets::ScopedArchiveReplacement replacement (bare);
    editor = makeEditor();
    editor->setSize (1900, 1400);

    const auto& popup = pressAndShow ("sub_dist_send");
    EXPECT_TRUE (popup.isVisible());
    EXPECT_FALSE (popup.image.isValid());
    EXPECT_TRUE (popup.circular);
    EXPECT_EQ (popup.getBounds().getCentre(), sliderOf ("sub_dist_send").getBounds().getCentre());
    editor.reset();
}

TEST_F (ValuePopups, DeadlinesFollowTheMouse)
{
    auto& knob = sliderOf ("filter_resonance");

    // A press shows it at once and keeps it; the release hides it 700 ms later.
    knob.mouseDown (mouseAt (knob, { 5, 5 }));
    EXPECT_TRUE (editor->valuePopup.isVisible());
    EXPECT_FALSE (editor->popupDeadlineArmed);
    now += 100;
    knob.mouseUp (mouseAt (knob, { 5, 5 }));
    EXPECT_TRUE (editor->popupDeadlineArmed);
    EXPECT_EQ (editor->popupHideAtMs, 5800u);
    now = 5800;
    EXPECT_FALSE (editor->isPopupDeadlinePast());
    now = 5801;
    EXPECT_TRUE (editor->isPopupDeadlinePast());

    // A change under the resting pointer: shown, hidden 900 ms later; each change moves it.
    editor->valuePopup.setVisible (false);
    editor->clearPopupDeadline();
    now = 7000;
    editor->sliderValueChanged (knob, "filter_resonance", false, true);
    EXPECT_TRUE (editor->valuePopup.isVisible());
    EXPECT_EQ (editor->popupHideAtMs, 7900u);
    now = 7500;
    editor->sliderValueChanged (knob, "filter_resonance", false, true);
    EXPECT_EQ (editor->popupHideAtMs, 8400u);

    // While pressed a change leaves it without a deadline.
    editor->clearPopupDeadline();
    editor->sliderValueChanged (knob, "filter_resonance", true, true);
    EXPECT_FALSE (editor->popupDeadlineArmed);

    // A change from elsewhere with the pointer away shows nothing.
    editor->valuePopup.setVisible (false);
    editor->sliderValueChanged (knob, "filter_resonance", false, false);
    EXPECT_FALSE (editor->valuePopup.isVisible());
    EXPECT_FALSE (editor->popupDeadlineArmed);

    // The deadline works across the counter's wrap.
    now = 0xffffff00u;
    editor->sliderValueChanged (knob, "filter_resonance", false, true);
    now = 0xffffff00u + 899u;
    EXPECT_FALSE (editor->isPopupDeadlinePast());
    now = 0xffffff00u + 901u; // past the wrap
    EXPECT_TRUE (editor->isPopupDeadlinePast());
}

TEST_F (ValuePopups, PaintsItsReadOut)
{
    const auto paintPopup = [] (ValuePopup& popup)
    {
        juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
        juce::Graphics g (image);
        popup.paint (g);
        return image;
    };
    editor->setSize (1900, 1400);

    // A plain box: translucent white, clear corners, white text in the middle.
    {
        auto& popup = pressAndShow ("filter_attack");
        const auto image = paintPopup (popup);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        int white = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            white += image.getPixelAt (x, image.getHeight() / 2).getBrightness() > 0.9f
                     && image.getPixelAt (x, image.getHeight() / 2).getAlpha() == 255;
        EXPECT_GT (white, 3);
        const auto fill = image.getPixelAt (3, image.getHeight() / 2 - 1);
        EXPECT_NEAR (fill.getAlpha(), 0x38, 20);
    }
    // On the dial: the picture at 0.22 opacity under the ring.
    {
        auto& popup = pressAndShow ("unison_spread");
        const auto image = paintPopup (popup);
        const auto dial = fingerprintColour ("popup_modello");
        const auto centre =
            image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2 + (int) (popup.radius * 0.6f));
        EXPECT_NEAR (centre.getAlpha(), 0.22f * 255.0f, 3.0f);
        EXPECT_NEAR (centre.getRed(), dial.getRed(), 8);
    }
}

// A look at the read-outs and the credits on the shipped sprites: set
// ZELVARON_POPUP_PNG to a file name to get the picture (the credits overlay
// goes into the same name with "-credits" added).
TEST (ValuePopupPicture, ShippedSpritesToPng)
{
    const auto target = pictureTarget ("ZELVARON_POPUP_PNG");
    if (target == juce::File())
        GTEST_SKIP() << "set ZELVARON_POPUP_PNG to render";

    ShippedEditor shipped (1900);
    auto& editor = *shipped.editor;

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    for (const char* name : { "SFONDO", "OSC_ON_blocco", "FILTER_UNISON_TUNE_blocco", "MASTER_ADSR_MATRIX_blocco",
                              "LFO_FX_blocco", "SUB_OSC_ON_blocco" })
        editor.drawSprite (g, name, 0, 0);

    for (const char* id : { "filter_cutoff", "osc1_level", "level", "fx_delay_mix", "sub_dist_send", "attack",
                            "filter_decay", "lfo1_rate", "lfo2_depth", "mod2_amount", "fx_reverb_eq_mid",
                            "fx_reverb_size", "fx_delay_stereo_ratio", "fx_delay_feedback", "filter_env_amount" })
    {
        for (auto& knob : editor.knobs)
            if (knob.paramId == id)
                editor.showValuePopup (*knob.slider, id);
        for (auto& fader : editor.faders)
            if (fader.paramId == id)
                editor.showValuePopup (*fader.slider, id);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (editor.valuePopup.getPosition());
        g.reduceClipRegion (editor.valuePopup.getLocalBounds());
        editor.valuePopup.paint (g);
    }
    writePng (image, target);

    editor.fadeInCredits();
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    writePng (editor.createComponentSnapshot (editor.getLocalBounds()),
              target.getSiblingFile (target.getFileNameWithoutExtension() + "-credits.png"));
}
