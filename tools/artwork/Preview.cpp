/*
 * Builds a preview of the whole panel from a sprite archive. composePanel loads the assets, reads
 * each ranged parameter's value and range from a fresh ParameterHost, then, depending on the
 * state, applies showcase values or sets the master level to zero. It then runs a Compositor over
 * a 5700 × 4200 canvas. Compositor::paint lays sprites down in a fixed order, so later ones cover
 * earlier ones. It picks sprite names and offsets from the parameter values, rotates pointer
 * sprites and letters read-outs with the archive's typeface. reducePanel shrinks the finished
 * canvas with an area-average filter. The Compositor holds references to the assets and the
 * Graphics, so both must outlive paint.
 */
#include "Preview.h"

#include "parameters/ParameterHost.h"
#include "ui/assets/Assets.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/PanelTables.h"

#include <cmath>
#include <map>

// Composes the panel from a freshly built archive the way the editor paints
// it, for people to judge the artwork before the editor draws it. The
// composition works on the full design canvas and is reduced at the end
// with an area filter.
namespace art
{
namespace
{
// Used by tacca to turn degrees into radians.
constexpr float pi = juce::MathConstants<float>::pi;

// The parameters the panel shows: a plain value and the parameter's own range.
struct Param
{
    // The value in the parameter's own units, such as hertz for cutoff or semitones for detune,
    // not normalised.
    float value;
    juce::NormalisableRange<float> range;
    // Goes through the parameter's range, skew included, so a skewed cutoff knob turns as the
    // editor would turn it.
    float normalised() const { return range.convertTo0to1 (value); }
};

// Every parameter at its default, with ranges and skews read from the real layout.
std::map<juce::String, Param> defaultParams()
{
    // A host built only to read parameter values and ranges; its values are whatever a fresh host
    // holds.
    ParameterHost host;
    std::map<juce::String, Param> p;
    // Parameters that are not RangedAudioParameter are skipped and read as 0 later through raw and
    // norm.
    for (auto* parameter : host.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            p[ranged->getParameterID()] = { host.apvts.getRawParameterValue (ranged->getParameterID())->load(),
                                            ranged->getNormalisableRange() };
    return p;
}

// A busier panel: every section switched on, for judging the lit pictures.
void applyShowcase (std::map<juce::String, Param>& p)
{
    // Uses operator[], so an ID the host lacks is added with a default-constructed range instead
    // of failing.
    auto set = [&] (const char* id, float v) { p[id].value = v; };
    set ("osc2_level", 0.8f);
    // Wave 5 is the pulse wave, so the pulse-width picture and the pulse-width knob show for
    // oscillator two.
    set ("osc2_wave", 5);
    // 0.25 leads to pulse picture index round((0.25 − 0.01) / 0.98 × 16) = round(3.92) = 4, and a
    // read-out of 25.
    set ("osc2_pulse_width", 0.25f);
    set ("osc2_dist_send", 0.4f);
    set ("osc2_semitone", 7);
    set ("osc3_level", 0.6f);
    set ("osc3_wave", 4);
    // Shows as L25 in the pan read-out.
    set ("osc3_pan", -0.25f);
    set ("osc1_detune", 12);
    set ("hard_sync", 1);
    set ("unison_voices", 5);
    set ("unison_detune", 24);
    set ("voice_mode", 2);
    set ("filter_type", 1);
    set ("filter_slope_hp", 1);
    set ("filter_cutoff", 1800);
    set ("filter_resonance", 1.6f);
    set ("filter_env_amount", 0.45f);
    set ("lfo1_wave", 3);
    set ("lfo1_sync", 1);
    set ("lfo1_retrig", 1);
    set ("lfo1_depth", 0.4f);
    set ("lfo2_wave", 5);
    set ("lfo2_rate", 4.5f);
    set ("drift_depth", 0.3f);
    set ("glide_time", 0.2f);
    set ("stack_voices", 3);
    set ("mod1_source", 1);
    set ("mod1_dest", 0);
    set ("mod1_amount", 0.5f);
    set ("mod2_source", 3);
    set ("mod2_dest", 19);
    set ("mod2_amount", -0.3f);
    // Any value other than 0 lights the drive key rather than tube.
    set ("fx_dist_type", 2);
    set ("fx_delay_sync", 1);
    set ("fx_delay_mode", 1);
    set ("fx_delay_mix", 0.3f);
    set ("fx_reverb_mix", 0.35f);
    set ("fx_reverb_eq_high", -4);
    set ("sub_on", 1);
    set ("sub_wave", 2);
    set ("sub_fix", 1);
    set ("sub_dist_send", 0.3f);
}

class Compositor
{
public:
    // Takes its own copy of the parameter map; assets and gr are held by reference.
    Compositor (const zelv::Assets& a, juce::Graphics& gr, std::map<juce::String, Param> values)
        : assets (a),
          g (gr),
          params (std::move (values))
    {
    }

    void paint (bool showcase)
    {
        // The background sprite goes first, so every later sprite draws over it.
        g.fillAll (juce::Colours::black);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        sprite ("SFONDO");
        // Master power is either fully on or fully off; the fades below, weighted by 1 −
        // masterPower and masterPower, reduce to drawing one of two pictures.
        const float masterPower = raw ("level") > 0.0005f ? 1.0f : 0.0f;
        if (masterPower < 0.999f)
        {
            // The switched-off grid images show only when the master level is at zero.
            sprite ("griglia_sinistra_SPENTA", 0, 0, 1 - masterPower);
            sprite ("griglia_destra_SPENTA", 0, 0, 1 - masterPower);
        }
        if (showcase)
        {
            // The showcase overlays both grid images at 75 % on top of the off pictures.
            sprite ("griglia_sinistra_FORMA", 0, 0, 0.75f);
            sprite ("griglia_destra_FORMA", 0, 0, 0.75f);
        }
        oscillators();
        sprite ("staffa_collegamento");
        sprite ("distortion_scritta");
        sprite ("pitchbend");
        // Pitch-bend ranges are lettered at the same centres as the wells painted by
        // paintPitchBend, scaled down if wider than 60.
        value (juce::String (integer ("pitchbend_up")), { 350.5f, 3656.5f }, 78, juce::Colours::white, 60);
        value (juce::String (integer ("pitchbend_down")), { 350.5f, 4080 }, 78, juce::Colours::white, 60);
        // Type 0 lights tube; any other type lights drive.
        const bool tube = integer ("fx_dist_type") == 0;
        sprite (tube ? "tasto_tube_ON" : "tasto_tube_OFF");
        sprite (tube ? "tasto_drive_OFF" : "tasto_drive_ON");
        sprite ("MASTER_ADSR_MATRIX_blocco");
        sprite ("matrix_frecce");
        if (masterPower < 0.999f)
            sprite ("master_scritta_OFF", 0, 0, 1 - masterPower);
        if (masterPower > 0.001f)
            sprite ("master_scritta", 0, 0, masterPower);
        // A 135° half sweep puts 0 at −135° and 1 at +135°.
        tacca (raw ("level") > 0.0005f ? "master_tacca_ON" : "master_tacca_OFF", norm ("level"), 0, 135);
        matrix();
        const char* adsr[] { "attack", "decay", "sustain", "release" };
        for (int i = 0; i < 4; ++i)
            thumb ("adsr_pomello", { 2705.0f + 97.0f * (float) i, 2184 }, { 2705.0f + 97.0f * (float) i, 1534 },
                   norm (adsr[i]));
        for (int r = 0; r < 6; ++r)
        {
            // Each modulation row's amount thumb runs from x = 2610 at 0 to 3089 at 1, on the same
            // row height as its text.
            const float y = matrixY[r];
            thumb ("matrix_pomello", { 2610, y }, { 3089, y }, norm ("mod" + juce::String (r + 1) + "_amount"));
        }
        sub();
        filter();
        lfoFx();
        sprite ("LR_meter_blocco");
        if (showcase)
        {
            // Fixed demo meter levels: 0.5 fills about 90 % of the bar and 0.93 passes −1 dB and
            // turns red.
            meter (3484, 0.5f);
            meter (3548, 0.93f);
            // Labels marked sustain glow at 0.6 and the others at 0.9.
            for (auto& f : zelv::flashLabels)
                glowSprite (f.name, f.sustain ? 0.6f : 0.9f);
            glowSprite ("master_scritta", 0.7f);
            sprite ("hq_ON");
        }
        sprite ("preset_freccia_su");
        sprite ("preset_freccia_giu");
        presetLabel (showcase ? "Glass Choir" : "Init");
    }

private:
    const zelv::Assets& assets;
    juce::Graphics& g;
    std::map<juce::String, Param> params;
    // Row heights shared by the matrix thumbs and the matrix source and destination text.
    static constexpr float matrixY[6] { 2575, 2679.5f, 2783.5f, 2888, 2992.5f, 3097 };

    float raw (const juce::String& id) const
    {
        auto it = params.find (id);
        // A missing ID reads as 0, so an absent level makes the panel paint as switched off.
        return it == params.end() ? 0.0f : it->second.value;
    }
    float norm (const juce::String& id) const
    {
        auto it = params.find (id);
        // Also 0 for a missing ID, which puts a pointer at the low end of its sweep.
        return it == params.end() ? 0.0f : it->second.normalised();
    }
    // Rounds to nearest: 4.6 gives 5 and 2.4 gives 2.
    int integer (const juce::String& id) const { return juce::roundToInt (raw (id)); }
    // Switches count as on above 0.5, so 1 is on and 0 is off.
    bool on (const juce::String& id) const { return raw (id) > 0.5f; }

    const zelv::Sprite* find (const juce::String& name) const
    {
        auto it = assets.sprites.find (name);
        // Returns a pointer into the assets' map, or nullptr when the name is absent.
        return it == assets.sprites.end() ? nullptr : &it->second;
    }

    void sprite (const juce::String& name, float dx = 0, float dy = 0, float alpha = 1.0f)
    {
        // A missing sprite or one with an invalid image draws nothing.
        if (auto* s = find (name); s != nullptr && s->image.isValid())
        {
            // Opacity is reset to 1 after the draw so the alpha does not carry into later calls.
            g.setOpacity (alpha);
            g.drawImage (s->image, { s->x + dx, s->y + dy, s->w, s->h }, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (1.0f);
        }
    }

    void spriteAt (const juce::String& name, juce::Point<float> c)
    {
        // Centres the sprite's stored size on c, ignoring its stored position; a missing name
        // draws nothing.
        if (auto* s = find (name))
            g.drawImage (s->image, { c.x - s->w / 2, c.y - s->h / 2, s->w, s->h },
                         juce::RectanglePlacement::stretchToFit);
    }

    void tacca (const juce::String& name, float v, float dy, float halfSweep, float alpha = 1.0f)
    {
        auto* s = find (name);
        if (s == nullptr || ! s->image.isValid())
            return;
        // Maps v, clamped to 0..1, onto −halfSweep..+halfSweep and converts to radians: v = 0.25
        // with a 135° half sweep gives −67.5°.
        const float angle = (2 * juce::jlimit (0.0f, 1.0f, v) - 1) * halfSweep * pi / 180.0f;
        // The transform scales image pixels to the sprite's size, moves the sprite's centre to the
        // origin, rotates there and moves it to the sprite's centre plus dy, so each pointer turns
        // about its own middle.
        const auto t =
            juce::AffineTransform::scale (s->w / (float) s->image.getWidth(), s->h / (float) s->image.getHeight())
                .translated (-s->w / 2, -s->h / 2)
                .rotated (angle)
                .translated (s->x + s->w / 2, s->y + dy + s->h / 2);
        g.setOpacity (alpha);
        g.drawImageTransformed (s->image, t);
        g.setOpacity (1.0f);
    }

    void glowSprite (const juce::String& name, float intensity)
    {
        auto* s = find (name);
        if (s == nullptr)
            return;
        // A transparent ARGB image of the sprite's pixel size receives the blur.
        juce::Image glowImg (juce::Image::ARGB, s->image.getWidth(), s->image.getHeight(), true);
        // A sixth of the image height forced odd by setting the low bit: a height of 90 gives 15
        // and a height of 40 gives 7.
        int k = (s->image.getHeight() / 6) | 1;
        // The kernel size is then held between 5 and 25, and the blur's strength is a third of it.
        k = juce::jlimit (5, 25, k);
        juce::ImageConvolutionKernel kernel (k);
        kernel.createGaussianBlur ((float) k / 3.0f);
        kernel.applyToImage (glowImg, s->image.convertedToFormat (juce::Image::ARGB), s->image.getBounds());
        const juce::Rectangle<float> r { s->x, s->y, s->w, s->h };
        // Both images are drawn as alpha masks filled with white: the blurred halo at 0.9 ×
        // intensity, then the sprite itself at 0.55 × intensity on top.
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.9f * intensity)));
        g.drawImage (glowImg, r, juce::RectanglePlacement::stretchToFit, true);
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.55f * intensity)));
        g.drawImage (s->image, r, juce::RectanglePlacement::stretchToFit, true);
    }

    void value (const juce::String& text, juce::Point<float> centre, float height, juce::Colour colour, float maxWidth)
    {
        if (assets.typeface == nullptr || text.isEmpty())
            return;
        juce::GlyphArrangement ga;
        // A huge width so nothing is curtailed; the glyphs start at the origin.
        ga.addCurtailedLineOfText (juce::Font (assets.typeface).withHeight (height), text, 0, 0, 1e10f, false);
        juce::Path p;
        ga.createPath (p);
        // Measured from the glyph outlines, so centring and fit follow the visible ink rather than
        // font metrics.
        const auto ink = p.getBounds();
        if (ink.getWidth() <= 0 || ink.getHeight() <= 0)
            return;
        // Shrinks only when maxWidth is set and the ink is wider: ink 124 wide with maxWidth 62
        // gives k = 0.5. Text is never enlarged.
        const float k = maxWidth > 0 && maxWidth < ink.getWidth() ? maxWidth / ink.getWidth() : 1.0f;
        p.applyTransform (
            juce::AffineTransform::translation (-ink.getCentreX(), -ink.getCentreY()).scaled (k).translated (centre));
        g.setColour (colour);
        g.fillPath (p);
    }

    void thumb (const juce::String& name, juce::Point<float> start, juce::Point<float> end, float v)
    {
        // Moves linearly, with v = 0 at start and v = 1 at end; v is not clamped.
        spriteAt (name, start + (end - start) * v);
    }

    // Positive values get a plus sign: 7 gives "+7", 0 gives "0" and −3 gives "−3".
    static juce::String signedText (int v) { return v > 0 ? "+" + juce::String (v) : juce::String (v); }

    void oscillators()
    {
        const char* names[] { "one", "two", "three" };
        const char* waves[] { "sine", "triangle", "saw", "square", "noise", "pulse" };
        struct K
        {
            const char* stem;
            const char* param;
            float sweep;
        };
        // Each entry pairs a sprite stem with the parameter suffix and half sweep; detune turns
        // through 135°, the other five through 143.8°.
        const K knobs[] { { "semi", "semitone", 143.8f },  { "oct", "octave", 143.8f },
                          { "pw", "pulse_width", 143.8f }, { "pan", "pan", 143.8f },
                          { "dist", "dist_send", 143.8f }, { "detune", "detune", 135 } };
        const auto pwArea = zelv::oscPwArea, distArea = zelv::oscDistArea;
        for (int i = 0; i < 3; ++i)
        {
            const juce::String o = "osc" + juce::String (i + 1) + "_";
            // Each oscillator row sits 1146.73 units below the previous one.
            const float dy = (float) i * 1146.73f;
            // An oscillator counts as lit only when its level is above 0.0005.
            const bool lit = raw (o + "level") > 0.0005f;
            // The pulse-width knob only shows with wave 5; the distortion knob only shows with a
            // send above 0.0005.
            const float pwShown = integer (o + "wave") == 5 ? 1.0f : 0.0f;
            const float distShown = raw (o + "dist_send") > 0.0005f ? 1.0f : 0.0f;
            if (lit)
            {
                sprite (juce::String ("cornice_OSC_") + names[i] + "_ON");
                sprite (juce::String ("titolo_OSCILLATOR_") + names[i] + "_ON");
                {
                    juce::Graphics::ScopedSaveState save (g);
                    // The pulse-width and distortion areas are cut out of the lit block when those
                    // knobs are hidden, and filled with the neutral block in the next loop
                    // instead.
                    if (pwShown < 1)
                        g.excludeClipRegion (pwArea.translated (0, dy).getSmallestIntegerContainer());
                    if (distShown < 1)
                        g.excludeClipRegion (distArea.translated (0, dy).getSmallestIntegerContainer());
                    sprite ("OSC_ON_blocco", 0, dy);
                }
                for (auto [area, shown] : { std::pair { pwArea, pwShown }, std::pair { distArea, distShown } })
                    if (shown < 1)
                    {
                        juce::Graphics::ScopedSaveState save (g);
                        g.reduceClipRegion (area.translated (0, dy).getSmallestIntegerContainer());
                        sprite ("OSC_ON_blocco_neutro", 0, dy);
                    }
                // Clamped to 0..5 so the sprite name always comes from the table.
                const int w = juce::jlimit (0, 5, integer (o + "wave"));
                sprite (juce::String ("osc_onda_") + waves[w] + "_SEL", 0, dy);
                if (integer (o + "wave") == 5)
                {
                    // Maps width 0.01 to 0.99 onto pictures 0 to 16, clamped: 0.5 gives
                    // round(7.84) = 8, named with two digits as 08.
                    const int idx =
                        juce::jlimit (0, 16, juce::roundToInt ((raw (o + "pulse_width") - 0.01f) / 0.98f * 16));
                    sprite ("osc_pulse_pw_" + juce::String (idx).paddedLeft ('0', 2), 0, dy);
                }
                for (auto& k : knobs)
                {
                    const juce::String name = juce::String ("osc_") + k.stem + "_tacca_ON";
                    const float v = norm (o + k.param);
                    // Hidden pulse-width and distortion knobs swap to their neutral pointer
                    // sprite; the rest always show their lit one.
                    const float shown = juce::String (k.stem) == "pw"     ? pwShown
                                        : juce::String (k.stem) == "dist" ? distShown
                                                                          : 1.0f;
                    if (shown < 1)
                        tacca (name + "_neutro", v, dy, k.sweep, 1 - shown);
                    if (shown > 0)
                        tacca (name, v, dy, k.sweep, shown);
                }
                // The level knob has its own half sweep of 144.8°.
                tacca ("osc_volume_tacca_ON", norm (o + "level"), dy, 144.8f);
            }
            else
            {
                sprite (juce::String ("cornice_OSC_") + names[i]);
                sprite (juce::String ("titolo_OSCILLATOR_") + names[i]);
                // The off sprites are drawn 2293.46 units above each row's offset, which is
                // exactly two row steps, so for oscillator three they land unshifted.
                sprite ("OSC_OFF_blocco", 0, dy - 2293.46f);
                for (auto& k : knobs)
                    tacca (juce::String ("osc_") + k.stem + "_tacca_OFF", norm (o + k.param), dy - 2293.46f, k.sweep);
            }
            if (lit)
                sprite ("osc_scritte", 0, dy);
            // Read-outs are nearly opaque white for a lit oscillator and faint for an unlit one.
            const auto colour = juce::Colour (lit ? 0xf2ffffffu : 0x73ffffffu);
            value (signedText (integer (o + "semitone")), { 827, 1388 + dy }, 46, colour, 62);
            value (signedText (integer (o + "octave")), { 1012, 1388 + dy }, 46, colour, 62);
            // Pulse width is shown as a percentage: 0.25 gives 25.
            value (juce::String (juce::roundToInt (raw (o + "pulse_width") * 100)), { 1198, 1390 + dy }, 46, colour,
                   62);
            const float pan = raw (o + "pan");
            // Within 0.005 of zero pan reads C; otherwise it is side and percent, so −0.25 reads
            // L25 and 0.4 reads R40.
            value (std::abs (pan) < 0.005f
                       ? juce::String ("C")
                       : (pan < 0 ? "L" : "R") + juce::String (juce::roundToInt (std::abs (pan) * 100)),
                   { 1384, 1388 + dy }, 46, colour, 62);
            value (juce::String (juce::roundToInt (raw (o + "dist_send") * 100)), { 1569, 1389 + dy }, 46, colour, 62);
            value (signedText (juce::roundToInt (raw (o + "detune"))), { 783, 433 + dy }, 46, colour, 66);
        }
    }

    void matrix()
    {
        // Vertical offsets for the row boxes, close to the spacing in matrixY.
        const float rowDy[] { 0, 104, 208, 313, 417, 521 };
        for (int r = 0; r < 6; ++r)
        {
            const juce::String m = "mod" + juce::String (r + 1) + "_";
            const int src = integer (m + "source"), dst = integer (m + "dest");
            // Source 0 dims both boxes of the row to 45 %.
            const float a = src > 0 ? 1.0f : 0.45f;
            sprite ("matrix_riquadro_ON", 0, rowDy[r], a);
            // The destination box is the same sprite moved 908 units right.
            sprite ("matrix_riquadro_ON", 908, rowDy[r], a);
            const auto colour = juce::Colour (src > 0 ? 0xf2ffffffu : 0x80ffffffu);
            // The source and destination numbers index the name lists directly.
            value (modSourceNames()[src].toUpperCase(), { 2395, matrixY[r] }, 44, colour, 250);
            value (modDestNames()[dst].toUpperCase(), { 3303, matrixY[r] }, 44, colour, 250);
        }
    }

    void sub()
    {
        const bool subOn = on ("sub_on");
        sprite (subOn ? "SUB_OSC_ON_blocco" : "SUB_OSC_OFF_blocco");
        if (subOn)
        {
            const char* waves[] { "sine", "triangle", "square" };
            // The wave index is clamped to 0..2 for the sprite name.
            sprite (juce::String ("sub_onda_") + waves[juce::jlimit (0, 2, integer ("sub_wave"))] + "_ON");
            sprite (on ("sub_fix") ? "sub_fix_cerchio_ON" : "sub_fix_cerchio_SPENTO");
            sprite (on ("sub_to_filter") ? "sub_fltr_cerchio_ON" : "sub_fltr_cerchio_SPENTO");
        }
        const juce::String suffix = subOn ? "_ON" : "_OFF";
        // Both sub-oscillator pointers follow the sub's on or off state through the sprite suffix.
        tacca ("sub_mix_tacca" + suffix, norm ("sub_level"), 0, 130);
        tacca ("sub_dist_tacca" + suffix, norm ("sub_dist_send"), 0, 135);
        // These indicators are lit only when the sub is on and the switch is set.
        sprite (subOn && on ("sub_fix") ? "sub_fix_tacca_ON" : "sub_fix_tacca_OFF");
        sprite (subOn && on ("sub_to_filter") ? "sub_fltr_tacca_ON" : "sub_fltr_tacca_OFF");
    }

    void filter()
    {
        sprite ("FILTER_UNISON_TUNE_blocco");
        sprite ("velocity_blocco");
        const int vm = integer ("voice_mode");
        // Pairs each button with its voice-mode value: POLY is 0, MONO 1 and LEGATO 2.
        const std::pair<const char*, int> buttons[] { { "MONO", 1 }, { "POLY", 0 }, { "LEGATO", 2 } };
        for (auto& b : buttons)
            if (b.second != vm)
                sprite (juce::String ("voice_") + b.first + "_OFF");
        // The selected button is drawn after the unselected ones, so it sits on top.
        for (auto& b : buttons)
            if (b.second == vm)
                sprite (juce::String ("voice_") + b.first + "_ON");
        // Pointers for the filter, unison, tune and related knobs come from
        // zelv::filterBlockIndicators, all with a 135° half sweep.
        for (const auto& t : zelv::filterBlockIndicators)
            tacca (t.sprite, norm (t.param), 0, 135);
        const bool hp = integer ("filter_type") == 1;
        sprite (hp ? "filtro_HP_ON" : "filtro_LP_ON");
        // Each slope key shows its own stored slope; only the one for the active filter type uses
        // its _ON sprite.
        const juce::String hpSlope = integer ("filter_slope_hp") == 1 ? "24" : "12";
        const juce::String lpSlope = integer ("filter_slope_lp") == 1 ? "24" : "12";
        sprite ("filtro_HP" + hpSlope + (hp ? "_ON" : "_OFF"));
        sprite ("filtro_LP" + lpSlope + (hp ? "_OFF" : "_ON"));
        sprite (on ("hard_sync") ? "hard_sync_ON" : "hard_sync_OFF");
        value (juce::String (juce::roundToInt (raw ("velocity_sens") * 100)), { 4667, 413 }, 52, juce::Colours::white,
               82);
        value (signedText (juce::roundToInt (raw ("master_tune"))), { 4965, 413 }, 52, juce::Colours::white, 82);
        value (signedText (integer ("master_octave")), { 5264, 413 }, 52, juce::Colours::white, 82);
    }

    void lfoFx()
    {
        sprite ("LFO_FX_blocco");
        sprite ("lfo_riga");
        sprite ("lfo_scritte_centro");
        // When the delay is synced its time knob follows the note length instead of the time in
        // seconds.
        const std::pair<const char*, const char*> fx[] { { "reverb_pre_tacca", "fx_reverb_predelay" },
                                                         { "reverb_size_tacca", "fx_reverb_size" },
                                                         { "reverb_damp_tacca", "fx_reverb_damp" },
                                                         { "reverb_low_tacca", "fx_reverb_eq_low" },
                                                         { "reverb_mid_tacca", "fx_reverb_eq_mid" },
                                                         { "reverb_high_tacca", "fx_reverb_eq_high" },
                                                         { "reverb_mix_tacca", "fx_reverb_mix" },
                                                         { "delay_time_tacca",
                                                           on ("fx_delay_sync") ? "fx_delay_note" : "fx_delay_time" },
                                                         { "delay_mix_tacca", "fx_delay_mix" } };
        for (auto& t : fx)
            tacca (t.first, norm (t.second), 0, 135);
        // Drift, glide and stack pointers each use their own half sweep.
        tacca ("rate_tacca", norm ("drift_rate"), 0, 126);
        tacca ("depth_tacca", norm ("drift_depth"), 0, 126);
        tacca ("glide_time_tacca", norm ("glide_time"), 0, 125.7f);
        tacca ("stack_voice_tacca", norm ("stack_voices"), 0, 125.6f);
        const char* waves[] { "sine", "tri", "saw_up", "saw_dw", "sqr", "sh" };
        for (int l = 0; l < 2; ++l)
        {
            const juce::String p = "lfo" + juce::String (l + 1) + "_";
            // The second LFO is drawn 987 units to the right.
            const float dx = 987.0f * (float) l;
            sprite (juce::String ("lfo_onda_") + waves[juce::jlimit (0, 5, integer (p + "wave"))] + "_ON", dx);
            const bool syncOn = on (p + "sync"), retrigOn = on (p + "retrig");
            sprite (syncOn ? "lfo_sync_ON" : "lfo_sync_OFF", dx);
            sprite (retrigOn ? "lfo_retrig_ON" : "lfo_retrig_OFF", dx);
            // The retrig caption lights with retrig; sync lights its caption, the note box and the
            // NOTE caption together.
            if (retrigOn)
                sprite ("lfo_retrig_scritta_ON", dx);
            if (syncOn)
            {
                sprite ("lfo_sync_scritta_ON", dx);
                sprite ("lfo_note_box_ON", dx);
                sprite ("lfo_note_ON", dx);
            }
            // The note-length text is bright when synced and faint otherwise.
            value (zelv::params::noteLengthTexts()[integer (p + "note")], { 4421.3f + dx, 2643.9f }, 32,
                   juce::Colour (syncOn ? 0xf2ffffffu : 0x59ffffffu), 112);
        }
        sprite (on ("fx_delay_sync") ? "delay_NOTE_ON" : "delay_TIME_ON");
        // Mode 1 is STEREO in the modes list below, the only mode that shows the stereo ratio at
        // full strength.
        const float stereoShown = integer ("fx_delay_mode") == 1 ? 1.0f : 0.0f;
        if (stereoShown < 0.999f)
            sprite ("delay_st_ratio_scritta_OFF", 0, 0, 1 - stereoShown);
        const char* modes[] { "MONO", "STEREO", "PINGPONG" };
        sprite (juce::String ("delay_") + modes[juce::jlimit (0, 2, integer ("fx_delay_mode"))] + "_ON");
        // The ratio pointer is at 35 % outside stereo mode and at 100 % in it.
        tacca ("delay_st_ratio_tacca", norm ("fx_delay_stereo_ratio"), 0, 135, 0.35f + 0.65f * stereoShown);
        // Synced delay shows a note length; otherwise the time is converted to milliseconds, so
        // 0.25 reads "250 ms".
        value (on ("fx_delay_sync") ? zelv::params::noteLengthTexts()[integer ("fx_delay_note")]
                                    : juce::String (juce::roundToInt (1000 * raw ("fx_delay_time"))) + " ms",
               { 4675, 3158 }, 46, juce::Colours::white, 114);
        const char* faders[] { "rate", "depth", "delay", "fadein" };
        for (int l = 0; l < 2; ++l)
        {
            const juce::String p = "lfo" + juce::String (l + 1) + "_";
            const float dx = 987.0f * (float) l;
            const float ys[] { 2299, 2381, 2463, 2545 };
            for (int f = 0; f < 4; ++f)
            {
                float v = norm (p + faders[f]);
                // With sync on, the rate fader shows 1 − the note position, so it runs the other
                // way to the note list.
                if (f == 0 && on (p + "sync"))
                    v = 1 - norm (p + "note");
                thumb ("lfo_pomello", { 3883 + dx, ys[f] }, { 4453 + dx, ys[f] }, v);
            }
        }
        // The feedback thumb rises from y = 3229 at 0 to 2983 at 1.
        thumb ("delay_fader_pomello", { 5031, 3229 }, { 5031, 2983 }, norm ("fx_delay_feedback"));
        value (juce::String (integer ("stack_voices")), { 5421, 3850 }, 48, juce::Colours::white, 66);
    }

    void meter (float x, float level)
    {
        // Levels map to decibels with a −60 floor, which also covers a level of 0, where log10
        // gives minus infinity.
        const float db = juce::jmax (-60.0f, 20 * std::log10 (level));
        // (dB + 60) / 60: level 0.5 is −6.02 dB, giving n ≈ 0.90 and a bar about 742 tall.
        const float n = juce::jlimit (0.0f, 1.0f, (db + 60) / 60);
        // Above −1 dB the bar turns red; 0.93 is about −0.63 dB, so the second demo meter is red.
        const auto rgb = db > -1 ? juce::Colour (0xffff3b30) : juce::Colours::white;
        // Both bars grow upward from a fixed bottom at y = 1544.
        const float top = 1544 - 825 * n, height = 825 * n;
        g.setColour (rgb.withAlpha ((juce::uint8) 0x2e));
        // A wide faint bar behind a narrow bright one gives the meter its halo.
        g.fillRoundedRectangle (x - 12, top, 44, height, 12);
        g.setColour (rgb.withAlpha ((juce::uint8) 0xeb));
        g.fillRoundedRectangle (x, top, 20, height, 10);
    }

    void presetLabel (const juce::String& text)
    {
        // Without a typeface no preset name is drawn.
        if (assets.typeface == nullptr)
            return;
        juce::GlyphArrangement ga;
        // Laid out with the baseline at y = 0, so the translation below places the baseline.
        ga.addLineOfText (juce::Font (assets.typeface).withHeight (95), text, 0, 0);
        juce::Path p;
        ga.createPath (p);
        const auto font = juce::Font (assets.typeface).withHeight (95);
        // Centred like a label: advance width across, ascent and descent down.
        const float width = font.getStringWidthFloat (text);
        // Centres the 95-high font vertically in a 135-high band starting at y = 195, then adds
        // the ascent to reach the baseline.
        const float y = 195 + (135 - font.getHeight()) / 2 + font.getAscent();
        // Centres the advance width in a 1120-wide box that starts at x = 2290.
        p.applyTransform (juce::AffineTransform::translation (2290 + (1120 - width) / 2, y));
        g.setColour (juce::Colour (0xff1b1b1f));
        g.fillPath (p);
    }
};

