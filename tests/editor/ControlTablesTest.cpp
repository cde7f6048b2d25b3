/*
 * Tests how the editor's control tables are built and routed. The knob and fader tables must give
 * each parameter exactly one hidden slider bound to it. The click zones are checked entry by entry
 * against routingTable, which gives a point at each zone's centre and what a click there must do.
 * Zones are searched in order, so where zones overlap the earlier one wins. The fixture records
 * choice-menu requests as "menu at" strings with their completion callback, and drives sliders
 * with synthetic mouse events to check drags, default returns and the mirrored mapping of inverted
 * sliders.
 */
#include "editor/EditorRig.h"
#include "ui/editor/EditorGeometry.h"

#include <set>

using namespace editortest;

namespace
{
class ControlTables : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->setSize (1140, 840);
        // Records each menu request as text naming its target screen area and keeps the callback,
        // so menus can be compared as strings and answered by hand.
        editor->openMenu = [this] (juce::PopupMenu, juce::PopupMenu::Options options, std::function<void (int)> done)
        {
            menusShown.add ("menu at " + options.getTargetScreenArea().toString());
            menuResult = std::move (done);
        };
    }

    // What the choice menu shows for a canvas box at this editor's size.
    juce::String menuCallFor (juce::Rectangle<float> box) const
    {
        // Builds the string the hook would record for a canvas box, using the same pixel enclosing
        // at the editor's current canvas scale.
        return "menu at " + zelv::geometry::enclosingPixels (box, editor->canvasScale()).toString();
    }

    // Returns the index of the first zone containing p, or -1 when none does; scanning from the
    // front follows the rule that the earlier zone wins where zones overlap.
    int firstZoneAt (juce::Point<float> p) const
    {
        for (size_t i = 0; i < editor->zones.size(); ++i)
            if (zelv::geometry::contains (editor->zones[i].area, p))
                return (int) i;
        return -1;
    }

    // Press at the slider's centre, drag by (dx, dy) pixels, release.
    void dragSlider (juce::Slider& slider, float dx, float dy,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseAt (slider, centre, 1, mods));
        // Four moves at a quarter, half, three quarters and the full offset: dy = -40 visits -10,
        // -20, -30 and -40 before the release at -40.
        for (int step = 1; step <= 4; ++step)
            slider.mouseDrag (mouseAt (slider, centre + juce::Point<float> (dx, dy) * (float) step / 4.0f, 1, mods));
        slider.mouseUp (mouseAt (slider, centre + juce::Point<float> (dx, dy), 1, mods));
    }

    juce::StringArray menusShown;
    std::function<void (int)> menuResult;
};

// What a click on a zone must do: set writes a value, toggle flips a 0/1 parameter, step adds to
// it, menu opens the parameter's choice menu, presetStep moves through the presets, presetMenu
// opens the preset menu and credits shows the credits overlay.
enum class Kind
{
    set,
    toggle,
    step,
    menu,
    presetStep,
    presetMenu,
    credits
};

struct Expect
{
    juce::Point<float> at;
    Kind kind;
    juce::String id; // the parameter the zone acts on
    // Its meaning depends on the kind: the value to write for set, the signed increment for step,
    // the direction for presetStep; other kinds leave it unused.
    int value = 0;
};

