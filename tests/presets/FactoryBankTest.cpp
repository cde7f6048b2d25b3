// The shipped factory bank: its contents and how every preset sounds.

#include "presets/PresetTestSupport.h"
#include "resources/BinaryResources.h"

#include <cmath>
#include <map>
#include <set>

using namespace zelv::test;

namespace
{
// Fixture that loads the processor with its shipped factory bank; bank() refers to the processor's
// list directly, with no copy.
class FactoryBankTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
    }

    const juce::Array<PresetManager::Preset>& bank() const { return processor->presetManager.factoryPresets; }

    // A voice still rendering a tail counts as active, so this is false only once every voice is
    // free.
    bool anyVoiceActive() const
    {
        for (int i = 0; i < processor->synth.getNumVoices(); ++i)
            if (processor->synth.getVoice (i)->isVoiceActive())
                return true;
        return false;
    }

    // heldPeak covers only the blocks while keys are down, and peak covers the whole run. finite
    // stays true only if every block was finite. released is set once at the end.
    struct Phase
    {
        float heldPeak = 0.0f;
        float peak = 0.0f;
        bool finite = true;
        bool released = false;
    };

    void accumulate (Phase& phase, const juce::AudioBuffer<float>& block, bool held)
    {
        const float blockPeak = peakOf (block);
        phase.peak = std::max (phase.peak, blockPeak);
        if (held)
            phase.heldPeak = std::max (phase.heldPeak, blockPeak);
        phase.finite = phase.finite && allFinite (block);
    }

    // Holds the notes for a while, lets them go and renders until every voice is free.
    Phase play (const std::vector<int>& notes)
    {
        // At 48000 Hz the held phase is the first block plus 74 more, 75 × 512 = 38400 samples.
        // The release limit allows up to about 1406 further blocks.
        constexpr int blockSize = 512;
        constexpr double heldSeconds = 0.8, releaseLimitSeconds = 15.0;
        Phase phase;

        juce::MidiBuffer on, off;
        for (int note : notes)
        {
            // Every note starts and ends at sample 0 of its block, at velocity 0.8.
            on.addEvent (noteOn (note, 0.8f), 0);
            off.addEvent (noteOff (note), 0);
        }

        accumulate (phase, renderBlock (blockSize, on), true);
        for (int done = blockSize; done < heldSeconds * sampleRate; done += blockSize)
            accumulate (phase, renderBlock (blockSize), true);

        // The note-off block already counts toward the release phase, so its level does not raise
        // heldPeak.
        accumulate (phase, renderBlock (blockSize, off), false);
        // Stops as soon as every voice is free. Hitting the 15 second limit instead leaves voices
        // busy, and released comes out false.
        for (int done = blockSize; done < releaseLimitSeconds * sampleRate && anyVoiceActive(); done += blockSize)
            accumulate (phase, renderBlock (blockSize), false);

        phase.released = ! anyVoiceActive();
        return phase;
    }
};
} // namespace

TEST_F (FactoryBankTest, HoldsTheSevenCategoriesWithUniqueNamesAndTheStartUpPreset)
{
    // 107 matches the category counts below: 24+21+21+16+11+9+5.
    ASSERT_EQ (bank().size(), 107);

    std::map<juce::String, int> counts;
    std::set<juce::String> uniqueNames;
    for (const auto& preset : bank())
    {
        ++counts[preset.category];
        uniqueNames.insert (preset.name);
        EXPECT_TRUE (preset.isFactory);
    }
    const std::map<juce::String, int> expected { { "Bass", 24 }, { "Lead", 21 }, { "Pad", 21 }, { "Sequence", 16 },
                                                 { "Keys", 11 }, { "FX", 9 },    { "Pluck", 5 } };
    EXPECT_EQ (counts, expected);
    EXPECT_EQ (uniqueNames.size(), 107u);

    // The start-up preset is looked up by name, so renaming it in the bank without updating the
    // processor fails here.
    const int startup = processor->presetManager.programIndexOf (OrviksynthAudioProcessor::startupPresetName);
    ASSERT_GE (startup, 0);
    EXPECT_EQ (bank()[startup].category, "Sequence");

    // Bank order: the categories in menu order.
    int lastCategory = 0;
    for (const auto& preset : bank())
    {
        // An unknown category gives -1, which fails against the starting 0. Indices may repeat but
        // never fall, so each category's presets are contiguous.
        const int category = PresetManager::categories.indexOf (preset.category);
        EXPECT_GE (category, lastCategory);
        lastCategory = category;
    }
}

