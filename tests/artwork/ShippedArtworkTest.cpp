/*
 * Checks the sprite archive built into the application. Its ui_layout.json is matched against a
 * table of sections, names and canvas rectangles, and the pictures the asset store loads from it
 * are then inspected: sizes, derived greyed and flash sprites, dial pointers, band containment,
 * contrast under value texts, the popup dial, the credits and the pulse-width pictures.
 * SetUpTestSuite loads the archive, the layout and one Assets store once, and every test reads
 * them as shared statics. TearDownTestSuite frees the store before the GUI initialiser. An
 * optional last test runs the generator again and compares its archive byte for byte.
 */
#include "resources/BinaryResources.h"
#include "ui/assets/Assets.h"
#include "ui/assets/DerivedSprites.h"
#include "ui/assets/SpriteTables.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

// The sprite archive that the application embeds, read back through the asset
// store: what the editor will actually draw.
namespace
{
// One layout element: its section, its element name and its canvas rectangle in whole canvas
// pixels.
struct ExpectedElement
{
    const char* section;
    const char* name;
    int x, y, w, h;
};

// The panel's sprites in layout-file order; the pulse pictures follow the table.
const ExpectedElement expectedLayout[] {
    { "DISTORTION", "distortion_scritta", 575, 3899, 425, 223 },
    { "DISTORTION", "staffa_collegamento", 777, 4033, 696, 67 },
    { "DISTORTION", "tasto_tube_ON", 1016, 3926, 254, 164 },
    { "DISTORTION", "tasto_drive_OFF", 1332, 3950, 254, 113 },
    { "DISTORTION", "tasto_tube_OFF", 1016, 3949, 254, 117 },
    { "DISTORTION", "tasto_drive_ON", 1330, 3924, 257, 166 },
    { "FILTER_UNISON_TUNE", "FILTER_UNISON_TUNE_blocco", 3827, 65, 1673, 1817 },
    { "FILTER_UNISON_TUNE", "unison_voice_tacca", 3822, 575, 210, 210 },
    { "FILTER_UNISON_TUNE", "unison_detune_tacca", 3823, 908, 208, 208 },
    { "FILTER_UNISON_TUNE", "unison_spread_tacca", 3821, 1238, 212, 212 },
    { "FILTER_UNISON_TUNE", "master_tune_tacca", 4973, 144, 258, 258 },
    { "FILTER_UNISON_TUNE", "master_octave_tacca", 5271, 144, 258, 258 },
    { "FILTER_UNISON_TUNE", "filter_cutoff_tacca", 4258, 984, 482, 482 },
    { "FILTER_UNISON_TUNE", "filter_resonance_tacca", 4672, 807, 382, 382 },
    { "FILTER_UNISON_TUNE", "filter_env_tacca", 5144, 940, 114, 114 },
    { "FILTER_UNISON_TUNE", "filter_kf_tacca", 5143, 1087, 116, 116 },
    { "FILTER_UNISON_TUNE", "filter_A_tacca", 4430, 1581, 180, 180 },
    { "FILTER_UNISON_TUNE", "filter_D_tacca", 4628, 1582, 178, 178 },
    { "FILTER_UNISON_TUNE", "filter_S_tacca", 4824, 1582, 178, 178 },
    { "FILTER_UNISON_TUNE", "filter_R_tacca", 5020, 1581, 180, 180 },
    { "FILTER_UNISON_TUNE", "filtro_HP_ON", 5013, 1147, 373, 352 },
    { "FILTER_UNISON_TUNE", "filtro_LP_ON", 5025, 1230, 348, 329 },
    { "FILTER_UNISON_TUNE", "hard_sync_ON", 3751, 1478, 352, 347 },
    { "FILTER_UNISON_TUNE", "hard_sync_OFF", 3766, 1494, 321, 315 },
    { "FILTER_UNISON_TUNE", "velocity_blocco", 4380, 150, 545, 405 },
    { "FILTER_UNISON_TUNE", "master_velocity_tacca", 4674, 144, 258, 258 },
    { "GRIGLIE_MIDI", "griglia_sinistra_BASE", 2041, 1809, 450, 406 },
    { "GRIGLIE_MIDI", "griglia_sinistra_MAX", 2041, 1809, 450, 406 },
    { "GRIGLIE_MIDI", "griglia_destra_BASE", 3209, 1809, 450, 406 },
    { "GRIGLIE_MIDI", "griglia_destra_MAX", 3209, 1809, 450, 406 },
    { "LFO_REVERB_DELAY", "LFO_FX_blocco", 3790, 1994, 1819, 2109 },
    { "LFO_REVERB_DELAY", "reverb_pre_tacca", 3835, 2936, 196, 196 },
    { "LFO_REVERB_DELAY", "reverb_size_tacca", 4007, 2936, 196, 196 },
    { "LFO_REVERB_DELAY", "reverb_damp_tacca", 4179, 2936, 196, 196 },
    { "LFO_REVERB_DELAY", "reverb_low_tacca", 3835, 3715, 196, 196 },
    { "LFO_REVERB_DELAY", "reverb_mid_tacca", 4007, 3715, 196, 196 },
    { "LFO_REVERB_DELAY", "reverb_high_tacca", 4178, 3714, 198, 198 },
    { "LFO_REVERB_DELAY", "delay_time_tacca", 4577, 2934, 196, 196 },
    { "LFO_REVERB_DELAY", "delay_st_ratio_tacca", 4841, 3732, 162, 162 },
    { "LFO_REVERB_DELAY", "rate_tacca", 5166, 2891, 220, 220 },
    { "LFO_REVERB_DELAY", "depth_tacca", 5166, 3139, 220, 220 },
    { "LFO_REVERB_DELAY", "glide_time_tacca", 5165, 3387, 222, 222 },
    { "LFO_REVERB_DELAY", "stack_voice_tacca", 5165, 3635, 222, 222 },
    { "LFO_REVERB_DELAY", "reverb_mix_tacca", 3889, 3200, 432, 432 },
    { "LFO_REVERB_DELAY", "delay_mix_tacca", 4578, 3201, 430, 430 },
    { "LFO_REVERB_DELAY", "lfo_pomello", 4109, 2241, 118, 116 },
    { "LFO_REVERB_DELAY", "delay_fader_pomello", 4980, 3055, 102, 102 },
    { "LFO_REVERB_DELAY", "lfo_onda_sine_ON", 3756, 1936, 367, 314 },
    { "LFO_REVERB_DELAY", "lfo_onda_tri_ON", 4005, 1954, 326, 272 },
    { "LFO_REVERB_DELAY", "lfo_onda_saw_up_ON", 4220, 1943, 353, 290 },
    { "LFO_REVERB_DELAY", "lfo_onda_sqr_ON", 3759, 2042, 360, 315 },
    { "LFO_REVERB_DELAY", "lfo_onda_sh_ON", 3989, 2037, 357, 312 },
    { "LFO_REVERB_DELAY", "lfo_onda_saw_dw_ON", 4214, 2041, 366, 303 },
    { "LFO_REVERB_DELAY", "lfo_sync_ON", 4186, 2537, 213, 213 },
    { "LFO_REVERB_DELAY", "lfo_sync_OFF", 4186, 2537, 213, 213 },
    { "LFO_REVERB_DELAY", "lfo_note_ON", 4364, 2695, 114, 38 },
    { "LFO_REVERB_DELAY", "delay_TIME_ON", 4733, 2861, 310, 264 },
    { "LFO_REVERB_DELAY", "delay_NOTE_ON", 4736, 2946, 300, 252 },
    { "LFO_REVERB_DELAY", "delay_MONO_ON", 4519, 3578, 341, 306 },
    { "LFO_REVERB_DELAY", "delay_PINGPONG_ON", 4494, 3645, 386, 341 },
    { "LFO_REVERB_DELAY", "delay_STEREO_ON", 4518, 3740, 350, 318 },
    { "LR_METER", "LR_meter_blocco", 3468, 703, 121, 1005 },
    { "MASTER_ADSR_MATRIX", "MASTER_ADSR_MATRIX_blocco", 2103, 383, 1494, 2875 },
    { "MASTER_ADSR_MATRIX", "master_tacca_ON", 2060, 100, 1578, 1578 },
    { "MASTER_ADSR_MATRIX", "adsr_pomello", 2607, 1729, 196, 192 },
    { "MASTER_ADSR_MATRIX", "matrix_pomello", 2783, 2509, 132, 131 },
    { "MASTER_ADSR_MATRIX", "master_tacca_OFF", 2060, 100, 1578, 1578 },
    { "MASTER_ADSR_MATRIX", "matrix_riquadro_ON", 2203, 2477, 391, 195 },
    { "MASTER_ADSR_MATRIX", "master_scritta", 2625, 1309, 443, 120 },
    { "OSC_OFF", "OSC_OFF_blocco", 122, 2666, 1661, 1099 },
    { "OSC_OFF", "titolo_OSCILLATOR_one", 913, 432, 909, 266 },
    { "OSC_OFF", "titolo_OSCILLATOR_two", 945, 1647, 851, 134 },
    { "OSC_OFF", "titolo_OSCILLATOR_three", 929, 2836, 889, 51 },
    { "OSC_OFF", "cornice_OSC_two", 419, 1707, 1486, 711 },
    { "OSC_OFF", "cornice_OSC_three", 419, 2854, 1486, 710 },
    { "OSC_OFF", "osc_semi_tacca_OFF", 835, 3472, 170, 170 },
    { "OSC_OFF", "osc_oct_tacca_OFF", 1021, 3473, 168, 168 },
    { "OSC_OFF", "osc_pw_tacca_OFF", 1174, 3440, 234, 234 },
    { "OSC_OFF", "osc_pan_tacca_OFF", 1394, 3474, 166, 166 },
    { "OSC_OFF", "osc_dist_tacca_OFF", 1572, 3466, 182, 182 },
    { "OSC_OFF", "osc_detune_tacca_OFF", 610, 2779, 170, 170 },
    { "OSC_OFF", "cornice_OSC_one", 419, 561, 1486, 710 },
    { "OSC_ON", "cornice_OSC_one_ON", 376, 480, 1621, 881 },
    { "OSC_ON", "osc_semi_tacca_ON", 835, 1178, 170, 170 },
    { "OSC_ON", "osc_oct_tacca_ON", 1021, 1179, 168, 168 },
    { "OSC_ON", "osc_pw_tacca_ON", 1174, 1146, 234, 234 },
    { "OSC_ON", "osc_pan_tacca_ON", 1394, 1180, 166, 166 },
    { "OSC_ON", "osc_dist_tacca_ON", 1572, 1172, 182, 182 },
    { "OSC_ON", "osc_detune_tacca_ON", 610, 486, 170, 170 },
    { "OSC_ON", "osc_volume_tacca_ON", -53, 431, 958, 958 },
    { "OSC_ON", "OSC_ON_blocco", 87, 274, 1696, 1401 },
    { "OSC_ON", "titolo_OSCILLATOR_one_ON", 909, 427, 916, 276 },
    { "OSC_ON", "titolo_OSCILLATOR_two_ON", 907, 1580, 920, 266 },
    { "OSC_ON", "cornice_OSC_two_ON", 375, 1625, 1622, 880 },
    { "OSC_ON", "titolo_OSCILLATOR_three_ON", 865, 2729, 1005, 268 },
    { "OSC_ON", "cornice_OSC_three_ON", 376, 2777, 1621, 884 },
    { "OSC_ON", "osc_onda_sine_SEL", 729, 598, 383, 356 },
    { "OSC_ON", "osc_onda_triangle_SEL", 1107, 627, 369, 296 },
    { "OSC_ON", "osc_onda_saw_SEL", 1478, 627, 369, 297 },
    { "OSC_ON", "osc_onda_square_SEL", 728, 825, 381, 349 },
    { "OSC_ON", "osc_onda_pulse_SEL", 1043, 783, 482, 448 },
    { "OSC_ON", "osc_onda_noise_SEL", 1405, 761, 511, 478 },
    { "OSC_ON", "osc_scritte", 646, 1454, 883, 69 },
    { "SFONDO", "SFONDO", 0, 0, 5700, 4200 },
    { "SFONDO", "hq_ON", 1799, 93, 198, 209 },
    { "SFONDO", "hq_OFF", 1799, 93, 198, 202 },
    { "SUB_OSC", "SUB_OSC_OFF_blocco", 2165, 3225, 1369, 871 },
    { "SUB_OSC", "sub_fix_tacca_OFF", 2379, 3491, 90, 90 },
    { "SUB_OSC", "sub_fltr_tacca_OFF", 2380, 3701, 88, 88 },
    { "SUB_OSC", "sub_mix_tacca_OFF", 2529, 3295, 640, 640 },
    { "SUB_OSC", "sub_dist_tacca_OFF", 3216, 3307, 192, 192 },
    { "SUB_OSC", "SUB_OSC_ON_blocco", 2165, 3242, 1369, 827 },
    { "SUB_OSC", "sub_fix_tacca_ON", 2379, 3491, 90, 90 },
    { "SUB_OSC", "sub_fltr_tacca_ON", 2380, 3701, 88, 88 },
    { "SUB_OSC", "sub_mix_tacca_ON", 2529, 3295, 640, 640 },
    { "SUB_OSC", "sub_dist_tacca_ON", 3216, 3307, 192, 192 },
    { "SUB_OSC", "sub_onda_sine_ON", 3173, 3478, 278, 275 },
    { "SUB_OSC", "sub_onda_triangle_ON", 3182, 3620, 261, 255 },
    { "SUB_OSC", "sub_onda_square_ON", 3173, 3743, 281, 279 },
    { "SUB_OSC", "sub_fix_cerchio_ON", 2283, 3395, 281, 282 },
    { "SUB_OSC", "sub_fix_cerchio_SPENTO", 2256, 3366, 336, 340 },
    { "SUB_OSC", "sub_fltr_cerchio_ON", 2283, 3603, 281, 283 },
    { "SUB_OSC", "sub_fltr_cerchio_SPENTO", 2255, 3574, 338, 343 },
    { "CREDITS", "credits_pannello", 660, 918, 4380, 2364 },
    { "PRESET", "preset_freccia_su", 3305, 223, 60, 23 },
    { "PRESET", "preset_freccia_giu", 3305, 281, 60, 23 },
    { "VOICE_MODE", "voice_MONO_OFF", 3636, 153, 384, 220 },
    { "VOICE_MODE", "voice_MONO_ON", 3636, 153, 384, 220 },
    { "VOICE_MODE", "voice_POLY_OFF", 3905, 153, 384, 220 },
    { "VOICE_MODE", "voice_POLY_ON", 3905, 153, 384, 220 },
    { "VOICE_MODE", "voice_LEGATO_OFF", 4174, 153, 384, 220 },
    { "VOICE_MODE", "voice_LEGATO_ON", 4174, 153, 384, 220 },
    { "FILTER_SLOPE", "filtro_HP24_OFF", 5228, 1260, 138, 132 },
    { "FILTER_SLOPE", "filtro_HP24_ON", 5228, 1260, 138, 132 },
    { "FILTER_SLOPE", "filtro_LP24_OFF", 5228, 1328, 138, 132 },
    { "FILTER_SLOPE", "filtro_LP24_ON", 5228, 1328, 138, 132 },
    { "FILTER_SLOPE", "filtro_HP12_OFF", 5228, 1260, 138, 132 },
    { "FILTER_SLOPE", "filtro_HP12_ON", 5228, 1260, 138, 132 },
    { "FILTER_SLOPE", "filtro_LP12_OFF", 5228, 1328, 138, 132 },
    { "FILTER_SLOPE", "filtro_LP12_ON", 5228, 1328, 138, 132 },
    { "LFO_RETRIG", "lfo_riga", 4050, 2588, 1456, 157 },
    { "LFO_RETRIG", "lfo_retrig_ON", 4034, 2537, 213, 213 },
    { "LFO_RETRIG", "lfo_retrig_OFF", 4034, 2537, 213, 213 },
    { "LFO_RETRIG", "lfo_scritte_centro", 4440, 2255, 445, 335 },
    { "LFO_RETRIG", "lfo_retrig_scritta_ON", 4072, 2696, 140, 35 },
    { "LFO_RETRIG", "lfo_sync_scritta_ON", 4240, 2696, 108, 35 },
    { "LFO_RETRIG", "lfo_note_box_ON", 4345, 2598, 156, 94 },
    { "MATRIX_FRECCE", "matrix_frecce", 2370, 2425, 960, 95 },
    { "PITCHBEND", "pitchbend", 134, 3533, 457, 667 },
    { "POPUP", "popup_modello", 3142, 412, 299, 323 },
};

// The PULSE_PW section holds this many pictures, osc_pulse_pw_00 to osc_pulse_pw_16, all sharing
// one rectangle. allExpected appends them after the table, and the layout test expects 167 entries
// in all.
constexpr int pulsePictures = 17;

// Pictures stored at another pixel size than their rectangle.
const std::map<juce::String, std::pair<int, int>> resizedPictures {
    { "titolo_OSCILLATOR_one", { 916, 276 } },
    { "preset_freccia_su", { 240, 91 } },
    { "preset_freccia_giu", { 240, 91 } },
};

// The pulse names live in a function-static vector because ExpectedElement holds raw pointers,
// which must outlive the returned list. Each call clears and refills that storage, so a returned
// list's pulse names stay valid only until the next call. The pointers are taken in a second loop,
// after the vector has stopped growing, because a reallocation would move short strings held
// inline.
std::vector<ExpectedElement> allExpected()
{
    std::vector<ExpectedElement> all (std::begin (expectedLayout), std::end (expectedLayout));
    static std::vector<std::string> pulseNames;
    pulseNames.clear();
    for (int i = 0; i < pulsePictures; ++i)
        pulseNames.push_back ("osc_pulse_pw_" + juce::String (i).paddedLeft ('0', 2).toStdString());
    for (auto& n : pulseNames)
        all.push_back ({ "PULSE_PW", n.c_str(), 1193, 941, 200, 122 });
    return all;
}

// Weighted brightness of the 0..1 colour components, ignoring alpha; white gives 1.0. The tests
// call a point dark below 0.12 and light above 0.6.
float luma (juce::Colour c) { return 0.3f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue(); }

// Calls fn(x, y, colour) for every pixel, colours unpremultiplied.
template <typename Fn>
void forEachPixel (const juce::Image& image, Fn&& fn)
{
    // A read-only view of the pixels; the image is never written here.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            fn (x, y, data.getPixelColour (x, y));
}

// minAlpha is on the 0..255 scale; 128 counts pixels at least half covered, 200 only nearly solid
// ones.
int countPixels (const juce::Image& image, int minAlpha)
{
    int n = 0;
    forEachPixel (image, [&] (int, int, juce::Colour c) { n += c.getAlpha() >= minAlpha ? 1 : 0; });
    return n;
}

// All state is static and shared by every test in the suite. It is set up once, so no test may
// change it.
struct ShippedArtwork : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // Created first and freed last, so the asset store's images and typeface live wholly
        // inside a running GUI subsystem.
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        const auto blob = zelv::resources::spriteArchive();
        // Copies the embedded bytes into a block that the generator test later compares with the
        // tool's output.
        archive.replaceAll (blob.data, blob.size);
        // false: the stream reads the block in place without copying it, which works because
        // archive is static and outlives the zip reader.
        juce::MemoryInputStream in (archive, false);
        juce::ZipFile zip (in);
        // Without a layout entry, layout stays void and the layout test stops at its first
        // assertion.
        if (auto* entry = zip.getEntry ("ui_layout.json"))
        {
            std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (*entry));
            layout = juce::JSON::parse (stream->readEntireStreamAsString());
        }
        // The store decodes its sprites and typeface on its own; the tests reach its pictures only
        // by name.
        assets = std::make_unique<zelv::Assets>();
    }

    static void TearDownTestSuite()
    {
        assets.reset();
        gui.reset();
    }

    // An unknown name yields a default sprite with an invalid image, so callers test isValid
    // rather than failing on a missing key.
    static const zelv::Sprite& sprite (const juce::String& name)
    {
        static const zelv::Sprite none;
        auto it = assets->sprites.find (name);
        return it == assets->sprites.end() ? none : it->second;
    }

    // The colour at a canvas point after painting `layers` in order over black.
    static juce::Colour composite (juce::Point<float> at, std::initializer_list<std::pair<const char*, float>> layers)
    {
        // Each layer maps the canvas point into its own pixels by scaling with picture size over
        // rectangle size, so a picture stored at another resolution is still sampled at the right
        // place. dy moves a layer down, as for a row drawn again lower, and a layer with no valid
        // image is skipped.
        float r = 0, g = 0, b = 0;
        for (auto [name, dy] : layers)
        {
            const auto& s = sprite (name);
            if (! s.image.isValid())
                continue;
            // For example, preset_freccia_su is 240 pixels wide in a 60-wide rectangle at x 3305,
            // so canvas x 3335 maps to (3335 - 3305) × 240 / 60 = pixel 120.
            const float px = (at.x - s.x) * (float) s.image.getWidth() / s.w;
            const float py = (at.y - s.y - dy) * (float) s.image.getHeight() / s.h;
            // A point outside this layer leaves the colour built so far unchanged.
            if (px < 0 || py < 0 || px >= (float) s.image.getWidth() || py >= (float) s.image.getHeight())
                continue;
            const auto c = s.image.getPixelAt ((int) px, (int) py);
            // Blends the layer over the running result by its alpha; the running result starts as
            // black, so a half-transparent white layer over nothing gives 0.5 grey.
            const float a = c.getFloatAlpha();
            r = c.getFloatRed() * a + r * (1 - a);
            g = c.getFloatGreen() * a + g * (1 - a);
            b = c.getFloatBlue() * a + b * (1 - a);
        }
        // Always opaque, as the final colour over the black ground.
        return juce::Colour::fromFloatRGBA (r, g, b, 1.0f);
    }

    // Inline statics let the static setup and teardown functions assign them with no out-of-class
    // definitions.
    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    inline static std::unique_ptr<zelv::Assets> assets;
    inline static juce::MemoryBlock archive;
    inline static juce::var layout;
};

