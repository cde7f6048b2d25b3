/*
 * Checks the processor's parameter layout against fixed tables. It checks the total count,
 * distinct ids and the seven flat groups with their sizes. It checks the index, name, kind, range,
 * step, skew and default of rows at the group edges. It also covers where skewed defaults fall
 * when normalised, how set values snap and clamp, and the choice text tables. Last, every pointer
 * a voice caches must resolve to its own layout entry. The fixture builds a processor in SetUp,
 * and flatIndexOf and ranged look parameters up by id. Any change to the layout's order, sizes or
 * ranges has to be matched in these tables.
 */
#include "support/ProcessorFixture.h"
#include "parameters/Parameters.h"

#include <set>

using namespace zelv::test;

namespace
{
class ParameterLayoutTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // The base fixture's SetUp runs before a processor is made, so whatever it prepares is
        // already in place.
        makeProcessor();
    }

    // Linear scan over the host-facing flat list. Returns -1 when no parameter with an id matches,
    // so a missing id fails the index comparison instead of crashing.
    int flatIndexOf (const juce::String& id) const
    {
        const auto& params = processor->getParameters();
        for (int i = 0; i < params.size(); ++i)
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
                p != nullptr && p->paramID == id)
                return i;
        return -1;
    }

    juce::RangedAudioParameter& ranged (const juce::String& id) const
    {
        auto* p = processor->apvts.getParameter (id);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void; the id is streamed to name the missing parameter.
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};
} // namespace

TEST_F (ParameterLayoutTest, HoldsAllParametersWithDistinctIdsInSevenGroups)
{
    const auto& params = processor->getParameters();
    // Fatal, because a count mismatch would make every later per-index check meaningless.
    ASSERT_EQ (params.size(), zelv::params::numParameters);

    std::set<juce::String> ids;
    for (auto* p : params)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 0);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_TRUE (withId->getLabel().isEmpty());
        ids.insert (withId->paramID);
    }
    // The set drops duplicates, so its size equals the count only when all ids are distinct.
    EXPECT_EQ (ids.size(), (size_t) zelv::params::numParameters);

    struct GroupRow
    {
        const char* id;
        const char* name;
        int count;
    };
    // The counts add up to 41+11+18+36+7+16+6 = 135. Their running sums give each group's first
    // flat index: 0, 41, 52, 70, 106, 113 and 129, which are the boundary indices in the next
    // test.
    const GroupRow groups[] = { { "osc", "OSC", 41 },    { "filter", "FILTER", 11 },
                                { "mod", "MOD", 18 },    { "modmatrix", "MOD MATRIX", 36 },
                                { "voice", "VOICE", 7 }, { "fx", "FX", 16 },
                                { "sub", "SUB", 6 } };
    // Passing false returns direct children only, compared here in order.
    const auto subgroups = processor->getParameterTree().getSubgroups (false);
    ASSERT_EQ (subgroups.size(), 7);
    for (int g = 0; g < 7; ++g)
    {
        EXPECT_EQ (subgroups[g]->getID(), groups[g].id);
        EXPECT_EQ (subgroups[g]->getName(), groups[g].name);
        EXPECT_EQ (subgroups[g]->getSeparator(), "|");
        EXPECT_EQ (subgroups[g]->getParameters (false).size(), groups[g].count) << groups[g].id;
        // No group nests further, so each parameter sits exactly one level deep.
        EXPECT_TRUE (subgroups[g]->getSubgroups (false).isEmpty());
    }
}

