/*
 * Builds, once, a fixed table of named sections of sprites, where each element carries a canvas
 * rectangle, a file name, a stored pixel size, an opaque flag and a painter callback that draws
 * it. A small Builder appends sections and then elements to whichever section was opened last, so
 * every element call must come after at least one section call. spriteSheet caches the built table
 * for the program's lifetime, findElement searches it by exact name, and layoutJson writes it out
 * as JSON. That JSON gives the canvas size, each section's elements with their rectangles (plus a
 * rotation centre for indicators), and each section's remarks.
 */
#include "SpriteSheet.h"

#include "Painters.h"
#include "Scene.h"

namespace art
{
namespace
{
// Collects sections in order; add, addSized and indicator always write into sections.back(), so a
// section must be open before any element is added.
struct Builder
{
    std::vector<Section> sections;

    // Opens a new section with no elements and no remarks. The returned reference points into the
    // vector, so it stays usable only until the next call here: a later push_back may reallocate
    // and leave it dangling. buildSheet uses each such reference before it opens the next section.
    Section& section (const juce::String& name)
    {
        sections.push_back ({ name, {}, {} });
        return sections.back();
    }

    // The stored pixel size defaults to the rectangle's size and the element starts non-opaque;
    // the file name is always the element name plus ".png".
    void add (const juce::String& name, int x, int y, int w, int h, Painter paint)
    {
        sections.back().elements.push_back ({ name, name + ".png", { x, y, w, h }, w, h, std::move (paint), false });
    }

    // A picture stored at another pixel size than its rectangle.
    void addSized (const juce::String& name, int x, int y, int w, int h, int pw, int ph, Painter paint)
    {
        // Adds the element first and then overwrites the pixel size on that same last element. For
        // example, the preset arrows cover 60 x 23 on the canvas but are stored at 240 x 91
        // pixels.
        add (name, x, y, w, h, std::move (paint));
        sections.back().elements.back().pixelWidth = pw;
        sections.back().elements.back().pixelHeight = ph;
    }