// Walks sections and elements in the JSON's property order and pairs them one by one with
// allExpected. Inserting, dropping or reordering any element therefore shifts every later
// comparison. ASSERT_LT stops a longer file before it reads past the list.
TEST_F (ShippedArtwork, LayoutFileListsEverySpriteOfThePanelInOrder)
{
    ASSERT_TRUE (layout.isObject());
    EXPECT_EQ ((int) layout["canvas"]["w"], 5700);
    EXPECT_EQ ((int) layout["canvas"]["h"], 4200);
    auto* sections = layout["sections"].getDynamicObject();
    ASSERT_NE (sections, nullptr);
    // The layout must have exactly 19 sections, each with an elements object.
    EXPECT_EQ (sections->getProperties().size(), 19);

    const auto expected = allExpected();
    ASSERT_EQ (expected.size(), 167u);
    size_t i = 0;
    for (auto& section : sections->getProperties())
    {
        auto* elements = section.value["elements"].getDynamicObject();
        ASSERT_NE (elements, nullptr) << section.name.toString();
        for (auto& element : elements->getProperties())
        {
            ASSERT_LT (i, expected.size());
            const auto& want = expected[i++];
            const auto& e = element.value;
            const juce::String name = element.name.toString();
            EXPECT_EQ (section.name.toString(), juce::String (want.section)) << name;
            EXPECT_EQ (name, juce::String (want.name));
            EXPECT_EQ ((int) e["x"], want.x) << name;
            EXPECT_EQ ((int) e["y"], want.y) << name;
            EXPECT_EQ ((int) e["w"], want.w) << name;
            EXPECT_EQ ((int) e["h"], want.h) << name;
            // A file is named after its element plus .png; only the background's file name carries
            // the canvas size instead.
            EXPECT_EQ (e["file"].toString(), name == "SFONDO" ? juce::String ("SFONDO_5700x4200.png") : name + ".png");
            // Indicator pictures must give their rotation centre at the middle of their rectangle.
            // For master_tune_tacca at x 4973, w 258, the first coordinate is 4973 + 129 = 5102.
            if (name.endsWith ("_tacca") || name.endsWith ("_tacca_ON") || name.endsWith ("_tacca_OFF"))
            {
                ASSERT_TRUE (e["centro_rotazione"].isArray()) << name;
                EXPECT_DOUBLE_EQ ((double) e["centro_rotazione"][0], want.x + want.w / 2.0) << name;
                EXPECT_DOUBLE_EQ ((double) e["centro_rotazione"][1], want.y + want.h / 2.0) << name;
            }
        }
    }
    // Every expected entry must have been met: a file shorter than the list fails here.
    EXPECT_EQ (i, expected.size());
}