// Every click zone in table order, by a point at its centre, with what it must do.
std::vector<Expect> routingTable()
{
    // Rows in zone order: 18 oscillator wave buttons, 6 header and distortion zones, 12 modulation
    // boxes, 18 fixed switches and buttons, 18 LFO zones and 6 delay zones, 78 in all.
    std::vector<Expect> rows;
    // Centres of wave buttons 0 to 5 of oscillator 1, listed in wave order rather than screen
    // order; each further oscillator sits 1146.73 canvas units lower.
    const float oscWave[6][2] { { 921, 776.5f },  { 1291, 776.5f },  { 1663, 776.5f },
                                { 920, 1000.5f }, { 1663, 1000.5f }, { 1291, 1000.5f } };
    for (int i = 1; i <= 3; ++i)
        for (int j = 0; j < 6; ++j)
            rows.push_back ({ { oscWave[j][0], oscWave[j][1] + (float) (i - 1) * 1146.73f },
                              Kind::set,
                              "osc" + juce::String (i) + "_wave",
                              j });

    // The arrows come before the preset label and so win inside it: zone 18 steps back, zone 19
    // forward, zone 20 is the label.
    rows.push_back ({ { 3335, 234 }, Kind::presetStep, "", -1 });
    rows.push_back ({ { 3335, 292 }, Kind::presetStep, "", 1 });
    rows.push_back ({ { 2850, 262.5f }, Kind::presetMenu, "" });
    rows.push_back ({ { 1120, 192.5f }, Kind::credits, "" });
    rows.push_back ({ { 1143, 4007 }, Kind::set, "fx_dist_type", 0 });
    rows.push_back ({ { 1458, 4007 }, Kind::set, "fx_dist_type", 2 });

    // Centre heights of the six modulation rows; each row has a source box at x 2395 and a
    // destination box at x 3303.
    const float rowY[] { 2575, 2679.5f, 2783.5f, 2888, 2992.5f, 3097 };
    for (int k = 1; k <= 6; ++k)
    {
        rows.push_back ({ { 2395, rowY[k - 1] }, Kind::menu, "mod" + juce::String (k) + "_source" });
        rows.push_back ({ { 3303, rowY[k - 1] }, Kind::menu, "mod" + juce::String (k) + "_dest" });
    }

    const Expect fixed[] = {
        { { 2424, 3536 }, Kind::toggle, "sub_fix" },
        { { 2424, 3745 }, Kind::toggle, "sub_to_filter" },
        { { 2850, 3967 }, Kind::toggle, "sub_on" },
        { { 3312, 3616 }, Kind::set, "sub_wave", 0 },
        { { 3312, 3748 }, Kind::set, "sub_wave", 1 },
        { { 3313, 3883 }, Kind::set, "sub_wave", 2 },
        { { 3927, 1651 }, Kind::toggle, "hard_sync" },
        { { 250.9f, 3763.3f }, Kind::step, "pitchbend_up", 1 },
        { { 250.9f, 3812.8f }, Kind::step, "pitchbend_up", -1 },
        { { 250.9f, 3924.4f }, Kind::step, "pitchbend_down", 1 },
        { { 250.9f, 3973.9f }, Kind::step, "pitchbend_down", -1 },
        { { 3827.8f, 262.9f }, Kind::set, "voice_mode", 1 },
        { { 4096.7f, 262.9f }, Kind::set, "voice_mode", 0 },
        { { 4365.6f, 262.9f }, Kind::set, "voice_mode", 2 },
        { { 5200, 1323 }, Kind::set, "filter_type", 1 },
        { { 5200, 1394 }, Kind::set, "filter_type", 0 },
        { { 5297, 1326 }, Kind::toggle, "filter_slope_hp" },
        { { 5297, 1394 }, Kind::toggle, "filter_slope_lp" },
    };
    rows.insert (rows.end(), std::begin (fixed), std::end (fixed));

    const float lfoWave[6][2] { { 3940, 2093 }, { 4168, 2090 }, { 4397, 2088 },
                                { 4397, 2193 }, { 3939, 2200 }, { 4168, 2193 } };
    for (int n = 1; n <= 2; ++n)
    {
        // The second LFO repeats the first 987 canvas units to the right.
        const float dx = (float) (n - 1) * 987.0f;
        const juce::String prefix = "lfo" + juce::String (n) + "_";
        for (int w = 0; w < 6; ++w)
            rows.push_back ({ { lfoWave[w][0] + dx, lfoWave[w][1] }, Kind::set, prefix + "wave", w });
        // Sync is listed before the note box, so the strip they share goes to sync.
        rows.push_back ({ { 4292.7f + dx, 2643 }, Kind::toggle, prefix + "sync" });
        rows.push_back ({ { 4140.6f + dx, 2643 }, Kind::toggle, prefix + "retrig" });
        rows.push_back ({ { 4421.3f + dx, 2643.9f }, Kind::menu, prefix + "note" });
    }

    const Expect delay[] = {
        { { 4887, 2990 }, Kind::set, "fx_delay_sync", 0 }, { { 4887, 3072 }, Kind::set, "fx_delay_sync", 1 },
        { { 4675, 3158 }, Kind::menu, "fx_delay_note" },   { { 4690, 3731 }, Kind::set, "fx_delay_mode", 0 },
        { { 4693, 3899 }, Kind::set, "fx_delay_mode", 1 }, { { 4687, 3815 }, Kind::set, "fx_delay_mode", 2 },
    };
    rows.insert (rows.end(), std::begin (delay), std::end (delay));
    return rows;
}
} // namespace

