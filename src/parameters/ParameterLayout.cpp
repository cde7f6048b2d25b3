/*
 * Builds the whole parameter set from tables of rows. Each Row gives a kind, an ID, a display
 * name, a range, a skew, a default and, for choices, a function that returns the texts.
 * makeParameter turns one row into the matching JUCE parameter. Row tables for oscillators, LFOs
 * and matrix slots are reused once per instance with numbered ID and name prefixes. The groups are
 * filled in a fixed order and rows are added in table order, so these tables set the flat
 * parameter order. The modulation source and destination texts are two slices of one shared table,
 * split at the source count.
 */
#include "parameters/Parameters.h"

namespace
{
// One table of 54 texts: the 11 sources followed by the 43 destinations.
const char* const modulationNames[] = {
    "None",
    "LFO1",
    "LFO2",
    "Env Amp",
    "Env Filter",
    "Velocity",
    "Aftertouch",
    "Mod Wheel",
    "Key Track",
    "Gate",
    "Drift",

    "Cutoff",
    "Pitch",
    "Level",
    "Pan",
    "OSC1 Level",
    "OSC2 Level",
    "OSC3 Level",
    "OSC1 Pan",
    "OSC2 Pan",
    "OSC3 Pan",
    "OSC1 Detune",
    "OSC2 Detune",
    "OSC3 Detune",
    "OSC1 Dist Send",
    "OSC2 Dist Send",
    "OSC3 Dist Send",
    "Dist Drive",
    "Sub Level",
    "Sub Dist Drive",
    "Resonance",
    "Env Amount",
    "Unison Voices",
    "Unison Detune",
    "Unison Spread",
    "Master Level",
    "Master Tune",
    "Master Octave",
    "Amp Attack",
    "Amp Decay",
    "Amp Sustain",
    "Amp Release",
    "Flt Attack",
    "Flt Decay",
    "Flt Sustain",
    "Flt Release",
    "Delay Time",
    "Delay Feedback",
    "Delay Mix",
    "Reverb Mix",
    "OSC1 Pulse Width",
    "OSC2 Pulse Width",
    "OSC3 Pulse Width",
    "None",
};
// Ties the table to the two enumerations: adding a source or destination without a text, or a text
// without an enumerator, stops the build.
static_assert (std::size (modulationNames) == zelv::params::numModSources + zelv::params::numModDestinations);

// Copies table entries in the half-open range [begin, end). The sources take 0..11 and the
// destinations 11..54, so destination index d is table entry 11 + d; for example, moddest::none
// (42) is entry 53, the final "None".
juce::StringArray namesBetween (int begin, int end)
{
    juce::StringArray names;
    for (int i = begin; i < end; ++i)
        names.add (modulationNames[i]);
    return names;
}

// Selects which JUCE parameter class, and which range constructor, makeParameter uses for a row.
enum class Kind
{
    Float, // step 0.01, skew 1
    Continuous, // interval 0, explicit skew
    Int,
    Bool,
    Choice
};

using ChoiceTexts = const juce::StringArray& (*) ();

// Supply the matrix rows with functions of the ChoiceTexts type that return the global source and
// destination texts.
const juce::StringArray& sourceTexts() { return modSourceNames(); }
const juce::StringArray& destTexts() { return modDestNames(); }

// One parameter row. For int and choice rows min/max are the integer range; for
// per-oscillator rows the default may be overridden by the per-oscillator tables.
struct Row
{
    Kind kind;
    const char* id;
    const char* name;
    // These defaults let a row leave out its trailing fields. skew is read only for Continuous
    // rows. choices is read only for Choice rows, and makeParameter calls it without a null check,
    // so every Choice row must set it.
    float min = 0.0f;
    float max = 1.0f;
    float skew = 1.0f;
    float def = 0.0f;
    ChoiceTexts choices = nullptr;
};

// The ID and name are taken separately from the row so that the repeated blocks can share one row
// while passing prefixed IDs and names.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const Row& row, const juce::String& id,
                                                           const juce::String& name)
{
    // Every parameter gets version hint 0.
    const juce::ParameterID pid { id, 0 };
    switch (row.kind)
    {
        case Kind::Float:
            return std::make_unique<juce::AudioParameterFloat> (pid, name, row.min, row.max, row.def);
        // Interval 0 makes the range continuous. The false argument applies the skew from the
        // range's start rather than symmetrically about its middle.
        case Kind::Continuous:
            return std::make_unique<juce::AudioParameterFloat> (
                pid, name, juce::NormalisableRange<float> (row.min, row.max, 0.0f, row.skew, false), row.def);
        case Kind::Int:
            // Int rows convert min, max and default with a cast, which truncates toward zero;
            // whole-number rows such as master octave -3..3 pass through unchanged.
            return std::make_unique<juce::AudioParameterInt> (pid, name, (int) row.min, (int) row.max, (int) row.def);
        case Kind::Bool:
            // Bool rows ignore min and max. A default above 0.5 starts the parameter on; for
            // example, "hq" has def 1 and starts on.
            return std::make_unique<juce::AudioParameterBool> (pid, name, row.def > 0.5f);
        case Kind::Choice:
            // Choice rows use def as the starting index and never read min or max, so the number
            // of choices comes only from the text list. For example, note rows give 0..22, which
            // matches the 23 note-length texts.
            return std::make_unique<juce::AudioParameterChoice> (pid, name, row.choices(), (int) row.def);
    }
    // Reached only for a kind outside the enumeration; debug builds assert here.
    jassertfalse;
    return {};
}

