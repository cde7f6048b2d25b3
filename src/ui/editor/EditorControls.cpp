/*
 * Builds every knob, fader and click zone from inline tables. Knobs and faders go through
 * createHiddenSlider, which owns an invisible slider, attaches it to its parameter and gives it an
 * Alt+double-click reset to the parameter's default; zones get a closure from makeAction that
 * calls back into the editor. A prefix and an offset let one table serve each oscillator, matrix
 * and LFO row. Each call of createControls appends to the knob, fader and zone lists, so a second
 * call would add a second set over the first.
 */
#include "processor/PluginProcessor.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

// The knob, fader and click-zone tables, built once in creation order: the
// zones are hit-tested in this order, so it decides where zones overlap.
using namespace zelv;

namespace
{
using Editor = OrviksynthAudioProcessorEditor;

// One knob: its centre and radius in canvas units; addKnobs adds the row offset to y only.
struct KnobRow
{
    const char* id; // full ID, or the suffix after a prefix
    float x, y, radius;
};

enum class Act
{
    set, // write a fixed value
    toggle, // flip a switch
    step, // move an integer range by one, within 0..24
    menu, // the choice menu of the parameter, at the zone
    syncedMenu, // as menu, only while the delay is synced
    previousPreset,
    nextPreset,
    presetMenu,
    credits
};

// One click zone in canvas units. `value` is the value written for set and the direction (+1 or
// -1) for step; every other act ignores it, and the preset and credits acts ignore the ID too.
struct ZoneRow
{
    juce::Rectangle<float> area;
    Act act;
    const char* id = ""; // full ID, or the suffix after a prefix
    int value = 0;
};

// Turns a table row into the zone's click handler. The ID and area are captured by value, so each
// closure keeps its own copies after the prefixed string built by the caller is gone.
std::function<void()> makeAction (Editor& editor, Act act, const juce::String& id, int value,
                                  juce::Rectangle<float> area)
{
    auto* e = &editor; // the editor owns its zones and outlives them
    switch (act)
    {
        case Act::set:
            return [e, id, value] { e->setParam (id, (float) value); };
        case Act::toggle:
            return [e, id] { e->toggleParam (id); };
        case Act::step:
            return [e, id, value] { e->stepParam (id, value); };
        case Act::menu:
            return [e, id, area] { e->showChoiceMenu (id, area); };
        case Act::syncedMenu:
            // The delay sync state is read at click time, so this zone stays in place but does
            // nothing while the delay is not synced.
            return [e, id, area]
            {
                if (e->isOn ("fx_delay_sync"))
                    e->showChoiceMenu (id, area);
            };
        case Act::previousPreset:
            return [e] { e->stepPreset (-1); };
        case Act::nextPreset:
            return [e] { e->stepPreset (1); };
        case Act::presetMenu:
            return [e] { e->showPresetMenu(); };
        case Act::credits:
            return [e] { e->fadeInCredits(); };
    }
    // Reached only for a value outside the enumerators; the zone then holds an empty function.
    return {};
}

// Adds a hidden slider per row; for the second oscillator row, the row "level" becomes
// "osc2_level" at y = 910 + oscRowStep.
void addKnobs (Editor& editor, std::initializer_list<KnobRow> rows, const juce::String& prefix = {}, float dy = 0.0f)
{
    for (const auto& row : rows)
        editor.addKnob (prefix + row.id, row.x, row.y + dy, row.radius);
}

void addZones (Editor& editor, std::initializer_list<ZoneRow> rows, const juce::String& prefix = {},
               juce::Point<float> offset = {})
{
    for (const auto& row : rows)
    {
        // The shifted area is used both for hit-testing and as the anchor of a menu, so the LFO 2
        // note menu opens under its own button.
        const auto area = row.area + offset;
        editor.addZone (area, makeAction (editor, row.act, prefix + row.id, row.value, area));
    }
}
} // namespace