TEST_F (ControlTables, CountsAndIdentifiers)
{
    // 53 knobs and 21 faders make the 74 sliders, each with its own attachment.
    EXPECT_EQ (editor->knobs.size(), 53u);
    EXPECT_EQ (editor->faders.size(), 21u);
    EXPECT_EQ (editor->zones.size(), 78u);
    EXPECT_EQ (editor->sliders.size(), 74u);
    EXPECT_EQ (editor->attachments.size(), 74u);

    std::set<juce::String> ids;
    std::set<const juce::Slider*> owned;
    for (auto& s : editor->sliders)
        owned.insert (s.get());

    // Checks one control. Its parameter must exist, and its slider must be owned and parented by
    // the editor and drawn by the hidden look and feel with no text box. Its range and value must
    // match the parameter, and a double click must return it to the parameter's default in real
    // units.
    const auto checkControl = [&] (const juce::String& id, zelv::HiddenSlider* slider)
    {
        SCOPED_TRACE (id.toStdString());
        auto* parameter = processor->apvts.getParameter (id); // an unknown ID would attach to nothing
        ASSERT_NE (parameter, nullptr);
        ASSERT_EQ (owned.count (slider), 1u);
        EXPECT_EQ (slider->getParentComponent(), editor.get());
        EXPECT_EQ (&slider->getLookAndFeel(), &editor->hiddenLookAndFeel);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        const auto range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ ((float) slider->getMinimum(), range.start);
        EXPECT_FLOAT_EQ ((float) slider->getMaximum(), range.end);
        // getValue is normalised, so it goes through the range back to real units before
        // comparing.
        EXPECT_FLOAT_EQ ((float) slider->getValue(), range.convertFrom0to1 (parameter->getValue()));
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_FLOAT_EQ ((float) slider->getDoubleClickReturnValue(),
                         parameter->convertFrom0to1 (parameter->getDefaultValue()));
        ids.insert (id);
    };
    for (auto& k : editor->knobs)
    {
        checkControl (k.paramId, k.slider);
        EXPECT_EQ (k.slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_FALSE (k.slider->inverted);
    }
    for (auto& f : editor->faders)
    {
        checkControl (f.paramId, f.slider);
        // A fader whose start and end share an x within one unit runs vertically.
        const bool vertical = std::abs (f.end.x - f.start.x) < 1.0f;
        EXPECT_EQ (f.slider->getSliderStyle(),
                   vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
        EXPECT_FALSE (f.slider->getSliderSnapsToMousePosition());
        EXPECT_EQ (f.slider->inverted, f.paramId == "lfo1_note" || f.paramId == "lfo2_note") << f.paramId;
    }
    // 74 distinct identifiers over 74 controls means no parameter has two controls.
    EXPECT_EQ (ids.size(), 74u); // one control per parameter

    // The order of the tables: first and last rows of each, and the pairs sharing a place.
    EXPECT_EQ (editor->knobs.front().paramId, "osc1_level");
    EXPECT_EQ (editor->knobs.back().paramId, "stack_voices");
    EXPECT_EQ (editor->faders.front().paramId, "attack");
    EXPECT_EQ (editor->faders.back().paramId, "fx_delay_feedback");
    EXPECT_EQ (editor->faders[10].paramId, "lfo1_rate");
    EXPECT_EQ (editor->faders[14].paramId, "lfo1_note");
    // Entry 19 starts 987 units to the right of entry 14, the LFO 1 note fader.
    EXPECT_EQ (editor->faders[14].start, juce::Point<float> (3883, 2299));
    EXPECT_EQ (editor->faders[19].start, juce::Point<float> (3883 + 987, 2299));
}

TEST_F (ControlTables, OverlappingZonesGoToTheEarlierOne)
{
    // The arrows lie inside the preset label's zone; the sync switch and the
    // note box of an LFO share a strip 6.4 units wide.
    EXPECT_EQ (firstZoneAt ({ 3300, 210 }), 18);
    EXPECT_EQ (firstZoneAt ({ 3300, 300 }), 19);
    EXPECT_EQ (firstZoneAt ({ 3200, 300 }), 20);
    // (4340, 2640) lies in the shared strip and must resolve to the sync zone, not the note box.
    const int sync = firstZoneAt ({ 4340, 2640 });
    EXPECT_EQ (sync, firstZoneAt ({ 4292.7f, 2643 }));
    EXPECT_NE (sync, firstZoneAt ({ 4421.3f, 2643.9f }));

    countGestures();
    const float before = param ("lfo1_sync");
    clickCanvas ({ 4340, 2640 });
    EXPECT_NE (param ("lfo1_sync"), before);
    EXPECT_TRUE (menusShown.isEmpty());
}

TEST_F (ControlTables, EveryZoneDoesItsOneThing)
{
    const auto rows = routingTable();
    ASSERT_EQ (rows.size(), editor->zones.size());
    setParamValue ("fx_delay_sync", 1.0f); // the delay note box answers only while synced
    setParamValue ("pitchbend_up", 5.0f);
    setParamValue ("pitchbend_down", 5.0f);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE ("zone " + std::to_string (i) + " " + row.id.toStdString());
        // The centre point must reach this very zone, so no earlier zone shadows it.
        EXPECT_EQ (firstZoneAt (row.at), (int) i);

        if (row.kind == Kind::set) // start elsewhere so that the change shows
            setParamValue (row.id, row.value == 0 ? 1.0f : 0.0f);
        // Earlier delay rows write fx_delay_sync, so it is forced back to synced before the note
        // box is clicked.
        if (row.id == "fx_delay_note")
            setParamValue ("fx_delay_sync", 1.0f);
        if (row.kind == Kind::step) // a preset the arrows loaded may have left it at a limit
            setParamValue (row.id, 5.0f);
        // Preset and credits zones name no parameter, so their before stays 0 and is not used.
        const float before =
            row.id.isNotEmpty() && processor->apvts.getParameter (row.id) != nullptr ? param (row.id) : 0;
        menusShown.clear();
        countGestures();
        // Name of the preset delta places from the current one in menu order, wrapping at both
        // ends: with five presets and the current one first, delta -1 gives (0 - 1 + 5) % 5 = 4,
        // the last.
        const auto neighbour = [this] (int delta)
        {
            const auto list = processor->presetManager.getAllInMenuOrder();
            int at = 0;
            while (at < list.size() && list[at].name != processor->currentPresetName)
                ++at;
            return list[(at + delta + list.size()) % list.size()].name;
        };
        // Worked out before the click, since the click changes the current preset.
        const auto nextName = row.kind == Kind::presetStep ? neighbour (row.value) : juce::String();

        clickCanvas (row.at);

        // Only direct writes begin a gesture on the click itself; a menu waits for its result, and
        // preset and credits zones begin none.
        const int expectedGestures =
            row.kind == Kind::set || row.kind == Kind::toggle || row.kind == Kind::step ? 1 : 0;
        EXPECT_EQ ((int) gestures.begun.size(), expectedGestures);
        switch (row.kind)
        {
            case Kind::set:
                EXPECT_EQ (param (row.id), (float) row.value);
                break;
            case Kind::toggle:
                // A toggle reads a value above 0.5 as on and flips it.
                EXPECT_EQ (param (row.id), before > 0.5f ? 0.0f : 1.0f);
                break;
            case Kind::step:
                EXPECT_EQ (param (row.id), before + (float) row.value);
                break;
            case Kind::menu:
                // The menu shown is this parameter's: its first item sets choice 0.
                ASSERT_TRUE (menusShown.size() == 1 && menusShown[0].startsWith ("menu at "));
                // Identifier 1 is choice 0, so the parameter must land at 0 within one gesture.
                menuResult (1);
                EXPECT_EQ (param (row.id), 0.0f);
                EXPECT_EQ (gesturesOn (row.id), 1);
                break;
            case Kind::presetStep:
                EXPECT_EQ (processor->currentPresetName, nextName);
                break;
            case Kind::presetMenu:
                EXPECT_EQ (menusShown,
                           juce::StringArray ("menu at " + editor->presetLabel.getScreenBounds().toString()));
                break;
            case Kind::credits:
                EXPECT_TRUE (editor->creditsOverlay.isVisible());
                break;
        }
        if (expectedGestures == 1)
        {
            EXPECT_EQ (gesturesOn (row.id), 1);
        }
    }

    // The menus open anchored at their zone.
    menusShown.clear();
    clickCanvas ({ 4675, 3158 });
    // (4675, 3158) is the centre of the delay note box { 4610, 3129, 130, 58 }, where the menu
    // must be anchored.
    EXPECT_EQ (menusShown, juce::StringArray (menuCallFor ({ 4610, 3129, 130, 58 })));
    // Not synced: the delay note box does nothing.
    setParamValue ("fx_delay_sync", 0.0f);
    menusShown.clear();
    clickCanvas ({ 4675, 3158 });
    EXPECT_TRUE (menusShown.isEmpty());
}

TEST_F (ControlTables, StepsAndSetsAtTheirLimits)
{
    struct Case
    {
        const char* id;
        float start;
        juce::Point<float> at;
        float result;
    };
    // Each click writes and begins one gesture even when the value cannot move: +1 at 24 stays 24,
    // -1 at 0 stays 0, +1 at 23 reaches 24 and the toggle takes 1 to 0.
    const Case cases[] = {
        { "pitchbend_up", 24, { 250.9f, 3763.3f }, 24 }, // +1 at the top writes 24 again
        { "pitchbend_up", 0, { 250.9f, 3812.8f }, 0 },   { "pitchbend_down", 23, { 250.9f, 3924.4f }, 24 },
        { "fx_dist_type", 1, { 1143, 4007 }, 0 }, // Clip, only reachable by presets: the Tube button writes 0
        { "voice_mode", 1, { 3827.8f, 262.9f }, 1 }, // already Mono: written anyway
        { "filter_slope_hp", 1, { 5297, 1326 }, 0 },
    };
    for (const auto& c : cases)
    {
        setParamValue (c.id, c.start);
        countGestures();
        clickCanvas (c.at);
        EXPECT_EQ (param (c.id), c.result) << c.id;
        EXPECT_EQ (gesturesOn (c.id), 1) << c.id;
    }
}

TEST_F (ControlTables, CreditsFadeInOnlyWhenNotFullyShown)
{
    // (1120, 192.5) is the credits zone; from hidden, the overlay starts a fade-in.
    clickCanvas ({ 1120, 192.5f });
    EXPECT_TRUE (editor->creditsOverlay.isVisible());
    EXPECT_LT (editor->creditsOverlay.getAlpha(), 1.0f);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating (&editor->creditsOverlay));

    animator.cancelAllAnimations (true); // jumps to the end
    EXPECT_FLOAT_EQ (editor->creditsOverlay.getAlpha(), 1.0f);
    // Once the overlay is fully shown, a second click starts no fade.
    clickCanvas ({ 1120, 192.5f });
    EXPECT_FALSE (animator.isAnimating (&editor->creditsOverlay));

    editor->creditsOverlay.setAlpha (0.5f); // part-way: starts again from transparent
    clickCanvas ({ 1120, 192.5f });
    EXPECT_FLOAT_EQ (editor->creditsOverlay.getAlpha(), 0.0f);
    EXPECT_TRUE (animator.isAnimating (&editor->creditsOverlay));
    // Stops the fade where it is, so no animation is left running on the overlay.
    animator.cancelAllAnimations (false);
}