// 199 = the 167 layout pictures plus the 32 derived sprites that the next test checks by name.
TEST_F (ShippedArtwork, StoreHoldsEveryPictureAtItsSizeAndTheTypeface)
{
    EXPECT_EQ (assets->sprites.size(), 199u);
    for (const auto& want : allExpected())
    {
        const auto& s = sprite (want.name);
        ASSERT_TRUE (s.image.isValid()) << want.name;
        // Only x and w are compared with the layout; the pixel size is checked below for both
        // axes.
        EXPECT_EQ (s.x, (float) want.x) << want.name;
        EXPECT_EQ (s.w, (float) want.w) << want.name;
        auto size = std::pair { want.w, want.h };
        // The three pictures in resizedPictures are stored at another pixel size than their
        // rectangle; every other picture must match its rectangle exactly.
        if (auto it = resizedPictures.find (want.name); it != resizedPictures.end())
            size = it->second;
        EXPECT_EQ (s.image.getWidth(), size.first) << want.name;
        EXPECT_EQ (s.image.getHeight(), size.second) << want.name;
    }
    // The background is decoded without an alpha channel.
    EXPECT_FALSE (sprite ("SFONDO").image.hasAlphaChannel()) << "the background is opaque";

    // Laying out a line at height 40 and requiring a path wider than 100 shows that the typeface
    // has real glyph outlines.
    ASSERT_NE (assets->typeface, nullptr);
    juce::GlyphArrangement ga;
    ga.addLineOfText (juce::Font (assets->typeface).withHeight (40.0f), "Zelvaron 1/4", 0, 0);
    juce::Path p;
    ga.createPath (p);
    EXPECT_GT (p.getBounds().getWidth(), 100.0f);
}