void OrviksynthAudioProcessorEditor::createControls()
{
    // 1. Oscillator rows: seven knobs and six wave buttons each.
    for (int i = 1; i <= 3; ++i)
    {
        const juce::String prefix = "osc" + juce::String (i) + "_";
        // The first row sits at the table positions; row 3 is moved down by 2 × oscRowStep.
        const float dy = (float) (i - 1) * oscRowStep;
        addKnobs (*this,
                  { { "level", 426, 910, 248 },
                    { "detune", 695, 571, 73 },
                    { "semitone", 920, 1263, 73 },
                    { "octave", 1105, 1263, 73 },
                    { "pulse_width", 1291, 1263, 73 },
                    { "pan", 1477, 1263, 73 },
                    { "dist_send", 1663, 1263, 73 } },
                  prefix, dy);

        for (int j = 0; j < 6; ++j)
        {
            const juce::Rectangle<float> area { oscWaveButtonOrigins[j][0], oscWaveButtonOrigins[j][1] + dy,
                                                oscWaveButtonSize[0], oscWaveButtonSize[1] };
            // Button j writes j to the row's wave parameter, so the six buttons cover wave values
            // 0 to 5.
            addZone (area, makeAction (*this, Act::set, prefix + "wave", j, area));
        }
    }

    // 2. Preset arrows (before the label zone they lie in), preset label, title, distortion type.
    addZones (*this, { { presetUpArea, Act::previousPreset },
                       { presetDownArea, Act::nextPreset },
                       { presetLabelArea, Act::presetMenu },
                       { titleArea, Act::credits },
                       { { 1028, 3959.5f, 230, 95 }, Act::set, "fx_dist_type", 0 },
                       { { 1343, 3959.5f, 230, 95 }, Act::set, "fx_dist_type", 2 } });

    // 3, 4. Master level and the amplifier envelope.
    addKnobs (*this, { { "level", 2849, 889, 400 } });
    // Both ends share x, so addFader makes each envelope fader vertical; the start point (y 2184)
    // lies below the end.
    for (const auto& [id, x] :
         { std::pair { "attack", 2705.0f }, { "decay", 2802.0f }, { "sustain", 2899.0f }, { "release", 2996.0f } })
        addFader (id, { x, 2184 }, { x, 1534 }, "adsr_pomello");

    // 5. Matrix rows 1 to 6: amount fader, source and destination menus.
    for (int k = 1; k <= 6; ++k)
    {
        const juce::String prefix = "mod" + juce::String (k) + "_";
        // matrixRowY is indexed from 0 while the rows are numbered 1 to 6.
        const float y = matrixRowY[(size_t) k - 1];
        addFader (prefix + "amount", { 2610, y }, { 3089, y }, "matrix_pomello");
        addZones (*this,
                  { { { 2248.5f, y - 37.5f, 293, 75 }, Act::menu, "source" },
                    { { 3156.5f, y - 37.5f, 293, 75 }, Act::menu, "dest" } },
                  prefix);
    }

    // 6, 7. Sub oscillator.
    addKnobs (*this, { { "sub_level", 2849, 3615, 220 }, { "sub_dist_send", 3312, 3403, 60 } });
    addZones (*this, { { { 2364, 3476, 120, 120 }, Act::toggle, "sub_fix" },
                       { { 2364, 3685, 120, 120 }, Act::toggle, "sub_to_filter" },
                       { { 2745, 3924.5f, 210, 85 }, Act::toggle, "sub_on" },
                       { { 3254.5f, 3558.5f, 115, 115 }, Act::set, "sub_wave", 0 },
                       { { 3254.5f, 3690.5f, 115, 115 }, Act::set, "sub_wave", 1 },
                       { { 3255.5f, 3825.5f, 115, 115 }, Act::set, "sub_wave", 2 } });

    // 8, 9. Unison; hard sync, pitch-bend steps, voice modes.
    addKnobs (*this, { { "unison_voices", 3927, 680, 90 },
                       { "unison_detune", 3927, 1012, 90 },
                       { "unison_spread", 3927, 1344, 90 } });
    // In each pitch-bend pair the upper button steps by +1 and the lower one by -1.
    addZones (*this, { { { 3857, 1581, 140, 140 }, Act::toggle, "hard_sync" },
                       { { 185.9f, 3740.3f, 130, 46 }, Act::step, "pitchbend_up", 1 },
                       { { 185.9f, 3789.8f, 130, 46 }, Act::step, "pitchbend_up", -1 },
                       { { 185.9f, 3901.4f, 130, 46 }, Act::step, "pitchbend_down", 1 },
                       { { 185.9f, 3950.9f, 130, 46 }, Act::step, "pitchbend_down", -1 } });
    for (const auto& button : voiceModeButtons)
    {
        // The table holds button centres; the zone is the 244 × 80 box around each, so a centre at
        // (1000, 500) gives a box whose top-left is (878, 460).
        const juce::Rectangle<float> area { button.x - 122.0f, button.y - 40.0f, 244, 80 };
        addZone (area, makeAction (*this, Act::set, "voice_mode", button.value, area));
    }

    // 10, 11. Master tuning and the filter.
    addKnobs (*this, { { "velocity_sens", 4803, 273, 95 },
                       { "master_tune", 5102, 273, 95 },
                       { "master_octave", 5400, 273, 95 },
                       { "filter_cutoff", 4499, 1225, 180 },
                       { "filter_resonance", 4863, 998, 140 },
                       { "filter_env_amount", 5201, 997, 42 },
                       { "filter_keyfollow", 5201, 1145, 42 },
                       { "filter_attack", 4520, 1671, 62 },
                       { "filter_decay", 4717, 1671, 62 },
                       { "filter_sustain", 4913, 1671, 62 },
                       { "filter_release", 5110, 1671, 62 } });
    // The upper filter-type button writes 1 and the lower one writes 0.
    addZones (*this, { { { 5137.5f, 1290, 125, 66 }, Act::set, "filter_type", 1 },
                       { { 5137.5f, 1361, 125, 66 }, Act::set, "filter_type", 0 },
                       { { 5266, 1298, 62, 56 }, Act::toggle, "filter_slope_hp" },
                       { { 5266, 1366, 62, 56 }, Act::toggle, "filter_slope_lp" } });

    // 12. LFO rows: five faders, six wave buttons, sync, retrigger, note menu.
    for (int n = 0; n < 2; ++n)
    {
        const juce::String prefix = "lfo" + juce::String (n + 1) + "_";
        // LFO 1 uses the table positions as they stand; LFO 2 is moved right by lfoColumnStep for
        // its faders, wave buttons and zones alike.
        const float dx = (float) n * lfoColumnStep;
        // The note fader lies on the same track as rate (y 2299).
        for (const auto& [suffix, y] : { std::pair { "rate", 2299.0f },
                                         { "depth", 2381.0f },
                                         { "delay", 2463.0f },
                                         { "fadein", 2545.0f },
                                         { "note", 2299.0f } })
        {
            auto* slider = addFader (prefix + suffix, { 3883 + dx, y }, { 4453 + dx, y }, "lfo_pomello");
            // The note fader runs from the longest note at its left end to the shortest.
            slider->inverted = juce::String (suffix) == "note";
        }

        for (int w = 0; w < 6; ++w)
        {
            // Centres turned into top-left corners of 185 × 78 boxes: half the width is 92.5 and
            // half the height 39.
            const juce::Rectangle<float> area { lfoWaveCentres[w][0] + dx - 92.5f, lfoWaveCentres[w][1] - 39.0f, 185,
                                                78 };
            addZone (area, makeAction (*this, Act::set, prefix + "wave", w, area));
        }

        // Sync before the note menu: they share a thin strip, and sync wins there.
        addZones (*this,
                  { { { 4292.7f - 52.5f, 2600.5f, 105, 85 }, Act::toggle, "sync" },
                    { { 4140.6f - 52.5f, 2600.5f, 105, 85 }, Act::toggle, "retrig" },
                    { { 4421.3f - 82.5f, 2603.9f, 165, 80 }, Act::menu, "note" } },
                  prefix, { dx, 0.0f });
    }

    // 13 to 16. Reverb and delay, delay feedback and modes, drift, glide, stack.
    addKnobs (*this, { { "fx_reverb_predelay", 3933, 3034, 62 },
                       { "fx_reverb_size", 4105, 3034, 62 },
                       { "fx_reverb_damp", 4277, 3034, 62 },
                       { "fx_reverb_mix", 4105, 3416, 150 },
                       { "fx_reverb_eq_low", 3933, 3813, 62 },
                       { "fx_reverb_eq_mid", 4105, 3813, 62 },
                       { "fx_reverb_eq_high", 4277, 3813, 62 },
                       { "fx_delay_time", 4675, 3032, 62 },
                       { "fx_delay_note", 4675, 3032, 62 },
                       { "fx_delay_mix", 4793, 3416, 150 },
                       { "fx_delay_stereo_ratio", 4922, 3813, 52 } });
    // Start and end share x, so the feedback fader is vertical.
    addFader ("fx_delay_feedback", { 5031, 3229 }, { 5031, 2983 }, "delay_fader_pomello");
    // The sync buttons write 0 and 1; of the three mode buttons, the middle one (y 3784) writes 2
    // and the lowest writes 1.
    addZones (*this, { { { 4824.5f, 2960, 125, 60 }, Act::set, "fx_delay_sync", 0 },
                       { { 4824.5f, 3042, 125, 60 }, Act::set, "fx_delay_sync", 1 },
                       { { 4610, 3129, 130, 58 }, Act::syncedMenu, "fx_delay_note" },
                       { { 4592.5f, 3700, 195, 62 }, Act::set, "fx_delay_mode", 0 },
                       { { 4595.5f, 3868, 195, 62 }, Act::set, "fx_delay_mode", 1 },
                       { { 4589.5f, 3784, 195, 62 }, Act::set, "fx_delay_mode", 2 } });
    addKnobs (*this, { { "drift_rate", 5276, 3001, 78 },
                       { "drift_depth", 5276, 3249, 78 },
                       { "glide_time", 5276, 3498, 78 },
                       { "stack_voices", 5276, 3746, 78 } });
}