TEST_F (ControlTables, KnobAndFaderDragsMoveTheirParameters)
{
    struct Case
    {
        const char* id;
        juce::Point<float> drag; // pixels
        int direction; // +1: the value rises
    };
    const Case cases[] = {
        { "filter_resonance", { 0, -40 }, +1 }, // up raises
        { "filter_resonance", { 40, 0 }, +1 }, // so does right
        { "filter_resonance", { 0, 40 }, -1 },   { "attack", { 0, -40 }, +1 }, { "mod1_amount", { 30, 0 }, +1 },
        { "lfo1_note", { 30, 0 }, -1 }, // inverted: right is towards shorter notes
        { "fx_delay_feedback", { 0, -20 }, +1 },
    };
    setParamValue ("lfo1_sync", 1.0f); // show the note fader
    editor->updateDelayKnobMode();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Each case starts at the middle of its normalised range, leaving room to move either way.
        setParamValue (c.id, processor->apvts.getParameter (c.id)->convertFrom0to1 (0.5f));
        const float before = param (c.id);
        countGestures();
        dragSlider (sliderOf (c.id), c.drag.x, c.drag.y);
        EXPECT_EQ (gesturesOn (c.id), 1);
        // The whole drag must begin exactly one gesture, and it must be on this parameter.
        EXPECT_EQ ((int) gestures.begun.size(), 1);
        if (c.direction > 0)
        {
            EXPECT_GT (param (c.id), before);
        }
        else
        {
            EXPECT_LT (param (c.id), before);
        }
    }

    // A press without a move changes nothing, also on a fader track away from the thumb.
    auto& fader = sliderOf ("mod2_amount");
    const float before = param ("mod2_amount");
    // Three pixels from the track's right end, at mid-height; faders do not snap to the mouse, so
    // a press and release here must not move the value.
    const auto nearEnd = juce::Point<float> ((float) fader.getWidth() - 3.0f, fader.getHeight() / 2.0f);
    fader.mouseDown (mouseAt (fader, nearEnd));
    fader.mouseUp (mouseAt (fader, nearEnd));
    EXPECT_EQ (param ("mod2_amount"), before);
}