    // The lambda captures the name by value, so the painter keeps working after the caller's
    // string is gone and draws the indicator picked by that name.
    void indicator (const juce::String& name, int x, int y, int w, int h)
    {
        add (name, x, y, w, h, [name] (Graphics& g) { paintIndicator (g, name); });
    }
};

// Packs doubles into a var array for use as a JSON list, keeping the given order.
juce::var numbers (std::initializer_list<double> values)
{
    juce::Array<juce::var> a;
    for (auto v : values)
        a.add (v);
    return a;
}

// Builds a var holding a new DynamicObject; the var takes ownership through JUCE's reference
// counting. A repeated key keeps only the last value set for it.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (auto& m : members)
        o->setProperty (m.first, m.second);
    return juce::var (o);
}

// Lists every sprite in a fixed order, section by section. Within a section, the order here is the
// order the elements later appear in the JSON and the order findElement meets them.
std::vector<Section> buildSheet()
{
    Builder b;

    auto& distortion = b.section ("DISTORTION");
    b.add ("distortion_scritta", 575, 3899, 425, 223, paintDistortionLabel);
    b.add ("staffa_collegamento", 777, 4033, 696, 67, paintDistortionBracket);
    b.add ("tasto_tube_ON", 1016, 3926, 254, 164, [] (Graphics& g) { paintDistortionKey (g, true, true); });
    b.add ("tasto_drive_OFF", 1332, 3950, 254, 113, [] (Graphics& g) { paintDistortionKey (g, false, false); });
    b.add ("tasto_tube_OFF", 1016, 3949, 254, 117, [] (Graphics& g) { paintDistortionKey (g, true, false); });
    b.add ("tasto_drive_ON", 1330, 3924, 257, 166, [] (Graphics& g) { paintDistortionKey (g, false, true); });
    // Records which pair of key sprites shows each distortion mode: tube lit with drive off, or
    // tube off with drive lit.
    distortion.remarks.set ("stati", object ({ { "tube", "tasto_tube_ON + tasto_drive_OFF" },
                                               { "clip_overdrive", "tasto_tube_OFF + tasto_drive_ON" } }));

    b.section ("FILTER_UNISON_TUNE")
        .remarks.set ("nota_scritte",
                      "unison and hard-sync labels: light lettering, glowing masks are cut from the block");
    b.add ("FILTER_UNISON_TUNE_blocco", 3827, 65, 1673, 1817, paintFilterBlock);
    b.indicator ("unison_voice_tacca", 3822, 575, 210, 210);
    b.indicator ("unison_detune_tacca", 3823, 908, 208, 208);
    b.indicator ("unison_spread_tacca", 3821, 1238, 212, 212);
    b.indicator ("master_tune_tacca", 4973, 144, 258, 258);
    b.indicator ("master_octave_tacca", 5271, 144, 258, 258);
    b.indicator ("filter_cutoff_tacca", 4258, 984, 482, 482);
    b.indicator ("filter_resonance_tacca", 4672, 807, 382, 382);
    b.indicator ("filter_env_tacca", 5144, 940, 114, 114);
    b.indicator ("filter_kf_tacca", 5143, 1087, 116, 116);
    b.indicator ("filter_A_tacca", 4430, 1581, 180, 180);
    b.indicator ("filter_D_tacca", 4628, 1582, 178, 178);
    b.indicator ("filter_S_tacca", 4824, 1582, 178, 178);
    b.indicator ("filter_R_tacca", 5020, 1581, 180, 180);
    // The coordinates below are the canvas rectangles the artwork occupies. Indicator rectangles
    // are squares centred on their knob's site in scene::knobSites.
    b.add ("filtro_HP_ON", 5013, 1147, 373, 352, [] (Graphics& g) { paintFilterType (g, true); });
    b.add ("filtro_LP_ON", 5025, 1230, 348, 329, [] (Graphics& g) { paintFilterType (g, false); });
    b.add ("hard_sync_ON", 3751, 1478, 352, 347, [] (Graphics& g) { paintHardSync (g, true); });
    b.add ("hard_sync_OFF", 3766, 1494, 321, 315, [] (Graphics& g) { paintHardSync (g, false); });
    b.add ("velocity_blocco", 4380, 150, 545, 405, paintVelocityBlock);
    b.indicator ("master_velocity_tacca", 4674, 144, 258, 258);

    b.section ("GRIGLIE_MIDI").remarks.set ("note", "BASE: the grid as the background shows it; MAX: every cell lit");
    b.add ("griglia_sinistra_BASE", 2041, 1809, 450, 406, [] (Graphics& g) { paintGrid (g, true, false); });
    b.add ("griglia_sinistra_MAX", 2041, 1809, 450, 406, [] (Graphics& g) { paintGrid (g, true, true); });
    b.add ("griglia_destra_BASE", 3209, 1809, 450, 406, [] (Graphics& g) { paintGrid (g, false, false); });
    b.add ("griglia_destra_MAX", 3209, 1809, 450, 406, [] (Graphics& g) { paintGrid (g, false, true); });

    auto& lfo = b.section ("LFO_REVERB_DELAY");
    b.add ("LFO_FX_blocco", 3790, 1994, 1819, 2109, paintLfoFxBlock);
    b.indicator ("reverb_pre_tacca", 3835, 2936, 196, 196);
    b.indicator ("reverb_size_tacca", 4007, 2936, 196, 196);
    b.indicator ("reverb_damp_tacca", 4179, 2936, 196, 196);
    b.indicator ("reverb_low_tacca", 3835, 3715, 196, 196);
    b.indicator ("reverb_mid_tacca", 4007, 3715, 196, 196);
    b.indicator ("reverb_high_tacca", 4178, 3714, 198, 198);
    b.indicator ("delay_time_tacca", 4577, 2934, 196, 196);
    b.indicator ("delay_st_ratio_tacca", 4841, 3732, 162, 162);
    b.indicator ("rate_tacca", 5166, 2891, 220, 220);
    b.indicator ("depth_tacca", 5166, 3139, 220, 220);
    b.indicator ("glide_time_tacca", 5165, 3387, 222, 222);
    b.indicator ("stack_voice_tacca", 5165, 3635, 222, 222);
    b.indicator ("reverb_mix_tacca", 3889, 3200, 432, 432);
    b.indicator ("delay_mix_tacca", 4578, 3201, 430, 430);
    // Fader thumbs are painted once, at the rectangle given here, and the painter is told which
    // thumb by name.
    b.add ("lfo_pomello", 4109, 2241, 118, 116, [] (Graphics& g) { paintFaderThumb (g, "lfo_pomello"); });
    b.add ("delay_fader_pomello", 4980, 3055, 102, 102,
           [] (Graphics& g) { paintFaderThumb (g, "delay_fader_pomello"); });
    // The third argument to paintLfoWave follows the LFO wave order in Scene.h (Sine, Triangle,
    // Saw Up, Saw Down, Square, S&H), not the listing order. That is why saw down passes 3 and
    // square passes 4.
    b.add ("lfo_onda_sine_ON", 3756, 1936, 367, 314, [] (Graphics& g) { paintLfoWave (g, 0); });
    b.add ("lfo_onda_tri_ON", 4005, 1954, 326, 272, [] (Graphics& g) { paintLfoWave (g, 1); });
    b.add ("lfo_onda_saw_up_ON", 4220, 1943, 353, 290, [] (Graphics& g) { paintLfoWave (g, 2); });
    b.add ("lfo_onda_sqr_ON", 3759, 2042, 360, 315, [] (Graphics& g) { paintLfoWave (g, 4); });
    b.add ("lfo_onda_sh_ON", 3989, 2037, 357, 312, [] (Graphics& g) { paintLfoWave (g, 5); });
    b.add ("lfo_onda_saw_dw_ON", 4214, 2041, 366, 303, [] (Graphics& g) { paintLfoWave (g, 3); });
    b.add ("lfo_sync_ON", 4186, 2537, 213, 213, [] (Graphics& g) { paintLfoSwitch (g, true, true); });
    b.add ("lfo_sync_OFF", 4186, 2537, 213, 213, [] (Graphics& g) { paintLfoSwitch (g, true, false); });
    b.add ("lfo_note_ON", 4364, 2695, 114, 38, [] (Graphics& g) { paintLfoCaption (g, "lfo_note_ON"); });
    b.add ("delay_TIME_ON", 4733, 2861, 310, 264, [] (Graphics& g) { paintDelayKey (g, "delay_TIME_ON"); });
    b.add ("delay_NOTE_ON", 4736, 2946, 300, 252, [] (Graphics& g) { paintDelayKey (g, "delay_NOTE_ON"); });
    b.add ("delay_MONO_ON", 4519, 3578, 341, 306, [] (Graphics& g) { paintDelayKey (g, "delay_MONO_ON"); });
    b.add ("delay_PINGPONG_ON", 4494, 3645, 386, 341, [] (Graphics& g) { paintDelayKey (g, "delay_PINGPONG_ON"); });
    b.add ("delay_STEREO_ON", 4518, 3740, 350, 318, [] (Graphics& g) { paintDelayKey (g, "delay_STEREO_ON"); });
    // LFO 2 reuses LFO 1's sprites shifted by scene::lfoStep (987) to the right, with no vertical
    // shift.
    lfo.remarks.set ("offset_LFO2", object ({ { "x", scene::lfoStep }, { "y", 0 } }));

    b.section ("LR_METER");
    b.add ("LR_meter_blocco", 3468, 703, 121, 1005, paintMeterBlock);

    auto& master = b.section ("MASTER_ADSR_MATRIX");
    b.add ("MASTER_ADSR_MATRIX_blocco", 2103, 383, 1494, 2875, paintMasterBlock);
    // The ON and OFF master indicators share one rectangle, 1578 units square, so the editor can
    // swap between them in place.
    b.indicator ("master_tacca_ON", 2060, 100, 1578, 1578);
    b.add ("adsr_pomello", 2607, 1729, 196, 192, [] (Graphics& g) { paintFaderThumb (g, "adsr_pomello"); });
    b.add ("matrix_pomello", 2783, 2509, 132, 131, [] (Graphics& g) { paintFaderThumb (g, "matrix_pomello"); });
    b.indicator ("master_tacca_OFF", 2060, 100, 1578, 1578);
    b.add ("matrix_riquadro_ON", 2203, 2477, 391, 195, paintMatrixBox);
    b.add ("master_scritta", 2625, 1309, 443, 120, paintMasterLabel);
    // The matrix remark gives the right column's horizontal offset (scene::matrixColumnStep, 908)
    // and the vertical offsets of the six rows from the first row.
    master.remarks.set ("matrix_posizioni", object ({ { "colonna_destra_dx", scene::matrixColumnStep },
                                                      { "righe_dy", numbers ({ 0, 104, 208, 313, 417, 521 }) } }));

    auto& oscOff = b.section ("OSC_OFF");
    // The switched-off block is laid out at the third oscillator row (scene::oscOffRow).
    b.add ("OSC_OFF_blocco", 122, 2666, 1661, 1099, [] (Graphics& g) { paintOscBlock (g, false); });
    b.addSized ("titolo_OSCILLATOR_one", 913, 432, 909, 266, 916, 276,
                [] (Graphics& g) { paintOscTitle (g, 0, false); });
    b.add ("titolo_OSCILLATOR_two", 945, 1647, 851, 134, [] (Graphics& g) { paintOscTitle (g, 1, false); });
    b.add ("titolo_OSCILLATOR_three", 929, 2836, 889, 51, [] (Graphics& g) { paintOscTitle (g, 2, false); });
    b.add ("cornice_OSC_two", 419, 1707, 1486, 711, [] (Graphics& g) { paintOscFrame (g, 1, false); });
    b.add ("cornice_OSC_three", 419, 2854, 1486, 710, [] (Graphics& g) { paintOscFrame (g, 2, false); });
    b.indicator ("osc_semi_tacca_OFF", 835, 3472, 170, 170);
    b.indicator ("osc_oct_tacca_OFF", 1021, 3473, 168, 168);
    b.indicator ("osc_pw_tacca_OFF", 1174, 3440, 234, 234);
    b.indicator ("osc_pan_tacca_OFF", 1394, 3474, 166, 166);
    b.indicator ("osc_dist_tacca_OFF", 1572, 3466, 182, 182);
    b.indicator ("osc_detune_tacca_OFF", 610, 2779, 170, 170);
    b.add ("cornice_OSC_one", 419, 561, 1486, 710, [] (Graphics& g) { paintOscFrame (g, 0, false); });
    // Because the OFF sprites are drawn for the third row, the offsets run upward: -2293.46 for
    // row 1, -1146.73 for row 2, and 0 for row 3. These are two and one multiples of
    // scene::oscRowStep.
    oscOff.remarks.set ("oscillatori", object ({ { "dy", numbers ({ -2293.46, -1146.73, 0 }) } }));

    b.section ("OSC_ON").remarks.set ("note",
                                      "laid out for the first row; rows 2 and 3 are drawn 1146.73 and 2293.46 lower");
    b.add ("cornice_OSC_one_ON", 376, 480, 1621, 881, [] (Graphics& g) { paintOscFrame (g, 0, true); });
    b.indicator ("osc_semi_tacca_ON", 835, 1178, 170, 170);
    b.indicator ("osc_oct_tacca_ON", 1021, 1179, 168, 168);
    b.indicator ("osc_pw_tacca_ON", 1174, 1146, 234, 234);
    b.indicator ("osc_pan_tacca_ON", 1394, 1180, 166, 166);
    b.indicator ("osc_dist_tacca_ON", 1572, 1172, 182, 182);
    b.indicator ("osc_detune_tacca_ON", 610, 486, 170, 170);
    // The volume indicator's rectangle starts left of the canvas edge at x = -53. It is centred on
    // the knob at (426, 910), and that centre lies only 426 from the edge while the square is 958
    // wide.
    b.indicator ("osc_volume_tacca_ON", -53, 431, 958, 958);
    b.add ("OSC_ON_blocco", 87, 274, 1696, 1401, [] (Graphics& g) { paintOscBlock (g, true); });
    b.add ("titolo_OSCILLATOR_one_ON", 909, 427, 916, 276, [] (Graphics& g) { paintOscTitle (g, 0, true); });
    b.add ("titolo_OSCILLATOR_two_ON", 907, 1580, 920, 266, [] (Graphics& g) { paintOscTitle (g, 1, true); });
    b.add ("cornice_OSC_two_ON", 375, 1625, 1622, 880, [] (Graphics& g) { paintOscFrame (g, 1, true); });
    b.add ("titolo_OSCILLATOR_three_ON", 865, 2729, 1005, 268, [] (Graphics& g) { paintOscTitle (g, 2, true); });
    b.add ("cornice_OSC_three_ON", 376, 2777, 1621, 884, [] (Graphics& g) { paintOscFrame (g, 2, true); });
    // As with the LFO, the wave index passed in follows the oscillator wave order in Scene.h
    // (Sine, Triangle, Saw, Square, Noise, Pulse), so pulse passes 5 and noise passes 4.
    b.add ("osc_onda_sine_SEL", 729, 598, 383, 356, [] (Graphics& g) { paintOscWaveSelected (g, 0); });
    b.add ("osc_onda_triangle_SEL", 1107, 627, 369, 296, [] (Graphics& g) { paintOscWaveSelected (g, 1); });
    b.add ("osc_onda_saw_SEL", 1478, 627, 369, 297, [] (Graphics& g) { paintOscWaveSelected (g, 2); });
    b.add ("osc_onda_square_SEL", 728, 825, 381, 349, [] (Graphics& g) { paintOscWaveSelected (g, 3); });
    b.add ("osc_onda_pulse_SEL", 1043, 783, 482, 448, [] (Graphics& g) { paintOscWaveSelected (g, 5); });
    b.add ("osc_onda_noise_SEL", 1405, 761, 511, 478, [] (Graphics& g) { paintOscWaveSelected (g, 4); });
    b.add ("osc_scritte", 646, 1454, 883, 69, paintOscLabels);

    b.section ("SFONDO");
    b.add ("SFONDO", 0, 0, 5700, 4200, paintBackground);
    // The background is the only element given a file name other than its name plus ".png", and
    // the only one marked opaque. It fills the full 5700 x 4200 canvas.
    b.sections.back().elements.back().file = "SFONDO_5700x4200.png";
    b.sections.back().elements.back().opaque = true;
    b.add ("hq_ON", 1799, 93, 198, 209, [] (Graphics& g) { paintHqPanel (g, true); });
    b.add ("hq_OFF", 1799, 93, 198, 202, [] (Graphics& g) { paintHqPanel (g, false); });

    b.section ("SUB_OSC");
    b.add ("SUB_OSC_OFF_blocco", 2165, 3225, 1369, 871, [] (Graphics& g) { paintSubBlock (g, false); });
    b.indicator ("sub_fix_tacca_OFF", 2379, 3491, 90, 90);
    b.indicator ("sub_fltr_tacca_OFF", 2380, 3701, 88, 88);
    b.indicator ("sub_mix_tacca_OFF", 2529, 3295, 640, 640);
    b.indicator ("sub_dist_tacca_OFF", 3216, 3307, 192, 192);
    b.add ("SUB_OSC_ON_blocco", 2165, 3242, 1369, 827, [] (Graphics& g) { paintSubBlock (g, true); });
    b.indicator ("sub_fix_tacca_ON", 2379, 3491, 90, 90);
    b.indicator ("sub_fltr_tacca_ON", 2380, 3701, 88, 88);
    b.indicator ("sub_mix_tacca_ON", 2529, 3295, 640, 640);
    b.indicator ("sub_dist_tacca_ON", 3216, 3307, 192, 192);
    b.add ("sub_onda_sine_ON", 3173, 3478, 278, 275, [] (Graphics& g) { paintSubWave (g, 0); });
    b.add ("sub_onda_triangle_ON", 3182, 3620, 261, 255, [] (Graphics& g) { paintSubWave (g, 1); });
    b.add ("sub_onda_square_ON", 3173, 3743, 281, 279, [] (Graphics& g) { paintSubWave (g, 2); });
    b.add ("sub_fix_cerchio_ON", 2283, 3395, 281, 282, [] (Graphics& g) { paintSubRing (g, true, true); });
    b.add ("sub_fix_cerchio_SPENTO", 2256, 3366, 336, 340, [] (Graphics& g) { paintSubRing (g, true, false); });
    b.add ("sub_fltr_cerchio_ON", 2283, 3603, 281, 283, [] (Graphics& g) { paintSubRing (g, false, true); });
    b.add ("sub_fltr_cerchio_SPENTO", 2255, 3574, 338, 343, [] (Graphics& g) { paintSubRing (g, false, false); });

    b.section ("CREDITS");
    b.add ("credits_pannello", 660, 918, 4380, 2364, paintCredits);

    b.section ("PRESET");
    b.addSized ("preset_freccia_su", 3305, 223, 60, 23, 240, 91, [] (Graphics& g) { paintPresetArrow (g, true); });
    b.addSized ("preset_freccia_giu", 3305, 281, 60, 23, 240, 91, [] (Graphics& g) { paintPresetArrow (g, false); });

    b.section ("VOICE_MODE");
    // Adds three modes, each in an off and a lit state, giving six sprites: voice_MONO_OFF,
    // voice_MONO_ON and so on. They share y 153 and size 384 x 220, with x taken from voiceX.
    const char* voiceModes[] { "MONO", "POLY", "LEGATO" };
    const int voiceX[] { 3636, 3905, 4174 };
    for (int i = 0; i < 3; ++i)
        for (bool lit : { false, true })
            b.add (juce::String ("voice_") + voiceModes[i] + (lit ? "_ON" : "_OFF"), voiceX[i], 153, 384, 220,
                   [i, lit] (Graphics& g) { paintVoiceKey (g, i, lit); });

    b.section ("FILTER_SLOPE");
    struct Slope
    {
        const char* name;
        bool hp, slope24, lit;
    };
    // There are eight slope keys: high-pass and low-pass, at 24 and 12 slopes, each off and lit.
    // The high-pass keys sit at y 1260 and the low-pass keys at y 1328, with the same x and size.
    const Slope slopes[] { { "filtro_HP24_OFF", true, true, false },   { "filtro_HP24_ON", true, true, true },
                           { "filtro_LP24_OFF", false, true, false },  { "filtro_LP24_ON", false, true, true },
                           { "filtro_HP12_OFF", true, false, false },  { "filtro_HP12_ON", true, false, true },
                           { "filtro_LP12_OFF", false, false, false }, { "filtro_LP12_ON", false, false, true } };
    // Each lambda captures its Slope by value, because the slopes array is local to buildSheet and
    // is gone before any painter runs.
    for (auto s : slopes)
        b.add (s.name, 5228, s.hp ? 1260 : 1328, 138, 132,
               [s] (Graphics& g) { paintSlopeKey (g, s.hp, s.slope24, s.lit); });

    b.section ("LFO_RETRIG");
    b.add ("lfo_riga", 4050, 2588, 1456, 157, paintLfoRow);
    b.add ("lfo_retrig_ON", 4034, 2537, 213, 213, [] (Graphics& g) { paintLfoSwitch (g, false, true); });
    b.add ("lfo_retrig_OFF", 4034, 2537, 213, 213, [] (Graphics& g) { paintLfoSwitch (g, false, false); });
    b.add ("lfo_scritte_centro", 4440, 2255, 445, 335, paintLfoCentreLabels);
    b.add ("lfo_retrig_scritta_ON", 4072, 2696, 140, 35,
           [] (Graphics& g) { paintLfoCaption (g, "lfo_retrig_scritta_ON"); });
    b.add ("lfo_sync_scritta_ON", 4240, 2696, 108, 35,
           [] (Graphics& g) { paintLfoCaption (g, "lfo_sync_scritta_ON"); });
    b.add ("lfo_note_box_ON", 4345, 2598, 156, 94, paintLfoNoteBox);

    b.section ("MATRIX_FRECCE");
    b.add ("matrix_frecce", 2370, 2425, 960, 95, paintMatrixArrows);

    b.section ("PITCHBEND");
    b.add ("pitchbend", 134, 3533, 457, 667, paintPitchBend);

    b.section ("POPUP").remarks.set ("note", "value read-out dial: centre (152, 145), radius 91 pixels");
    b.add ("popup_modello", 3142, 412, 299, 323, paintPopupDial);

    b.section ("PULSE_PW");
    // The loop runs from 0 through 16 inclusive, adding 17 pulse-width pictures. The index is
    // zero-padded to two digits, giving names osc_pulse_pw_00 to osc_pulse_pw_16, all in the same
    // rectangle.
    for (int i = 0; i <= 16; ++i)
        b.add ("osc_pulse_pw_" + juce::String (i).paddedLeft ('0', 2), 1193, 941, 200, 122,
               [i] (Graphics& g) { paintPulsePicture (g, i); });

    // Moves the sections out of the builder instead of copying every element along with its
    // painter.
    return std::move (b.sections);
}
} // namespace