TEST_F (ParameterLayoutTest, BoundaryRowsHaveTheirIndexNameKindRangeAndDefault)
{
    enum Kind
    {
        F,
        C,
        I,
        B,
        Ch
    };
    struct Row
    {
        int index;
        const char* id;
        const char* name;
        Kind kind;
        float min, max, def;
        float skew;
    };
    // Rows pick the first and last members of groups and slots. The matrix uses three entries per
    // slot: mod1_source at 70 and mod10_source at 97 = 70 + 9×3, so slot 12 ends at 105. The skew
    // column is only read for kind C. mod12_dest's default 42 is the last destination, "None".
    const Row rows[] = {
        { 0, "osc1_wave", "OSC1 Wave", Ch, 0, 5, 2, 1 },
        { 1, "osc1_level", "OSC1 Level", F, 0, 1, 1, 1 },
        { 3, "osc1_detune", "OSC1 Detune", C, -100, 100, 0, 1 },
        { 6, "osc1_fx_pan", "OSC1 FX Pan", C, -1, 1, 0, 1 },
        { 8, "osc1_pulse_width", "OSC1 Pulse Width", F, 0.01f, 0.99f, 0.5f, 1 },
        { 9, "osc2_wave", "OSC2 Wave", Ch, 0, 5, 2, 1 },
        { 10, "osc2_level", "OSC2 Level", F, 0, 1, 0, 1 },
        { 15, "osc2_dist_send", "OSC2 Dist Send", F, 0, 1, 0, 1 },
        { 17, "osc3_wave", "OSC3 Wave", Ch, 0, 5, 0, 1 },
        { 21, "osc3_octave", "OSC3 Octave", I, -3, 3, 0, 1 },
        { 24, "osc3_pulse_width", "OSC3 Pulse Width", F, 0.01f, 0.99f, 0.5f, 1 },
        { 25, "hard_sync", "Hard Sync", B, 0, 1, 0, 1 },
        { 29, "level", "Master Level", F, 0, 1, 0.7f, 1 },
        { 32, "attack", "Amp Attack", C, 0.001f, 5, 0.01f, 0.4f },
        { 40, "osc1_release", "OSC1 Release", C, 0.001f, 10, 0.3f, 0.4f },
        { 41, "filter_type", "Type", Ch, 0, 1, 0, 1 },
        { 44, "filter_cutoff", "Cutoff", C, 20, 20000, 5000, 0.25f },
        { 51, "filter_release", "Filter Release", C, 0.001f, 10, 0.3f, 0.4f },
        { 52, "lfo1_wave", "LFO1 Wave", Ch, 0, 5, 0, 1 },
        { 56, "lfo1_note", "LFO1 Note", Ch, 0, 22, 9, 1 },
        { 67, "lfo2_retrig", "LFO2 Retrig", B, 0, 1, 0, 1 },
        { 69, "drift_depth", "Drift Depth", F, 0, 1, 0, 1 },
        { 70, "mod1_source", "Mod 1 Source", Ch, 0, 10, 0, 1 },
        { 97, "mod10_source", "Mod 10 Source", Ch, 0, 10, 0, 1 },
        { 104, "mod12_dest", "Mod 12 Dest", Ch, 0, 42, 42, 1 },
        { 105, "mod12_amount", "Mod 12 Amount", F, -1, 1, 0, 1 },
        { 106, "voice_mode", "Voice Mode", Ch, 0, 4, 0, 1 },
        { 107, "glide_time", "Glide Time", C, 0, 2, 0, 0.3f },
        { 112, "hq", "HQ", B, 0, 1, 1, 1 },
        { 113, "fx_dist_type", "Dist Type", Ch, 0, 2, 0, 1 },
        { 117, "fx_delay_time", "Delay Time", C, 0.01f, 2, 0.375f, 0.5f },
        { 122, "fx_reverb_predelay", "Reverb Pre-Delay", C, 0, 200, 0, 0.5f },
        { 128, "fx_reverb_eq_high", "Reverb EQ High", F, -12, 12, 0, 1 },
        { 129, "sub_on", "Sub On", B, 0, 1, 0, 1 },
        { 134, "sub_to_filter", "Sub To Filter", B, 0, 1, 1, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_EQ (flatIndexOf (row.id), row.index);
        auto& p = ranged (row.id);
        // A limit of 100 keeps any name from being truncated.
        EXPECT_EQ (p.getName (100), row.name);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.min);
        EXPECT_FLOAT_EQ (range.end, row.max);
        // Defaults pass a normalise round trip; the processor itself holds the start-up preset's values.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), row.def, 1.0e-5f + std::abs (row.def) * 1.0e-6f);
        switch (row.kind)
        {
            case F:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
                EXPECT_FLOAT_EQ (range.interval, 0.01f);
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
                break;
            case C:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
                EXPECT_FLOAT_EQ (range.interval, 0.0f);
                EXPECT_FLOAT_EQ (range.skew, row.skew);
                // An asymmetric skew, so the skew bends the whole range from its start and not
                // about its midpoint.
                EXPECT_FALSE (range.symmetricSkew);
                break;
            case I:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (&p), nullptr);
                break;
            case B:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr);
                break;
            case Ch:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&p), nullptr);
                break;
        }
    }

    // Only oscillator 1 sends to the effect buses.
    EXPECT_EQ (processor->apvts.getParameter ("osc2_fx_pan"), nullptr);
    EXPECT_EQ (processor->apvts.getParameter ("osc3_fx_pan"), nullptr);
    // Ids that older preset documents carry are not parameters.
    for (auto* obsolete : { "filter_slope", "fx_reverb_reverse", "fx_reverb_type" })
        EXPECT_EQ (processor->apvts.getParameter (obsolete), nullptr) << obsolete;
}