// Adds rows using their IDs and names exactly as written, for blocks that appear only once.
void addRows (juce::AudioProcessorParameterGroup& group, std::initializer_list<Row> rows)
{
    for (const auto& row : rows)
        group.addChild (makeParameter (row, row.id, row.name));
}

// "|" is the separator placed between this group's name and the names of any subgroups.
std::unique_ptr<juce::AudioProcessorParameterGroup> makeGroup (const char* id, const char* name)
{
    return std::make_unique<juce::AudioProcessorParameterGroup> (id, name, "|");
}

// The envelope rows share their ranges.
constexpr float envSkew = 0.4f;

// Adds three oscillator blocks built from one row table, then the shared unison, master and
// amp-envelope rows and oscillator 1's own envelope. That makes 9 + 8 + 8 + 16 = 41 parameters.
void addOscillatorBlocks (juce::AudioProcessorParameterGroup& group)
{
    using zelv::params::oscillatorWaveTexts;
    // Indexed by oscillator number minus one. Oscillators 1 and 2 start on wave 2 ("Saw") and
    // oscillator 3 on wave 0 ("Sine"). Only oscillator 1 starts at level 1.
    const int waveDefaults[] = { 2, 2, 0 };
    const float levelDefaults[] = { 1.0f, 0.0f, 0.0f };

    for (int n = 1; n <= zelv::params::numOscillators; ++n)
    {
        // For n = 2 this gives IDs "osc2_wave", "osc2_level" and so on, and names "OSC2 Wave",
        // because each row's name starts with a space.
        const juce::String idPrefix = "osc" + juce::String (n) + "_";
        const juce::String namePrefix = "OSC" + juce::String (n);
        // The table is rebuilt on each pass so that the wave and level defaults can be taken from
        // the arrays above for this oscillator.
        const Row rows[] = {
            { Kind::Choice, "wave", " Wave", 0, 5, 1, (float) waveDefaults[n - 1], oscillatorWaveTexts },
            { Kind::Float, "level", " Level", 0, 1, 1, levelDefaults[n - 1] },
            { Kind::Float, "pan", " Pan", -1, 1, 1, 0 },
            { Kind::Continuous, "detune", " Detune", -100, 100, 1, 0 },
            { Kind::Int, "octave", " Octave", -3, 3, 1, 0 },
            { Kind::Int, "semitone", " Semitone", -12, 12, 1, 0 },
            { Kind::Continuous, "fx_pan", " FX Pan", -1, 1, 1, 0 },
            { Kind::Float, "dist_send", " Dist Send", 0, 1, 1, 0 },
            { Kind::Float, "pulse_width", " Pulse Width", 0.01f, 0.99f, 1, 0.5f },
        };
        for (const auto& row : rows)
        {
            // Only oscillator 1 sends to the effect buses.
            if (n != 1 && juce::String (row.id) == "fx_pan")
                continue;
            group.addChild (makeParameter (row, idPrefix + row.id, namePrefix + row.name));
        }
    }

    // These rows use bare IDs: "level" here is the master level, which is a different parameter
    // from the prefixed "osc1_level".
    addRows (group, {
                        { Kind::Bool, "hard_sync", "Hard Sync", 0, 1, 1, 0 },
                        { Kind::Int, "unison_voices", "Unison Voices", 1, 8, 1, 1 },
                        { Kind::Continuous, "unison_detune", "Unison Detune", 0, 100, 1, 0 },
                        { Kind::Float, "unison_spread", "Unison Spread", 0, 1, 1, 0.5f },
                        { Kind::Float, "level", "Master Level", 0, 1, 1, 0.7f },
                        { Kind::Float, "master_tune", "Master Tune", -100, 100, 1, 0 },
                        { Kind::Int, "master_octave", "Master Octave", -3, 3, 1, 0 },
                        { Kind::Continuous, "attack", "Amp Attack", 0.001f, 5, envSkew, 0.01f },
                        { Kind::Continuous, "decay", "Amp Decay", 0.001f, 5, envSkew, 0.1f },
                        { Kind::Float, "sustain", "Amp Sustain", 0, 1, 1, 0.8f },
                        { Kind::Continuous, "release", "Amp Release", 0.001f, 10, envSkew, 0.3f },
                        { Kind::Bool, "osc1_adsr_own", "OSC1 Own ADSR", 0, 1, 1, 0 },
                        { Kind::Continuous, "osc1_attack", "OSC1 Attack", 0.001f, 5, envSkew, 0.01f },
                        { Kind::Continuous, "osc1_decay", "OSC1 Decay", 0.001f, 5, envSkew, 0.1f },
                        { Kind::Float, "osc1_sustain", "OSC1 Sustain", 0, 1, 1, 0.8f },
                        { Kind::Continuous, "osc1_release", "OSC1 Release", 0.001f, 10, envSkew, 0.3f },
                    });
}