// Area-average reduction: every output pixel is the mean of the canvas pixels it covers.
juce::Image reduce (const juce::Image& src, int width)
{
    // Keeps the aspect ratio: the 5700 × 4200 canvas reduced to width 1425 gives height 1050 and a
    // factor of 4 both ways.
    const int height = juce::roundToInt ((double) width * src.getHeight() / src.getWidth());
    const double fx = (double) src.getWidth() / width, fy = (double) src.getHeight() / height;
    juce::Image out (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // Each output pixel covers the source span [x0, x1) × [y0, y1), which can start and end
        // part-way into a source pixel.
        const double y0 = y * fy, y1 = (y + 1) * fy;
        for (int x = 0; x < width; ++x)
        {
            const double x0 = x * fx, x1 = (x + 1) * fx;
            double acc[3] {}, wsum = 0;
            for (int sy = (int) y0; sy < juce::jmin (src.getHeight(), (int) std::ceil (y1)); ++sy)
            {
                // The vertical weight is the overlap of source row sy with the span, so edge rows
                // count only in part.
                const double wy = juce::jmin (y1, sy + 1.0) - juce::jmax (y0, (double) sy);
                for (int sx = (int) x0; sx < juce::jmin (src.getWidth(), (int) std::ceil (x1)); ++sx)
                {
                    // With factor 2.5, output x = 1 covers 2.5 to 5.0: source column 2 weighs 0.5
                    // and columns 3 and 4 weigh 1 each.
                    const double w = wy * (juce::jmin (x1, sx + 1.0) - juce::jmax (x0, (double) sx));
                    const auto c = in.getPixelColour (sx, sy);
                    acc[0] += w * c.getRed();
                    acc[1] += w * c.getGreen();
                    acc[2] += w * c.getBlue();
                    wsum += w;
                }
            }
            // Dividing by the total weight gives the mean, rounded per channel; alpha is dropped
            // since the output is RGB.
            o.setPixelColour (x, y,
                              juce::Colour::fromRGB ((juce::uint8) juce::roundToInt (acc[0] / wsum),
                                                     (juce::uint8) juce::roundToInt (acc[1] / wsum),
                                                     (juce::uint8) juce::roundToInt (acc[2] / wsum)));
        }
    }
    return out;
}
} // namespace

juce::Image composePanel (const juce::MemoryBlock& archive, PanelState state)
{
    const bool showcase = state == PanelState::showcase;
    // The assets live only for this call, and the Compositor refers to them, so it must finish
    // painting before they go.
    const zelv::Assets assets (archive.getData(), archive.getSize());
    // The full design canvas, cleared before painting.
    juce::Image canvas (juce::Image::RGB, 5700, 4200, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    auto params = defaultParams();
    if (showcase)
        applyShowcase (params);
    // Silent sets only the master level to zero, so the panel shows the switched-off grids and
    // master pictures.
    if (state == PanelState::silent)
        params["level"].value = 0;
    // A temporary Compositor gets a copy of the parameters and paints straight into the canvas
    // through g.
    Compositor (assets, g, params).paint (showcase);
    return canvas;
}

// A public entry point around reduce, so callers can pick the preview width after composing.
juce::Image reducePanel (const juce::Image& canvas, int width) { return reduce (canvas, width); }
} // namespace art