// Creates and owns one invisible slider bound to `paramId` and returns a pointer to it. The slider
// is held in a unique_ptr, so the pointer stays valid while the vector grows. The attachment is
// made after setupSlider and keeps the slider and the parameter in step.
HiddenSlider* OrviksynthAudioProcessorEditor::createHiddenSlider (juce::Slider::SliderStyle style,
                                                                  const juce::String& paramId)
{
    sliders.push_back (std::make_unique<HiddenSlider>());
    auto* slider = sliders.back().get();
    slider->setSliderStyle (style);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setLookAndFeel (&hiddenLookAndFeel);
    setupSlider (*slider, paramId);
    addAndMakeVisible (slider);

    // An attachment to an unknown ID would silently do nothing: every table ID
    // names a parameter, and the table test checks that each one resolves.
    attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts,
                                                                                                   paramId, *slider));

    // An unknown ID yields no parameter and so no reset; otherwise Alt+double-click returns the
    // slider to the default, converted from the normalised 0..1 value into the parameter's own
    // range.
    if (auto* parameter = audioProcessor.apvts.getParameter (paramId))
        slider->setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                           juce::ModifierKeys::altModifier);
    return slider;
}

// Knobs are always rotary sliders dragged horizontally or vertically; the record keeps the slider
// with the centre and radius given in canvas units.
void OrviksynthAudioProcessorEditor::addKnob (const juce::String& paramId, float x, float y, float radius)
{
    auto* slider = createHiddenSlider (juce::Slider::RotaryHorizontalVerticalDrag, paramId);
    knobs.push_back ({ slider, paramId, x, y, radius });
}

HiddenSlider* OrviksynthAudioProcessorEditor::addFader (const juce::String& paramId, juce::Point<float> start,
                                                        juce::Point<float> end, const juce::String& sprite)
{
    // Vertical only when both ends lie within 1 canvas unit in x; any other pair, diagonal ones
    // included, gives a horizontal slider.
    const bool vertical = std::abs (end.x - start.x) < 1.0f;
    auto* slider =
        createHiddenSlider (vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal, paramId);
    // A click on the track does not make the value jump; dragging moves it from where it was.
    slider->setSliderSnapsToMousePosition (false);
    faders.push_back ({ slider, paramId, start, end, sprite });
    return slider;
}

void OrviksynthAudioProcessorEditor::addZone (juce::Rectangle<float> area, std::function<void()> action)
{
    // Zones are only appended, so the order of the addZone calls is the order they are kept in.
    zones.push_back ({ area, std::move (action) });
}
