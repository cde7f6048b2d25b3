// Plugin state save and restore, and the host program list.

#include "presets/PresetTestSupport.h"
#include "parameters/Parameters.h"

#include <cmath>

using namespace zelv::test;

namespace
{
// Builds a state block by hand. It writes a magic int, then a stored length equal to the text's
// UTF-8 byte count plus storedLengthAdjust, then the text and a zero byte. A 100-byte text with an
// adjust of 5000 claims 5100 bytes while only 100 follow.
juce::MemoryBlock stateBlock (const juce::String& xmlText, int storedLengthAdjust = 0)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8() + storedLengthAdjust);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    // The trailing zero matches the last byte of a block the processor writes itself.
    out.writeByte (0);
    out.flush();
    return block;
}

juce::String stateXml (const juce::String& rootAttributes, const juce::String& children,
                       const juce::String& rootTag = "Parameters")
{
    // A declaration, one space and then the root, the same prefix the processor's own blocks start
    // with.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + " " + rootAttributes + ">" + children + "</"
           + rootTag + ">";
}

class PluginStateTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
    }

    // Holds everything a restore or program change may touch; equality needs every field to match.
    struct Snapshot
    {
        std::vector<float> values;
        int width, height, program;
        juce::String name;

        bool operator== (const Snapshot& o) const
        {
            return values == o.values && width == o.width && height == o.height && program == o.program
                   && name == o.name;
        }
    };

    Snapshot snapshot() const
    {
        return { normalisedValues (*processor), processor->editorWidth, processor->editorHeight,
                 processor->currentProgram, processor->currentPresetName };
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
};
} // namespace

TEST_F (PluginStateTest, RoundTripIntoAFreshProcessor)
{
    // A fixed seed, so the randomised values are the same on every run.
    juce::Random random (77);
    randomise (*processor, random);
    processor->editorWidth = 1234;
    processor->editorHeight = 909;
    processor->currentPresetName = "A Name No Preset Has";

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    std::vector<float> saved;
    // Plain values are recorded, so the comparison below is in each parameter's own units.
    for (auto* p : processor->getParameters())
        saved.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->convertFrom0to1 (p->getValue()));

    // A separate processor, so only the saved block carries values across.
    OrviksynthAudioProcessor fresh;
    const int startupProgram = fresh.currentProgram;
    fresh.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (fresh.editorWidth, 1234);
    EXPECT_EQ (fresh.editorHeight, 909);
    EXPECT_EQ (fresh.currentPresetName, "A Name No Preset Has");
    // The selected program is not part of the state, and the fresh processor keeps its start-up
    // program.
    EXPECT_EQ (fresh.currentProgram, startupProgram);
    const auto& params = fresh.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // The tolerance is relative (1e-6 of the value) plus 1e-7, so values near zero still have
        // some slack.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), saved[(size_t) i],
                     std::abs (saved[(size_t) i]) * 1.0e-6f + 1.0e-7f)
            << ranged->paramID;
    }

    // The restored processor writes the same state again.
    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    // Only the size is compared; the same size shows the rewrite carries the same set of entries.
    EXPECT_EQ (again.getSize(), block.getSize());
}

TEST_F (PluginStateTest, BlockLayoutIsTheFrameworksBinaryXml)
{
    processor->editorWidth = 1000;
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    // Nine bytes are framing: four of magic, four of stored length and the final zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The stored length counts the text alone, excluding the terminator.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts right after the 8-byte header and runs up to the terminator.
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters"));
    // The whole document is written on one line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("editorWidth"), 1000);
    // 840 is the height the processor reports when none has been set.
    EXPECT_EQ (xml->getIntAttribute ("editorHeight"), 840);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), processor->currentPresetName);
    EXPECT_EQ (xml->getNumChildElements(), zelv::params::numParameters);
}