// Adds both LFOs from one row table, with IDs from lfoId such as "lfo2_rate", followed by the two
// drift rows, for 18 parameters in all.
void addLfoBlocks (juce::AudioProcessorParameterGroup& group)
{
    using zelv::params::lfoWaveTexts;
    using zelv::params::noteLengthTexts;
    // The note default 9 selects "1/4". Rate, delay and fade-in use skew 0.4, which gives more of
    // the control's travel to small values.
    const Row rows[] = {
        { Kind::Choice, "wave", "Wave", 0, 5, 1, 0, lfoWaveTexts },
        { Kind::Continuous, "rate", "Rate", 0.01f, 20, 0.4f, 1 },
        { Kind::Float, "depth", "Depth", 0, 1, 1, 0 },
        { Kind::Bool, "sync", "Sync", 0, 1, 1, 0 },
        { Kind::Choice, "note", "Note", 0, 22, 1, 9, noteLengthTexts },
        { Kind::Continuous, "delay", "Delay", 0, 8, 0.4f, 0 },
        { Kind::Continuous, "fadein", "Fade In", 0, 8, 0.4f, 0 },
        { Kind::Bool, "retrig", "Retrig", 0, 1, 1, 0 },
    };
    for (int n = 1; n <= zelv::params::numLfos; ++n)
        for (const auto& row : rows)
            group.addChild (
                makeParameter (row, zelv::params::lfoId (n, row.id), "LFO" + juce::String (n) + " " + row.name));

    addRows (group, {
                        { Kind::Float, "drift_rate", "Drift Rate", 0, 1, 1, 0.5f },
                        { Kind::Float, "drift_depth", "Drift Depth", 0, 1, 1, 0 },
                    });
}

// Gives each of the twelve slots a source, a destination and an amount, with IDs such as
// "mod10_dest". Sources start at index 0 and destinations at modDestNone (42), so both start on
// "None".
void addMatrixSlots (juce::AudioProcessorParameterGroup& group)
{
    const Row rows[] = {
        { Kind::Choice, "source", "Source", 0, zelv::params::numModSources - 1, 1, 0, sourceTexts },
        { Kind::Choice, "dest", "Dest", 0, zelv::params::numModDestinations - 1, 1, (float) zelv::params::modDestNone,
          destTexts },
        { Kind::Float, "amount", "Amount", -1, 1, 1, 0 },
    };
    for (int n = 1; n <= zelv::params::numMatrixSlots; ++n)
        for (const auto& row : rows)
            group.addChild (
                makeParameter (row, zelv::params::modId (n, row.id), "Mod " + juce::String (n) + " " + row.name));
}
} // namespace

// Built on first use: a namespace-scope copy in another file could otherwise
// be initialised before them and come out empty.
const juce::StringArray& modSourceNames()
{
    static const juce::StringArray names = namesBetween (0, zelv::params::numModSources);
    return names;
}