// Each derived sprite must exist and hold more than 40 pixels at least half opaque.
TEST_F (ShippedArtwork, EveryDerivedSpriteHasContent)
{
    const auto names = zelv::derived::derivedSpriteNames();
    ASSERT_EQ (names.size(), 32);
    for (auto& name : names)
    {
        const auto& s = sprite (name);
        ASSERT_TRUE (s.image.isValid()) << name;
        EXPECT_GT (countPixels (s.image, 128), 40) << name;
    }
    // Label masks lie inside their flash areas.
    for (auto& label : zelv::flashLabels)
    {
        // Each flash label's sprite rectangle must lie wholly inside its flash area on the canvas.
        const auto& s = sprite (label.name);
        EXPECT_TRUE (label.area.contains (juce::Rectangle<float> (s.x, s.y, s.w, s.h))) << label.name;
    }
}

// The derivations only find their colours when the artwork has them: blue
// pulse-width parts, green distortion sends, a blue stereo-ratio label.
TEST_F (ShippedArtwork, ColouredControlsTurnGreyWhereTheRulesLookForThem)
{
    // Compares the lit oscillator block with its neutral copy pixel by pixel. Both areas are moved
    // from canvas into block coordinates. A changed pixel is counted in the pulse-width area
    // first, then the distortion-send area, else elsewhere. Each area needs more than 500 changes,
    // and there may be none elsewhere.
    const auto& block = sprite ("OSC_ON_blocco");
    const auto& neutral = sprite ("OSC_ON_blocco_neutro");
    ASSERT_TRUE (block.image.isValid() && neutral.image.isValid());
    const auto pw = zelv::oscPwArea.translated (-block.x, -block.y).toNearestInt();
    const auto dist = zelv::oscDistArea.translated (-block.x, -block.y).toNearestInt();
    int changedInPw = 0, changedInDist = 0, changedElsewhere = 0;
    const juce::Image::BitmapData a (block.image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (neutral.image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
            {
                const juce::Point<int> p { x, y };
                (pw.contains (p) ? changedInPw : dist.contains (p) ? changedInDist : changedElsewhere)++;
            }
    EXPECT_GT (changedInPw, 500);
    EXPECT_GT (changedInDist, 500);
    EXPECT_EQ (changedElsewhere, 0);

    // The pulse-width and distortion-send indicators must each differ from their neutral copies in
    // more than 200 pixels.
    for (auto [lit, grey] : { std::pair { "osc_pw_tacca_ON", "osc_pw_tacca_ON_neutro" },
                              std::pair { "osc_dist_tacca_ON", "osc_dist_tacca_ON_neutro" } })
    {
        int changed = 0;
        const juce::Image::BitmapData l (sprite (lit).image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData n (sprite (grey).image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                changed += l.getPixelColour (x, y) != n.getPixelColour (x, y) ? 1 : 0;
        EXPECT_GT (changed, 200) << lit;
    }

    // The greyed stereo-ratio label differs from the lit one in the block.
    const auto& label = sprite ("delay_st_ratio_scritta_OFF");
    // LFO_FX_blocco is not in resizedPictures, so it is stored at its rectangle's scale and canvas
    // offsets can be used as its pixel offsets.
    int greyed = 0;
    const auto& fx = sprite ("LFO_FX_blocco");
    forEachPixel (label.image,
                  [&] (int x, int y, juce::Colour c)
                  {
                      const auto src = fx.image.getPixelAt ((int) (label.x - fx.x) + x, (int) (label.y - fx.y) + y);
                      greyed += (src != c) ? 1 : 0;
                  });
    EXPECT_GT (greyed, 200);

    // Flash overlays keep a good part of their lit pictures.
    for (auto name : { "voice_POLY_BRIGHT", "filtro_LP12_BRIGHT", "lfo_onda_sine_BRIGHT", "lfo_sync_BRIGHT" })
        EXPECT_GT (countPixels (sprite (name).image, 200), 1000) << name;
}

// Checks every indicator except the sub_fix and sub_fltr ones. The alpha-weighted centroid must
// lie within 2% of the width from the middle, and in the upper 42% of the height. For a 258-wide
// picture, the first condition allows 129 ± 5.16. The four corners and the point just above the
// bottom centre must be fully transparent.
TEST_F (ShippedArtwork, IndicatorsHoldOnlyAPointerAtTwelveOClock)
{
    for (const auto& want : allExpected())
    {
        const juce::String name (want.name);
        if (! name.contains ("_tacca") || name.startsWith ("sub_fix") || name.startsWith ("sub_fltr"))
            continue;
        const auto& img = sprite (name).image;
        const int w = img.getWidth(), h = img.getHeight();
        double sum = 0, sx = 0, sy = 0;
        forEachPixel (img,
                      [&] (int x, int y, juce::Colour c)
                      {
                          const double a = c.getFloatAlpha();
                          sum += a;
                          sx += a * x;
                          sy += a * y;
                      });
        // A total alpha above 10 keeps the centroid from resting on a nearly empty picture or
        // dividing by zero.
        ASSERT_GT (sum, 10.0) << name;
        EXPECT_NEAR (sx / sum, w / 2.0, w * 0.02) << name << " is not centred";
        EXPECT_LT (sy / sum, h * 0.42) << name << " does not point up";
        for (auto [x, y] : { std::pair { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 }, { w / 2, h - 2 } })
            EXPECT_EQ (img.getPixelAt (x, y).getAlpha(), 0) << name << " at " << x << "," << y;
    }
}

// Rows drawn again lower down or further right must not reach into the next row.
TEST_F (ShippedArtwork, RepeatedRowsStayInsideTheirBands)
{
    // Maps the centre of every pixel with alpha above 8 to canvas coordinates, scaling by
    // rectangle over picture size and adding dy. It counts any such pixel that falls outside the
    // band.
    auto expectInside = [] (const juce::String& name, juce::Rectangle<float> band, float dy)
    {
        const auto& s = sprite (name);
        ASSERT_TRUE (s.image.isValid()) << name;
        const float kx = s.w / (float) s.image.getWidth(), ky = s.h / (float) s.image.getHeight();
        int outside = 0;
        forEachPixel (s.image,
                      [&] (int x, int y, juce::Colour c)
                      {
                          if (c.getAlpha() > 8
                              && ! band.contains (s.x + ((float) x + 0.5f) * kx, s.y + dy + ((float) y + 0.5f) * ky))
                              ++outside;
                      });
        EXPECT_EQ (outside, 0) << name;
    };

    // The first oscillator row. OSC_OFF_blocco is laid out two row steps lower, so it is lifted by
    // 2 × 1146.73 = 2293.46 to be checked against row 1.
    const juce::Rectangle<float> row1 { 0, 400, 2050, 1146.73f };
    expectInside ("OSC_ON_blocco", row1, 0);
    expectInside ("OSC_OFF_blocco", row1, -2293.46f);
    for (auto name : { "osc_scritte", "osc_onda_sine_SEL", "osc_onda_triangle_SEL", "osc_onda_saw_SEL",
                       "osc_onda_square_SEL", "osc_onda_pulse_SEL", "osc_onda_noise_SEL", "osc_pulse_pw_00",
                       "osc_pulse_pw_16", "osc_volume_tacca_ON", "osc_pw_tacca_ON", "osc_dist_tacca_ON" })
        expectInside (name, row1, 0);

    // LFO 1's pictures stay inside the area repainted for it, so LFO 2's copies do too.
    const juce::Rectangle<float> lfo1 { 3740, 1930, 860, 830 };
    // The band that LFO 1's pictures must stay within.
    for (auto name :
         { "lfo_onda_sine_ON", "lfo_onda_tri_ON", "lfo_onda_saw_up_ON", "lfo_onda_saw_dw_ON", "lfo_onda_sqr_ON",
           "lfo_onda_sh_ON", "lfo_sync_ON", "lfo_sync_OFF", "lfo_retrig_ON", "lfo_retrig_OFF", "lfo_retrig_scritta_ON",
           "lfo_sync_scritta_ON", "lfo_note_box_ON", "lfo_note_ON" })
        expectInside (name, lfo1, 0);

    // Matrix boxes: within their own row, whichever row and column they are drawn at.
    expectInside ("matrix_riquadro_ON", { 2150, 2575 - 52, 600, 104 }, 0);
}

// Each value-text point is sampled at its x and 22 to either side, in all three rows. The ground
// is the background plus either the lit block at that row or the dark block lifted by two rows.
// Every sample must read darker than luma 0.12.
TEST_F (ShippedArtwork, ValueTextsSitOnDarkWindowsAndThePresetLabelOnALightOne)
{
    struct Text
    {
        float x, y;
    };
    // Row offsets of the three oscillators: 0, one step of 1146.73, and two steps.
    const float rowDy[] { 0, 1146.73f, 2293.46f };
    for (float dy : rowDy)
        for (auto t : { Text { 827, 1388 }, Text { 1012, 1388 }, Text { 1198, 1390 }, Text { 1384, 1388 },
                        Text { 1569, 1389 }, Text { 783, 433 } })
            for (auto block : { std::pair { "OSC_ON_blocco", dy }, std::pair { "OSC_OFF_blocco", dy - 2293.46f } })
                for (float ox : { -22.0f, 0.0f, 22.0f })
                    EXPECT_LT (luma (composite ({ t.x + ox, t.y + dy }, { { "SFONDO", 0.0f }, block })), 0.12f)
                        << block.first << " text at " << t.x << "," << t.y + dy;

    // The right-hand panels composited in this order over the background, all unshifted.
    const std::initializer_list<std::pair<const char*, float>> rightLayers {
        { "SFONDO", 0.0f },          { "FILTER_UNISON_TUNE_blocco", 0.0f },
        { "velocity_blocco", 0.0f }, { "LFO_FX_blocco", 0.0f },
        { "lfo_riga", 0.0f },        { "MASTER_ADSR_MATRIX_blocco", 0.0f },
        { "pitchbend", 0.0f }
    };
    // Single points where value texts are drawn on the right-hand panels, the LFO row and the
    // pitch-bend area.
    for (auto t :
         { Text { 4667, 413 }, Text { 4965, 413 }, Text { 5264, 413 }, Text { 4675, 3158 }, Text { 5421, 3850 },
           Text { 4421.3f, 2643.9f }, Text { 5408.3f, 2643.9f }, Text { 350.5f, 3656.5f }, Text { 350.5f, 4080 } })
        EXPECT_LT (luma (composite ({ t.x, t.y }, rightLayers)), 0.12f) << t.x << "," << t.y;
    // A 6 × 6 grid of matrix value points: three columns on each side of the matrix, six rows.
    for (float y : { 2575.0f, 2679.5f, 2783.5f, 2888.0f, 2992.5f, 3097.0f })
        for (float x : { 2300.0f, 2395.0f, 2490.0f, 3210.0f, 3303.0f, 3400.0f })
            EXPECT_LT (luma (composite ({ x, y }, rightLayers)), 0.12f) << x << "," << y;

    // The preset label's ground on the background alone must be light, above luma 0.6, along y
    // 262.
    for (float x : { 2400.0f, 2850.0f, 3200.0f })
        EXPECT_GT (luma (composite ({ x, 262 }, { { "SFONDO", 0.0f } })), 0.6f) << "preset label ground at " << x;
}

TEST_F (ShippedArtwork, PopupDialAndCreditsFitTheirUsers)
{
    // The value popup turns its picture about the dial's centre (152, 145), radius 91.
    const auto& dial = sprite ("popup_modello").image;
    // The centre pixel and points 80 away to the right, left and top must be opaque, and points
    // 100 away transparent, which brackets the radius of 91.
    EXPECT_EQ (dial.getPixelAt (152, 145).getAlpha(), 255);
    for (auto [x, y] : { std::pair { 152 + 80, 145 }, { 152 - 80, 145 }, { 152, 145 - 80 } })
        EXPECT_EQ (dial.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
    for (auto [x, y] : { std::pair { 152 + 100, 145 }, { 152 - 100, 145 }, { 152, 145 - 100 } })
        EXPECT_EQ (dial.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;

    // The credits picture has its logo and the address inside the two link areas.
    const auto& credits = sprite ("credits_pannello");
    // Each canvas area is moved into the credits picture's coordinates (it is stored at its
    // rectangle's scale) and must hold more than 500 fully opaque pixels brighter than luma 0.6.
    for (auto area :
         { juce::Rectangle<float> { 2480, 1810, 720, 795 }, juce::Rectangle<float> { 2630, 3125, 440, 90 } })
    {
        const auto local = area.translated (-credits.x, -credits.y).toNearestInt();
        int bright = 0;
        forEachPixel (credits.image.getClippedImage (local),
                      [&] (int, int, juce::Colour c) { bright += luma (c) > 0.6f && c.getAlpha() == 255 ? 1 : 0; });
        EXPECT_GT (bright, 500) << area.toString();
    }
}

TEST_F (ShippedArtwork, PulsePicturesWidenWithThePulseWidth)
{
    // Seeds chosen so that the first picture passes both checks whatever its counts.
    int previousHigh = -1, previousLow = 1 << 30;
    for (int i = 0; i < pulsePictures; ++i)
    {
        const auto& img = sprite ("osc_pulse_pw_" + juce::String (i).paddedLeft ('0', 2)).image;
        int high = 0, low = 0;
        // The wave's top line lies in the upper part of the picture, its bottom line in the lower part.
        forEachPixel (img,
                      [&] (int, int y, juce::Colour c)
                      {
                          if (c.getAlpha() < 200)
                              return;
                          // Counts solid pixels in the top 40% and the bottom 40% of the height;
                          // the middle band is ignored. From one picture to the next, the top
                          // count must rise strictly and the bottom count fall strictly.
                          high += y < img.getHeight() * 0.4 ? 1 : 0;
                          low += y > img.getHeight() * 0.6 ? 1 : 0;
                      });
        EXPECT_GT (high, previousHigh) << i;
        EXPECT_LT (low, previousLow) << i;
        previousHigh = high;
        previousLow = low;
    }
}

#if defined(ZELVARON_ARTWORK_TOOL) && defined(ZELVARON_PANEL_FONT)
// The generator paints the same archive every time, whatever the number of threads.
TEST_F (ShippedArtwork, GeneratorGivesTheSameArchiveAgain)
{
    // Runs the artwork tool on two threads into a temporary zip. Its bytes must equal the embedded
    // archive, so the output must not depend on thread count.
    juce::TemporaryFile out (".zip");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { ZELVARON_ARTWORK_TOOL, "--font", ZELVARON_PANEL_FONT, "--out",
                                                 out.getFile().getFullPathName(), "--threads", "2" }));
    const auto log = tool.readAllProcessOutput();
    // The tool's output is shown if it exits with an error.
    ASSERT_EQ (tool.getExitCode(), 0u) << log;
    juce::MemoryBlock again;
    ASSERT_TRUE (out.getFile().loadFileAsData (again));
    EXPECT_TRUE (again == archive) << "sizes " << again.getSize() << " and " << archive.getSize();
    // The embedded archive must also stay under 8 MiB.
    EXPECT_LT (archive.getSize(), (size_t) 8 * 1024 * 1024);
}
#endif
} // namespace