TEST_F (FactoryBankTest, DocumentsComeFromSeveralGenerationsOfTheFormat)
{
    std::set<int> paramCounts;
    int crlf = 0, lf = 0;
    for (const auto& preset : bank())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto root = juce::parseXML (preset.xmlText);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "ZelvaronPreset");
        // Exactly these three attributes, in this order; an extra or reordered attribute fails.
        ASSERT_EQ (root->getNumAttributes(), 3);
        EXPECT_EQ (root->getAttributeName (0), "name");
        EXPECT_EQ (root->getAttributeName (1), "category");
        EXPECT_EQ (root->getAttributeName (2), "version");
        EXPECT_EQ (root->getAttributeValue (2), "1.2");

        const auto* state = root->getChildByName ("Parameters");
        ASSERT_NE (state, nullptr);
        // Only the distinct child counts are kept, and the bank must show exactly these four
        // sizes.
        paramCounts.insert (state->getNumChildElements());
        (preset.xmlText.contains ("\r\n") ? crlf : lf)++;
    }
    EXPECT_EQ (paramCounts, (std::set<int> { 129, 131, 135, 138 }));
    // 78 + 29 = 107, so every document uses one line-ending style or the other.
    EXPECT_EQ (crlf, 78);
    EXPECT_EQ (lf, 29);

    // A deflated archive with one read-me member besides the documents.
    const auto blob = zelv::resources::factoryPresetArchive();
    juce::MemoryInputStream stream (blob.data, blob.size, false);
    juce::ZipFile archive (stream);
    // 108 entries: the 107 documents plus the read-me.
    ASSERT_EQ (archive.getNumEntries(), 108);
    juce::int64 uncompressed = 0;
    int others = 0;
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        uncompressed += archive.getEntry (i)->uncompressedSize;
        others += archive.getEntry (i)->filename.endsWith (".zelvpreset") ? 0 : 1;
        // Every member sits at the archive's top level, with no folders.
        EXPECT_FALSE (archive.getEntry (i)->filename.containsChar ('/'));
    }
    EXPECT_EQ (others, 1);
    // The compressed blob must be less than a third of the uncompressed total.
    EXPECT_LT ((juce::int64) blob.size * 3, uncompressed);
}

// Every preset must sound for a held note and a chord, stay finite and within
// full scale, and free its voices after the keys are released.
TEST_F (FactoryBankTest, EveryPresetSoundsAndReleasesItsVoices)
{
    for (int i = 0; i < bank().size(); ++i)
    {
        const auto& preset = bank()[i];
        SCOPED_TRACE ((preset.category + " / " + preset.name).toStdString());
        processor->setCurrentProgram (i);
        ASSERT_EQ (processor->currentPresetName, preset.name);
        // Re-preparing after each program change starts every preset with empty effect buffers.
        prepare (48000.0, 512); // fresh effect tails for each preset

        // A single low note first, then a four-note chord.
        for (const auto& notes : std::vector<std::vector<int>> { { 48 }, { 60, 64, 67, 71 } })
        {
            const auto phase = play (notes);
            EXPECT_TRUE (phase.finite);
            EXPECT_LE (phase.peak, 1.0f);
            // A held peak at or below 0.01 counts as silent.
            EXPECT_GT (phase.heldPeak, 0.01f) << "silent";
            EXPECT_TRUE (phase.released) << "voices still busy after release";
        }
    }
}

#if defined(ZELVARON_PRESETBANK_TOOL) && defined(ZELVARON_PRESETS_DIR)
// The shipped documents are what the generator writes from the patch
// descriptions: a change to one without the other fails here.
TEST (FactoryBankGenerator, AuthoredBankEqualsTheShippedDocuments)
{
    // Runs the generator's author command into a temporary folder and compares its output file by
    // file, byte for byte, with the shipped documents.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());

    juce::ChildProcess tool;
    ASSERT_TRUE (
        tool.start (juce::StringArray { ZELVARON_PRESETBANK_TOOL, "author", folder.getFile().getFullPathName() }));
    const auto log = tool.readAllProcessOutput();
    // A failing run's output is attached to the message.
    ASSERT_EQ (tool.getExitCode(), 0u) << log;

    auto documentsUnder = [] (const juce::File& root)
    {
        std::map<juce::String, juce::File> documents;
        // Keyed by path relative to each root, so documents in subfolders are paired by their
        // place in the tree.
        for (const auto& file :
             root.findChildFiles (juce::File::findFiles, true, "*.zelvpreset", juce::File::FollowSymlinks::no))
            documents[file.getRelativePathFrom (root)] = file;
        return documents;
    };
    const auto authored = documentsUnder (folder.getFile());
    const auto shipped = documentsUnder (juce::File (ZELVARON_PRESETS_DIR));

    // The check runs both ways: a shipped file with no authored twin fails in this loop, and the
    // reverse fails in the next one.
    ASSERT_EQ (authored.size(), 107u);
    for (const auto& [path, file] : shipped)
        EXPECT_EQ (authored.count (path), 1u) << path << " is shipped but not authored";

    for (const auto& [path, file] : authored)
    {
        const auto other = shipped.find (path);
        if (other == shipped.end())
        {
            ADD_FAILURE() << path << " is authored but not shipped";
            continue;
        }
        juce::MemoryBlock a, b;
        ASSERT_TRUE (file.loadFileAsData (a) && other->second.loadFileAsData (b)) << path;
        // Raw bytes are compared, so line endings and whitespace have to match too.
        EXPECT_TRUE (a == b) << path << " differs from its generator's output";
    }
    folder.getFile().deleteRecursively();
}
#endif