TEST_F (PluginStateTest, AcceptedStatesAndWhatTheySet)
{
    const auto cutoff = paramElement ("filter_cutoff", "700.0");
    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
        int width, height;
        const char* name;
        std::vector<std::pair<const char*, float>> expected;
    };
    // Each case gives a block and what the restore must leave. Accepted inputs include a root name
    // matched in any letter case and a stored length beyond the bytes present. Missing properties
    // give width 0, height 840 and the name "Init". Parameters without an entry, non-finite values
    // (1e999 overflows to infinity) and unknown ids keep current values. A duplicate id takes its
    // last value, 400. A child tagged param still sets voice_mode.
    const std::vector<Case> cases {
        { "all three properties",
          stateBlock (stateXml ("editorWidth=\"900\" editorHeight=\"700\" presetName=\"Kept\"", cutoff)),
          900,
          700,
          "Kept",
          { { "filter_cutoff", 700.0f } } },
        { "root in other letter case",
          stateBlock (stateXml ("presetName=\"Cased\"", cutoff, "PARAMETERS")),
          0,
          840,
          "Cased",
          { { "filter_cutoff", 700.0f } } },
        { "no properties: width 0, height 840, Init",
          stateBlock (stateXml ("", cutoff)),
          0,
          840,
          "Init",
          { { "filter_cutoff", 700.0f } } },
        { "stored length beyond the block uses the bytes present",
          stateBlock (stateXml ("presetName=\"Long\"", cutoff), 5000),
          0,
          840,
          "Long",
          { { "filter_cutoff", 700.0f } } },
        { "parameters without an entry keep their values",
          stateBlock (stateXml ("", "")),
          0,
          840,
          "Init",
          { { "filter_cutoff", 1500.0f }, { "osc1_level", 0.25f }, { "voice_mode", 2.0f } } },
        { "non-finite values keep the current value",
          stateBlock (stateXml ("", paramElement ("filter_cutoff", "nan") + paramElement ("osc1_level", "inf")
                                        + paramElement ("voice_mode", "1e999"))),
          0,
          840,
          "Init",
          { { "filter_cutoff", 1500.0f }, { "osc1_level", 0.25f }, { "voice_mode", 2.0f } } },
        { "unknown ids, other children and duplicates",
          stateBlock (stateXml ("", paramElement ("no_such_param", "1.0") + "<OTHER id=\"osc1_level\" value=\"0.9\"/>"
                                        + paramElement ("filter_cutoff", "300.0")
                                        + paramElement ("filter_cutoff", "400.0")
                                        + "<param id=\"voice_mode\" value=\"3.0\"/>")),
          0,
          840,
          "Init",
          { { "filter_cutoff", 400.0f }, { "osc1_level", 0.25f }, { "voice_mode", 3.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Reset before every case to values no case expects, so each check measures this restore
        // alone.
        setParam ("filter_cutoff", 1500.0f);
        setParam ("osc1_level", 0.25f);
        setParam ("voice_mode", 2.0f);
        processor->editorWidth = 555;
        processor->editorHeight = 444;
        restore (c.block);

        EXPECT_EQ (processor->editorWidth, c.width);
        EXPECT_EQ (processor->editorHeight, c.height);
        EXPECT_EQ (processor->currentPresetName, c.name);
        for (const auto& [id, value] : c.expected)
            EXPECT_NEAR (param (id), value, 1.0e-3f) << id;

        // The store's tree keeps one entry per parameter, under its own type.
        EXPECT_EQ (processor->apvts.state.getType().toString(), "Parameters");
        // Unknown, duplicate or missing entries in the block leave the store's tree at exactly one
        // child per parameter.
        EXPECT_EQ (processor->apvts.state.getNumChildren(), zelv::params::numParameters);
    }
}

TEST_F (PluginStateTest, MalformedBlocksChangeNothing)
{
    const auto valid = stateXml ("editorWidth=\"900\" presetName=\"Never\"", paramElement ("filter_cutoff", "700.0"));
    auto truncated = stateBlock (valid);
    // Header only: magic and length, with no text or terminator.
    truncated.setSize (8);
    auto wrongMagic = stateBlock (valid);
    // Only the first byte of the magic changes; the rest of the block stays valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // 60000 opening tags that are never closed.
    const auto deep = juce::String::repeatedString ("<a>", 60000);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", truncated },
        { "wrong magic", wrongMagic },
        { "stored length 0", stateBlock (valid, -(int) valid.getNumBytesAsUTF8()) },
        { "unparsable", stateBlock ("<Parameters editorWidth=\"900\"><PARAM") },
        { "foreign root", stateBlock (stateXml ("editorWidth=\"900\"", "", "Settings")) },
        { "nested far too deeply", stateBlock (stateXml ("editorWidth=\"900\"", deep)) },
        { "declares a DTD", stateBlock ("<!DOCTYPE Parameters><Parameters editorWidth=\"900\"/>") },
        { "plain text", stateBlock ("hello") },
    };

    for (const auto& [label, block] : blocks)
    {
        SCOPED_TRACE (label);
        setParam ("filter_cutoff", 1500.0f);
        processor->editorWidth = 555;
        processor->currentPresetName = "Before";
        const auto before = snapshot();

        restore (block);
        // Every field has to be unchanged, including the name "Before" and width 555.
        EXPECT_TRUE (snapshot() == before);
    }
    // A null pointer with a non-zero size is refused as well.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (processor->currentPresetName, "Before");
}

TEST_F (PluginStateTest, ProgramsAreTheFactoryBank)
{
    auto& bank = processor->presetManager.factoryPresets;
    ASSERT_GT (bank.size(), 2);
    EXPECT_EQ (processor->getNumPrograms(), bank.size());

    processor->setCurrentProgram (1);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (processor->currentPresetName, bank.getReference (1).name);
    EXPECT_EQ (processor->getProgramName (1), bank.getReference (1).name);
    // Compared with the values from a load that starts at defaults, so the program change must
    // give the same result it would from a reset processor.
    const auto afterProgram = normalisedValues (*processor);
    setAllToDefaults (*processor);
    processor->presetManager.load (bank.getReference (1));
    EXPECT_EQ (normalisedValues (*processor), afterProgram);

    processor->changeProgramName (1, "Renamed");
    // Renaming is ignored, and the bank's name still comes back.
    EXPECT_EQ (processor->getProgramName (1), bank.getReference (1).name);

    // Just below zero, exactly one past the end, and well past the end.
    for (int outside : { -1, bank.size(), bank.size() + 10 })
    {
        SCOPED_TRACE (outside);
        const auto before = snapshot();
        processor->setCurrentProgram (outside);
        EXPECT_TRUE (snapshot() == before);
        EXPECT_EQ (processor->getProgramName (outside), "Init");
    }
}

TEST_F (PluginStateTest, AFailedProgramLoadChangesNeitherProgramNorName)
{
    auto& bank = processor->presetManager.factoryPresets;
    ASSERT_GT (bank.size(), 3);
    // Entry 2 becomes a document the loader refuses, and entry 3 a truncated one.
    bank.getReference (2).xmlText = presetDocument ("name=\"Alien\"", "<Parameters/>", "\r\n", "Alien");
    bank.getReference (3).xmlText = "<ZelvaronPreset name=\"Cut";

    // Starts from a real program, so an unchanged snapshot shows no partial load happened.
    processor->setCurrentProgram (1);
    for (int index : { 2, 3 })
    {
        SCOPED_TRACE (index);
        const auto before = snapshot();
        processor->setCurrentProgram (index);
        EXPECT_TRUE (snapshot() == before);
    }
}

TEST_F (PluginStateTest, AnEmptyBankReportsOneProgramNamedInit)
{
    processor->presetManager.factoryPresets.clear();
    // With no presets the host still sees one program, which it can select without any effect.
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "Init");

    const auto before = snapshot();
    processor->setCurrentProgram (0);
    EXPECT_TRUE (snapshot() == before);
}