const juce::StringArray& modDestNames()
{
    // Entries 11 to 53 of the shared table, so index 42 here is the table's final "None".
    static const juce::StringArray names =
        namesBetween (zelv::params::numModSources, zelv::params::numModSources + zelv::params::numModDestinations);
    return names;
}

namespace zelv::params
{
// Each text function returns a function-local static list, so the returned reference stays valid
// for the rest of the program. A list's order is the index order of the choice parameters that use
// it.
const juce::StringArray& oscillatorWaveTexts()
{
    static const juce::StringArray texts { "Sine", "Triangle", "Saw", "Square", "Noise", "Pulse" };
    return texts;
}

const juce::StringArray& lfoWaveTexts()
{
    static const juce::StringArray texts { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H" };
    return texts;
}

const juce::StringArray& filterTypeTexts()
{
    static const juce::StringArray t { "LP", "HP" };
    return t;
}

const juce::StringArray& filterSlopeTexts()
{
    static const juce::StringArray t { "12 dB", "24 dB" };
    return t;
}

// The order matches the voicemode enumeration, from poly at 0 to stack at 4.
const juce::StringArray& voiceModeTexts()
{
    static const juce::StringArray t { "Poly", "Mono", "Legato", "Unison Mono", "Stack" };
    return t;
}

const juce::StringArray& distortionTypeTexts()
{
    static const juce::StringArray t { "Tube", "Clip", "Overdrive" };
    return t;
}

const juce::StringArray& delayModeTexts()
{
    static const juce::StringArray t { "Mono", "Stereo", "Ping-Pong" };
    return t;
}

const juce::StringArray& subWaveTexts()
{
    static const juce::StringArray t { "Sine", "Triangle", "Square" };
    return t;
}

// Ordered from shortest to longest in whole notes; for example, 1/16D (3/32) comes before 1/8
// (4/32), and 1/8T (1/12) comes before 1/16D.
const juce::StringArray& noteLengthTexts()
{
    static const juce::StringArray texts { "1/64", "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8",  "1/4T",
                                           "1/8D", "1/4",  "1/2T",  "1/4D", "1/2",  "1/1T",  "1/2D", "4/4",
                                           "5/4",  "6/4",  "7/4",   "8/4",  "16/4", "32/4",  "64/4" };
    return texts;
}

// Each number is written as given; the loops above count from 1, and no number is checked against
// the counts.
juce::String oscId (int oscNumber, const char* suffix) { return "osc" + juce::String (oscNumber) + "_" + suffix; }
juce::String lfoId (int lfoNumber, const char* suffix) { return "lfo" + juce::String (lfoNumber) + "_" + suffix; }
juce::String modId (int slotNumber, const char* suffix) { return "mod" + juce::String (slotNumber) + "_" + suffix; }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    auto osc = makeGroup ("osc", "OSC");
    addOscillatorBlocks (*osc);

    auto filter = makeGroup ("filter", "FILTER");
    // Filter, voice, effect and sub rows are listed inline with their full IDs. Cutoff's skew of
    // 0.25 across 20 to 20000 gives more of the control to low frequencies.
    addRows (*filter, {
                          { Kind::Choice, "filter_type", "Type", 0, 1, 1, 0, filterTypeTexts },
                          { Kind::Choice, "filter_slope_lp", "LP Slope", 0, 1, 1, 0, filterSlopeTexts },
                          { Kind::Choice, "filter_slope_hp", "HP Slope", 0, 1, 1, 0, filterSlopeTexts },
                          { Kind::Continuous, "filter_cutoff", "Cutoff", 20, 20000, 0.25f, 5000 },
                          { Kind::Continuous, "filter_resonance", "Resonance", 0.1f, 4, 1, 0.7f },
                          { Kind::Float, "filter_env_amount", "Env Amount", -1, 1, 1, 0 },
                          { Kind::Float, "filter_keyfollow", "Key Follow", 0, 1, 1, 0 },
                          { Kind::Continuous, "filter_attack", "Filter Attack", 0.001f, 5, envSkew, 0.001f },
                          { Kind::Continuous, "filter_decay", "Filter Decay", 0.001f, 5, envSkew, 0.3f },
                          { Kind::Float, "filter_sustain", "Filter Sustain", 0, 1, 1, 1 },
                          { Kind::Continuous, "filter_release", "Filter Release", 0.001f, 10, envSkew, 0.3f },
                      });

    auto mod = makeGroup ("mod", "MOD");
    addLfoBlocks (*mod);

    auto matrix = makeGroup ("modmatrix", "MOD MATRIX");
    addMatrixSlots (*matrix);

    auto voice = makeGroup ("voice", "VOICE");
    addRows (*voice, {
                         { Kind::Choice, "voice_mode", "Voice Mode", 0, 4, 1, 0, voiceModeTexts },
                         { Kind::Continuous, "glide_time", "Glide Time", 0, 2, 0.3f, 0 },
                         { Kind::Int, "stack_voices", "Stack Voices", 1, 4, 1, 1 },
                         { Kind::Float, "velocity_sens", "Velocity", 0, 1, 1, 0.7f },
                         { Kind::Int, "pitchbend_up", "PB Up", 0, 24, 1, 2 },
                         { Kind::Int, "pitchbend_down", "PB Down", 0, 24, 1, 2 },
                         { Kind::Bool, "hq", "HQ", 0, 1, 1, 1 },
                     });

    auto fx = makeGroup ("fx", "FX");
    // Delay feedback stops at 0.95. The delay note, like the LFO note, starts at index 9, "1/4".
    addRows (*fx, {
                      { Kind::Choice, "fx_dist_type", "Dist Type", 0, 2, 1, 0, distortionTypeTexts },
                      { Kind::Continuous, "fx_dist_drive", "Dist Drive", 1, 10, 0.5f, 1 },
                      { Kind::Bool, "fx_delay_sync", "Delay Sync", 0, 1, 1, 0 },
                      { Kind::Choice, "fx_delay_note", "Delay Note", 0, 22, 1, 9, noteLengthTexts },
                      { Kind::Continuous, "fx_delay_time", "Delay Time", 0.01f, 2, 0.5f, 0.375f },
                      { Kind::Float, "fx_delay_feedback", "Delay Feedback", 0, 0.95f, 1, 0.3f },
                      { Kind::Float, "fx_delay_mix", "Delay Mix", 0, 1, 1, 0 },
                      { Kind::Choice, "fx_delay_mode", "Delay Mode", 0, 2, 1, 0, delayModeTexts },
                      { Kind::Float, "fx_delay_stereo_ratio", "Delay Stereo Ratio", 0.25f, 1, 1, 0.75f },
                      { Kind::Continuous, "fx_reverb_predelay", "Reverb Pre-Delay", 0, 200, 0.5f, 0 },
                      { Kind::Float, "fx_reverb_size", "Reverb Size", 0, 1, 1, 0.5f },
                      { Kind::Float, "fx_reverb_damp", "Reverb Damp", 0, 1, 1, 0.5f },
                      { Kind::Float, "fx_reverb_mix", "Reverb Mix", 0, 1, 1, 0 },
                      { Kind::Float, "fx_reverb_eq_low", "Reverb EQ Low", -12, 12, 1, 0 },
                      { Kind::Float, "fx_reverb_eq_mid", "Reverb EQ Mid", -12, 12, 1, 0 },
                      { Kind::Float, "fx_reverb_eq_high", "Reverb EQ High", -12, 12, 1, 0 },
                  });

    auto sub = makeGroup ("sub", "SUB");
    addRows (*sub, {
                       { Kind::Bool, "sub_on", "Sub On", 0, 1, 1, 0 },
                       { Kind::Choice, "sub_wave", "Sub Wave", 0, 2, 1, 0, subWaveTexts },
                       { Kind::Float, "sub_level", "Sub Level", 0, 1, 1, 0.7f },
                       { Kind::Bool, "sub_fix", "Sub Fix", 0, 1, 1, 0 },
                       { Kind::Float, "sub_dist_send", "Sub Dist Send", 0, 1, 1, 0 },
                       { Kind::Bool, "sub_to_filter", "Sub To Filter", 0, 1, 1, 1 },
                   });

    // The groups are moved into the layout in this order, which together with each group's row
    // order sets the flat order of all 135 parameters: 41 oscillator, 11 filter, 18 modulation, 36
    // matrix, 7 voice, 16 effect and 6 sub.
    return { std::move (osc),   std::move (filter), std::move (mod), std::move (matrix),
             std::move (voice), std::move (fx),     std::move (sub) };
}
} // namespace zelv::params