// Matches by suffix only. osc_semi_tacca_ON, master_tacca_OFF and unison_voice_tacca count as
// indicators, while sub_fix_cerchio_ON does not. The result decides whether layoutJson writes a
// rotation centre.
bool Element::isIndicator() const
{
    return name.endsWith ("_tacca") || name.endsWith ("_tacca_ON") || name.endsWith ("_tacca_OFF");
}

// The function-local static is built on the first call only, and C++ makes that initialisation
// happen once even across threads. References and element pointers taken from it stay valid until
// the program ends.
const std::vector<Section>& spriteSheet()
{
    static const std::vector<Section> sheet = buildSheet();
    return sheet;
}

// Scans sections in sheet order and returns the first element whose name matches exactly, or null
// when nothing matches. If a name were repeated, only its first occurrence could be found here.
const Element* findElement (const juce::String& name)
{
    for (auto& s : spriteSheet())
        for (auto& e : s.elements)
            if (e.name == name)
                return &e;
    return nullptr;
}

// Serialises the sheet. Sections and elements become JSON objects keyed by name, so a repeated
// name within the same object would keep only the last entry.
juce::String layoutJson()
{
    auto* sections = new juce::DynamicObject();
    for (auto& s : spriteSheet())
    {
        auto* section = new juce::DynamicObject();
        auto* elements = new juce::DynamicObject();
        for (auto& e : s.elements)
        {
            auto* el = new juce::DynamicObject();
            el->setProperty ("file", e.file);
            el->setProperty ("x", e.rect.getX());
            el->setProperty ("y", e.rect.getY());
            el->setProperty ("w", e.rect.getWidth());
            el->setProperty ("h", e.rect.getHeight());
            if (e.isIndicator())
                el->setProperty ("centro_rotazione", numbers ({ e.rect.getX() + e.rect.getWidth() * 0.5,
                                                                e.rect.getY() + e.rect.getHeight() * 0.5 }));
            elements->setProperty (e.name, juce::var (el));
        }
        section->setProperty ("elements", juce::var (elements));
        // Remarks are written as siblings of "elements" in the section object, after it, so a
        // remark named "elements" would replace the element list.
        for (auto& r : s.remarks)
            section->setProperty (r.name, r.value);
        sections->setProperty (s.name, juce::var (section));
    }
    auto* root = new juce::DynamicObject();
    // The canvas size written here matches the background sprite's rectangle.
    root->setProperty ("canvas", object ({ { "w", 5700 }, { "h", 4200 } }));
    root->setProperty ("sections", juce::var (sections));
    // Passing false for allOnOneLine makes JUCE write the JSON spread over several indented lines.
    return juce::JSON::toString (juce::var (root), false);
}
} // namespace art
