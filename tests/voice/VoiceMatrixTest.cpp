// The modulation matrix through the voice's block set-up: one table of every
// voice destination driven by a constant source.

#include <gtest/gtest.h>

#include "parameters/Parameters.h"
#include "voice/ModMatrix.h"
#include "voice/VoiceRig.h"

#include <cmath>
#include <functional>

namespace zelv::test
{
namespace
{
// Every slot reads this source, so the sum on a destination is amount × 0.5. The amounts 0.6, −1
// and 1 therefore give sums of 0.3, −0.5 and 0.5.
constexpr float wheel = 0.5f; // the constant source: Mod Wheel

// A patch with a known value on every parameter a destination acts on.
void knownPatch (VoiceRig& rig)
{
    // Every expected formula in routeCases is built from the values set here, so changing any of
    // them means changing the matching formula.
    rig.useSinePatch();
    rig.set ("osc1_wave", 5.0f); // pulse, so the widths matter
    rig.set ("osc2_level", 0.4f);
    rig.set ("osc3_level", 0.6f);
    rig.set ("osc1_pan", -0.2f);
    rig.set ("osc2_pan", 0.3f);
    rig.set ("osc3_pan", 0.0f);
    rig.set ("osc1_detune", 10.0f);
    rig.set ("osc2_detune", -20.0f);
    rig.set ("osc3_detune", 0.0f);
    rig.set ("osc1_dist_send", 0.2f);
    rig.set ("osc2_dist_send", 0.5f);
    rig.set ("osc3_dist_send", 0.0f);
    rig.set ("osc1_pulse_width", 0.3f);
    rig.set ("osc2_pulse_width", 0.5f);
    rig.set ("osc3_pulse_width", 0.7f);
    rig.set ("fx_dist_drive", 2.0f);
    rig.set ("sub_on", 1.0f);
    rig.set ("sub_level", 0.5f);
    rig.set ("filter_cutoff", 1000.0f);
    rig.set ("filter_resonance", 1.0f);
    rig.set ("filter_env_amount", 0.2f);
    rig.set ("unison_voices", 2);
    rig.set ("unison_detune", 20.0f);
    rig.set ("unison_spread", 0.5f);
    rig.set ("level", 0.8f);
    rig.set ("attack", 0.5f);
    rig.set ("decay", 0.4f);
    rig.set ("sustain", 0.5f);
    rig.set ("release", 0.6f);
    rig.set ("filter_attack", 0.05f);
    rig.set ("filter_decay", 0.04f);
    rig.set ("filter_sustain", 0.5f);
    rig.set ("filter_release", 0.6f);
}

using Observe = std::function<double (OrviksynthVoice&)>;

// RouteCase pairs a destination index with a probe that reads the voice after rendering and a
// formula for what the probe should read at a given sum.
struct RouteCase
{
    int dest;
    Observe observe;
    // Expected observation for a destination sum m.
    std::function<double (double m)> expected;
};

double clampd (double v, double lo, double hi) { return std::min (hi, std::max (lo, v)); }

const VoiceBlockSetup& setupOf (OrviksynthVoice& v) { return v.getBlockSetup(); }

// There are five cases per oscillator, then one for each remaining voice destination. Every base
// value in the formulas repeats the patch set by knownPatch.
std::vector<RouteCase> routeCases()
{
    std::vector<RouteCase> cases;
    for (int i = 0; i < 3; ++i)
    {
        // The arrays follow knownPatch per oscillator. The level 1.0 at index 0 is not set by
        // knownPatch.
        const double level[] = { 1.0, 0.4, 0.6 };
        const double pan[] = { -0.2, 0.3, 0.0 };
        const double detune[] = { 10.0, -20.0, 0.0 };
        const double send[] = { 0.2, 0.5, 0.0 };
        const double width[] = { 0.3, 0.5, 0.7 };
        // Level scales by 1 + m, held to 0..2. For osc2 at m = −0.5 this gives 0.5 × 0.4 = 0.2.
        cases.push_back ({ moddest::oscLevel + i, [i] (OrviksynthVoice& v) { return setupOf (v).oscLevelTarget[i]; },
                           [=] (double m) { return clampd (1.0 + m, 0.0, 2.0) * level[i]; } });
        cases.push_back ({ moddest::oscPan + i, [i] (OrviksynthVoice& v) { return setupOf (v).oscPan[i]; },
                           [=] (double m) { return clampd (pan[i] + m, -1.0, 1.0); } });
        // Detune adds 100 cents per unit of m. For osc2 at m = 0.5, −20 + 50 = 30 cents, giving
        // 2^(30/1200).
        cases.push_back ({ moddest::oscDetune + i,
                           [i] (OrviksynthVoice& v) { return setupOf (v).shapes[i].detuneRatio; },
                           [=] (double m) { return std::pow (2.0, (detune[i] + 100.0 * m) / 1200.0); } });
        cases.push_back ({ moddest::oscDistSend + i, [i] (OrviksynthVoice& v) { return setupOf (v).oscSendTarget[i]; },
                           [=] (double m) { return clampd (send[i] + m, 0.0, 1.0); } });
        // Pulse widths follow every sample: the oscillators carry the value.
        cases.push_back ({ moddest::oscPulseWidth + i,
                           [i] (OrviksynthVoice& v) { return v.oscillators.getPulseWidth (i); },
                           [=] (double m) { return clampd (width[i] + 0.45 * m, 0.01, 0.99); } });
    }
    auto add = [&] (int dest, Observe o, std::function<double (double)> e) { cases.push_back ({ dest, o, e }); };
    // Cutoff moves two octaves per unit of m on top of the envelope's half octave. At m = 0.5 this
    // is 1000 × 2^1.5 ≈ 2828 Hz.
    add (
        moddest::cutoff, [] (OrviksynthVoice& v) { return v.getLastCutoff(); },
        // Filter envelope at 0.5 sustain with amount 0.2 adds 0.5 octaves.
        [] (double m) { return 1000.0 * std::pow (2.0, 2.0 * m + 0.5); });
    // The probe divides the last phase step of osc3, unison copy 0, by the base increment, so the
    // master and oscillator ratios are left out.
    add (
        moddest::pitch,
        [] (OrviksynthVoice& v) { return v.oscillators.getLastStep (2, 0) / v.oscillators.getIncrement(); },
        [] (double m) { return std::pow (2.0, -10.0 / 1200.0) * (1.0 + 2.0 * m * 0.057762); }); // copy 0 of 2
    // The floor of 0.1 applies both before and after scaling by the drive of 2. At m = −0.5 the
    // drive is 0.5 × 2 = 1.0.
    add (
        moddest::distDrive, [] (OrviksynthVoice& v) { return setupOf (v).distDrive; },
        [] (double m) { return std::max (0.1, std::max (0.1, 1.0 + m) * 2.0); });
    add (
        moddest::subLevel, [] (OrviksynthVoice& v) { return setupOf (v).subLevelTarget; },
        [] (double m) { return 0.5 * std::max (0.0, 1.0 + m); });
    add (
        moddest::subDistDrive, [] (OrviksynthVoice& v) { return setupOf (v).subDriveFactor; },
        [] (double m) { return std::max (0.1, 1.0 + m); });
    // Resonance is 1 + 2m from the patch's 1.0, so m = 0.5 gives 2.0.
    add (
        moddest::resonance, [] (OrviksynthVoice& v) { return setupOf (v).q; }, [] (double m) { return 1.0 + 2.0 * m; });
    add (
        moddest::envAmount, [] (OrviksynthVoice& v) { return setupOf (v).envAmount; },
        [] (double m) { return clampd (0.2 + m, -1.0, 1.0); });
    // The copy count adds trunc(8m) to 2 and is held to 1..8. For example, m = 0.3 gives 4, and m
    // = −0.5 gives −2, which is held at 1.
    add (
        moddest::unisonVoices, [] (OrviksynthVoice& v) { return setupOf (v).unison.count; },
        [] (double m) { return clampd (2 + std::trunc (8.0 * m), 1, 8); });
    // Unison detune is read back as the cents between copies 1 and 0, so it matches 20 + 100m held
    // to 0..200.
    add (
        moddest::unisonDetune,
        [] (OrviksynthVoice& v)
        { return 1200.0 * std::log2 (setupOf (v).unison.ratio[1] / setupOf (v).unison.ratio[0]); },
        [] (double m) { return clampd (20.0 + 100.0 * m, 0.0, 200.0); });
    // This is an equal-power right gain. At m = 0 the spread is 0.5, giving sin(1.5π/4) ≈ 0.924.
    add (
        moddest::unisonSpread, [] (OrviksynthVoice& v) { return setupOf (v).unison.panRight[2][1]; },
        // Copy 1 of 2 sits at +0.5: x = 2 x 0.5 x spread.
        [] (double m) {
            return std::sin ((clampd (clampd (0.5 + m, 0.0, 1.0), -1.0, 1.0) + 1.0) * juce::MathConstants<double>::pi
                             / 4.0);
        });
    add (
        moddest::masterLevel, [] (OrviksynthVoice& v) { return setupOf (v).levelTarget; },
        [] (double m) { return std::max (0.0, 1.0 + m) * 0.8; });
    add (
        moddest::masterTune, [] (OrviksynthVoice& v) { return setupOf (v).masterRatio; },
        [] (double m) { return std::pow (2.0, 100.0 * m / 1200.0); });
    // Octaves move in whole steps of trunc(3m): m = 0.5 gives ratio 2, while m = 0.3 truncates to
    // 0 and gives 1.
    add (
        moddest::masterOctave, [] (OrviksynthVoice& v) { return setupOf (v).masterRatio; },
        [] (double m) { return std::pow (2.0, std::trunc (3.0 * m)); });
    // Each envelope time scales by 1 + m with a floor of 0.1. For example, m = −0.5 turns the 0.5
    // s attack into 0.25 s.
    add (
        moddest::ampAttack, [] (OrviksynthVoice& v) { return setupOf (v).ampEnv.attack; },
        [] (double m) { return 0.5 * std::max (0.1, 1.0 + m); });
    add (
        moddest::ampDecay, [] (OrviksynthVoice& v) { return setupOf (v).ampEnv.decay; },
        [] (double m) { return 0.4 * std::max (0.1, 1.0 + m); });
    add (
        moddest::ampSustain, [] (OrviksynthVoice& v) { return setupOf (v).ampEnv.sustain; },
        [] (double m) { return clampd (0.5 + m, 0.0, 1.0); });
    add (
        moddest::ampRelease, [] (OrviksynthVoice& v) { return setupOf (v).ampEnv.release; },
        [] (double m) { return 0.6 * std::max (0.1, 1.0 + m); });
    add (
        moddest::fltAttack, [] (OrviksynthVoice& v) { return setupOf (v).filterEnv.attack; },
        [] (double m) { return 0.05 * std::max (0.1, 1.0 + m); });
    add (
        moddest::fltDecay, [] (OrviksynthVoice& v) { return setupOf (v).filterEnv.decay; },
        [] (double m) { return 0.04 * std::max (0.1, 1.0 + m); });
    add (
        moddest::fltSustain, [] (OrviksynthVoice& v) { return setupOf (v).filterEnv.sustain; },
        [] (double m) { return clampd (0.5 + m, 0.0, 1.0); });
    add (
        moddest::fltRelease, [] (OrviksynthVoice& v) { return setupOf (v).filterEnv.release; },
        [] (double m) { return 0.6 * std::max (0.1, 1.0 + m); });
    return cases;
}

// Renders a note with the wheel at 0.5 and the given slots; returns the voice after a few blocks.
OrviksynthVoice& renderWith (VoiceRig& rig, std::initializer_list<std::pair<int, float>> destAndAmount, int source = 7)
{
    // The patch is set first, so the slots and the wheel apply on top of it.
    knownPatch (rig);
    // Slots are numbered from 1, one per requested destination and amount.
    int slot = 1;
    for (const auto& [dest, amount] : destAndAmount)
        rig.setSlot (slot++, source, dest, amount);
    // The wheel is written straight into the MIDI state before the note, so the first block
    // already sees it.
    rig.midiState.modWheel = wheel;
    rig.noteOn (69);
    // The longest filter attack plus decay under modulation is 0.1 + 0.08 s. Both fit in 0.25 s,
    // so the probes read a settled sustain.
    rig.render (rig.samples (0.25), 6, 500); // the filter envelope reaches its sustain
    return rig.voice();
}

// Every destination is driven at three amounts. The check covers the raw sum first, then the
// observed value, with a tolerance of 1e-4 scaled by the larger of 1 and the expected size.
TEST (VoiceMatrix, EveryVoiceDestinationFromAConstantSource)
{
    for (const auto& c : routeCases())
    {
        for (const float amount : { 0.6f, -1.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << modDestNames()[c.dest] << " amount " << amount);
            VoiceRig rig (96000.0);
            auto& v = renderWith (rig, { { c.dest, amount } });
            const double m = (double) amount * wheel;
            EXPECT_NEAR (v.getBlockSetup().sums[(size_t) c.dest], m, 1.0e-6);
            const double expected = c.expected (m);
            EXPECT_NEAR (c.observe (v), expected, 1.0e-4 * std::max (1.0, std::abs (expected)));
        }
    }
}

// The baseline with no slots must match each formula at m = 0. Slots of +0.5 and −0.5 must cancel,
// and a slot reading source 0 must change nothing.
TEST (VoiceMatrix, OpposedSlotsCancelAndNoneIsIgnored)
{
    for (const auto& c : routeCases())
    {
        SCOPED_TRACE (modDestNames()[c.dest]);
        VoiceRig plain (96000.0);
        const double baseline = c.observe (renderWith (plain, {}));
        EXPECT_NEAR (baseline, c.expected (0.0), 1.0e-4 * std::max (1.0, std::abs (baseline)));

        VoiceRig opposed (96000.0);
        EXPECT_NEAR (c.observe (renderWith (opposed, { { c.dest, 0.5f }, { c.dest, -0.5f } })), baseline, 1.0e-6);

        VoiceRig none (96000.0);
        // Source 0 is the none source, which SourcesOfTheBlock shows reads 0.
        EXPECT_NEAR (c.observe (renderWith (none, { { c.dest, 1.0f } }, 0)), baseline, 1.0e-6);
    }
}

TEST (VoiceMatrix, SlotsOnOneDestinationAdd)
{
    VoiceRig rig (96000.0);
    auto& v =
        renderWith (rig, { { moddest::resonance, 0.5f }, { moddest::resonance, 0.3f }, { moddest::ampSustain, 1.0f } });
    // The two resonance amounts add to 0.8, which times the wheel gives 0.4 and so q = 1.8. The
    // ampSustain slot must not leak into this sum.
    EXPECT_NEAR (v.getBlockSetup().q, 1.0 + 2.0 * 0.8 * wheel, 1.0e-5);
}

TEST (VoiceMatrix, EffectDestinationsAreLeftToTheProcessor)
{
    VoiceRig rig (96000.0);
    // Routing to indices 35–38 must leave every voice sum at zero.
    auto& v = renderWith (rig, { { 35, 1.0f }, { 36, 1.0f }, { 37, 1.0f }, { 38, 1.0f } });
    for (int d = 0; d < moddest::count; ++d)
        EXPECT_EQ (v.getBlockSetup().sums[(size_t) d], 0.0f) << d;
}

// Each source is read from the MIDI state or the note. The gate source follows the note, dropping
// to 0 in the first block after release.
TEST (VoiceMatrix, SourcesOfTheBlock)
{
    VoiceRig rig (96000.0);
    knownPatch (rig);
    rig.midiState.aftertouch = 0.25f;
    rig.midiState.modWheel = 0.75f;
    rig.noteOn (90, 0.6f);
    rig.render (512);
    const auto& s = rig.voice().getBlockSetup().sources;
    EXPECT_EQ (s[modsrc::none], 0.0f);
    EXPECT_FLOAT_EQ (s[modsrc::velocity], 0.6f);
    EXPECT_FLOAT_EQ (s[modsrc::aftertouch], 0.25f);
    EXPECT_FLOAT_EQ (s[modsrc::modWheel], 0.75f);
    EXPECT_FLOAT_EQ (s[modsrc::keyTrack], 0.5f);
    EXPECT_FLOAT_EQ (s[modsrc::gate], 1.0f);
    rig.noteOff (90);
    rig.render (512);
    EXPECT_FLOAT_EQ (rig.voice().getBlockSetup().sources[modsrc::gate], 0.0f);
}

TEST (VoiceMatrix, UnisonVoicesFromTheWheel)
{
    // Here 0.12 × 8 = 0.96 truncates to no added copy, while 0.125 × 8 = 1 adds one. A full wheel
    // is held at 8 copies.
    for (const auto& [w, copies] : { std::pair { 0.12f, 1 }, std::pair { 0.125f, 2 }, std::pair { 1.0f, 8 } })
    {
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.setSlot (1, 7, moddest::unisonVoices, 1.0f);
        rig.midiState.modWheel = w;
        rig.noteOn (60);
        rig.render (256);
        EXPECT_EQ (rig.voice().getBlockSetup().unison.count, copies) << w;
    }
}

// Indices from the store are clamped before they index anything.
TEST (ModMatrix, RawIndicesAreClampedAndNotANumberIsNone)
{
    // Source indices truncate and are held to 0..10, with NaN giving 0. Destination indices are
    // held to 0..42, but NaN gives 42, not 0.
    EXPECT_EQ (ModMatrix::sourceIndexFor (3.9f), 3);
    EXPECT_EQ (ModMatrix::sourceIndexFor (-2.0f), 0);
    EXPECT_EQ (ModMatrix::sourceIndexFor (1.0e9f), 10);
    EXPECT_EQ (ModMatrix::sourceIndexFor (std::nanf ("")), 0);
    EXPECT_EQ (ModMatrix::destIndexFor (41.99f), 41);
    EXPECT_EQ (ModMatrix::destIndexFor (-0.5f), 0);
    EXPECT_EQ (ModMatrix::destIndexFor (500.0f), 42);
    EXPECT_EQ (ModMatrix::destIndexFor (std::nanf ("")), 42);

    // Every slot gets an out-of-range source, a negative destination and an infinite amount. After
    // clamping, summing must still leave every destination finite.
    float raw[ModMatrix::numSlots][3] {};
    for (auto& slot : raw)
    {
        slot[0] = 99.0f;
        slot[1] = -7.0f;
        slot[2] = std::numeric_limits<float>::infinity();
    }
    ModMatrix matrix;
    matrix.setSlots (raw);
    ModSources sources {};
    sources.fill (1.0f);
    std::array<float, moddest::count> sums {};
    matrix.sumAll (sources, sums);
    for (const auto s : sums)
        EXPECT_TRUE (std::isfinite (s));
}
} // namespace
} // namespace zelv::test