// JUCE normalises a skewed value as ((v - start) / (end - start))^skew. For cutoff, (4980 /
// 19980)^0.25 ≈ 0.7066. For delay, (0.365 / 1.99)^0.5 ≈ 0.4283. For attack, (0.009 / 4.999)^0.4 ≈
// 0.0798. For predelay at 100, 0.5^0.5 ≈ 0.7071.
TEST_F (ParameterLayoutTest, SkewedDefaultsSitWhereTheSkewPutsThem)
{
    struct Row
    {
        const char* id;
        float normalised;
    };
    for (const auto& row :
         { Row { "filter_cutoff", 0.7066f }, Row { "fx_delay_time", 0.4283f }, Row { "attack", 0.0798f } })
        EXPECT_NEAR (ranged (row.id).getDefaultValue(), row.normalised, 1.0e-4f) << row.id;
    EXPECT_NEAR (ranged ("fx_reverb_predelay").convertTo0to1 (100.0f), 0.7071f, 1.0e-4f);
}

TEST_F (ParameterLayoutTest, SetValuesSnapToTheStepAndClampToTheRange)
{
    struct Row
    {
        const char* id;
        float set;
        float expected;
    };
    // Values are plain units. osc1_level's 0.123 snaps to the 0.01 step. Pulse width, delay
    // feedback and unison voices clamp to their ends. voice_mode's 3.4 rounds to choice 3.
    // Continuous parameters keep whatever value they are given.
    const Row rows[] = {
        { "osc1_level", 0.123f, 0.12f },       { "osc1_pulse_width", 0.0f, 0.01f }, { "osc1_pulse_width", 1.0f, 0.99f },
        { "fx_delay_feedback", 2.0f, 0.95f },  { "osc1_detune", 12.345f, 12.345f }, // continuous keeps any value
        { "filter_cutoff", 1234.5f, 1234.5f }, { "unison_voices", 9.0f, 8.0f },     { "voice_mode", 3.4f, 3.0f },
    };
    for (const auto& row : rows)
    {
        setParam (row.id, row.set);
        EXPECT_NEAR (param (row.id), row.expected, 1.0e-3f) << row.id << " set to " << row.set;
    }
}