TEST_F (ControlTables, DoubleClickOrAltClickReturnsTheDefault)
{
    for (const char* id : { "filter_cutoff", "sustain", "lfo2_note", "osc3_semitone" })
    {
        SCOPED_TRACE (id);
        auto* parameter = processor->apvts.getParameter (id);
        const float def = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // 0.9 normalised moves the parameter off its default before the return is tried.
        parameter->setValueNotifyingHost (0.9f);
        auto& slider = sliderOf (id);
        slider.mouseDoubleClick (mouseAt (slider, slider.getLocalBounds().getCentre().toFloat(), 2));
        // The tolerance is relative with a small absolute floor, so a default of 0 is still
        // checked.
        EXPECT_NEAR (param (id), def, 1.0e-4f * std::abs (def) + 1.0e-6f);

        parameter->setValueNotifyingHost (0.9f);
        const auto e =
            mouseAt (slider, slider.getLocalBounds().getCentre().toFloat(), 1,
                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        slider.mouseDown (e);
        slider.mouseUp (e);
        EXPECT_NEAR (param (id), def, 1.0e-4f * std::abs (def) + 1.0e-6f);
    }
}

TEST_F (ControlTables, HiddenSlidersPaintNothingAndMirrorTogether)
{
    zelv::HiddenSlider slider;
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 22.0, 1.0);
    slider.inverted = true;
    // Inverted, the mapping is mirrored: proportion 0 reads the maximum 22 and proportion 1 reads
    // the minimum 0.
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (0.0), 22.0);
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (1.0), 0.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (0.0), 1.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (30.0), 0.0); // clamped, then mirrored
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (-5.0), 1.0);

    slider.setLookAndFeel (&editor->hiddenLookAndFeel);
    // The hidden look and feel gives a thumb radius of 0 unless the slider carries a thumbPx
    // property, whose value it returns.
    EXPECT_EQ (editor->hiddenLookAndFeel.getSliderThumbRadius (slider), 0);
    slider.getProperties().set ("thumbPx", 7);
    EXPECT_EQ (editor->hiddenLookAndFeel.getSliderThumbRadius (slider), 7);

    slider.setBounds (0, 0, 60, 60);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    const auto snapshot = slider.createComponentSnapshot (slider.getLocalBounds());
    // Samples every seventh pixel, 9 by 9 points, and each must be fully transparent.
    for (int y = 0; y < 60; y += 7)
        for (int x = 0; x < 60; x += 7)
            EXPECT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0);
    // Detaches the editor's look and feel before the local slider is destroyed.
    slider.setLookAndFeel (nullptr);
}