TEST_F (ParameterLayoutTest, MatrixAndChoiceTextTables)
{
    // Eleven sources and 43 destinations. Index 42, "None", is the default that matrix
    // destinations carry.
    ASSERT_EQ (modSourceNames().size(), 11);
    ASSERT_EQ (modDestNames().size(), 43);
    EXPECT_EQ (modSourceNames()[0], "None");
    EXPECT_EQ (modSourceNames()[10], "Drift");
    EXPECT_EQ (modDestNames()[0], "Cutoff");
    EXPECT_EQ (modDestNames()[35], "Delay Time");
    EXPECT_EQ (modDestNames()[38], "Reverb Mix");
    EXPECT_EQ (modDestNames()[41], "OSC3 Pulse Width");
    EXPECT_EQ (modDestNames()[42], "None");

    auto* dest = dynamic_cast<juce::AudioParameterChoice*> (processor->apvts.getParameter ("mod7_dest"));
    ASSERT_NE (dest, nullptr);
    // The destination parameter's choice list must equal the shared table exactly, in order.
    EXPECT_EQ (dest->choices, modDestNames());
    auto* note = dynamic_cast<juce::AudioParameterChoice*> (processor->apvts.getParameter ("fx_delay_note"));
    ASSERT_NE (note, nullptr);
    // 23 note values, matching lfo1_note's range 0–22, whose default is 9.
    ASSERT_EQ (note->choices.size(), 23);
    EXPECT_EQ (note->choices[9], "1/4");
    EXPECT_EQ (note->choices[22], "64/4");
    auto* lfoWave = dynamic_cast<juce::AudioParameterChoice*> (processor->apvts.getParameter ("lfo2_wave"));
    ASSERT_NE (lfoWave, nullptr);
    EXPECT_EQ (lfoWave->choices[5], "S&H");
}

// Each voice reads its parameters through pointers looked up once from its ID
// tables; an ID the layout lacks leaves a null pointer and a silent fallback
// value (only a jassert would tell, and Release has none). Every entry of every
// table must find its own parameter.
TEST_F (ParameterLayoutTest, EveryParameterTheVoicesReadIsInTheLayout)
{
    auto& apvts = processor->apvts;

    for (int v = 0; v < processor->synth.getNumVoices(); ++v)
    {
        auto* voice = dynamic_cast<OrviksynthVoice*> (processor->synth.getVoice (v));
        ASSERT_NE (voice, nullptr);
        // Reset for each voice, so the duplicate check compares entries within one voice only.
        std::set<const std::atomic<float>*> seen;

        auto expectReads = [&] (const CachedParameter& cached, const juce::String& id)
        {
            SCOPED_TRACE (testing::Message() << "voice " << v << ", " << id);
            EXPECT_NE (apvts.getParameter (id), nullptr);
            // An ASSERT inside the lambda only leaves the lambda, so one null entry still lets the
            // remaining entries be checked.
            ASSERT_NE (cached.raw, nullptr);
            // The cached pointer must be the store's own atomic for that id, not just some
            // non-null value.
            EXPECT_EQ (cached.raw, apvts.getRawParameterValue (id));
            EXPECT_TRUE (seen.insert (cached.raw).second) << "two entries read one parameter";
        };

        for (int k = 0; k < vparam::count; ++k)
            expectReads (voice->plainParams[k], vparam::ids[k]);
        for (int n = 0; n < OrviksynthVoice::numOscillators; ++n)
            for (int k = 0; k < oscparam::count; ++k)
                expectReads (voice->oscParams[n][k], zelv::params::oscId (n + 1, oscparam::suffixes[k]));
        for (int n = 0; n < zelv::params::numLfos; ++n)
            for (int k = 0; k < lfoparam::count; ++k)
                expectReads (voice->lfoParams[n][k], zelv::params::lfoId (n + 1, lfoparam::suffixes[k]));
        for (int s = 0; s < zelv::params::numMatrixSlots; ++s)
            for (int k = 0; k < modparam::count; ++k)
                expectReads (voice->modParams[s][k], zelv::params::modId (s + 1, modparam::suffixes[k]));
    }
}
