// Replays every fuzzing finding and every corpus file through the readers'
// entry points in the normal build: nothing crashes or hangs, each finding is
// refused by the reader it was found in, and the shipped seeds stay readable.
// (The link-loop finding is a folder layout, not a file: PresetLibraryTest
// builds it.)

#include "fuzz/FuzzEntryPoints.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <map>

namespace
{
const juce::File fuzzFolder { ZELVARON_FUZZ_DIR };

// Which reader each finding was found in, by its extension.
const std::map<juce::String, juce::String> readerOfExtension {
    { ".zelvpreset", "preset" }, { ".xml", "preset" },  { ".state", "state" }, { ".zip", "archive" },
    { ".json", "layout" },       { ".gif", "picture" }, { ".jpg", "picture" }, { ".ttf", "font" },
};

zelv::fuzz::EntryPoint readerNamed (const juce::String& name)
{
    for (const auto& reader : zelv::fuzz::readers)
        if (name == reader.name)
            return reader.read;
    return nullptr;
}

juce::Array<juce::File> filesIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    files.sort();
    return files;
}

// Runs the bytes through a reader; fails the test when it takes far too long.
bool replay (zelv::fuzz::EntryPoint read, const juce::MemoryBlock& bytes, const juce::String& label)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const bool accepted = read (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 20000.0) << label << " took too long";
    return accepted;
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}
} // namespace

TEST (FindingsReplay, EachFindingIsRefusedByItsReader)
{
    const zelv::fuzz::ScopedRig rig;
    const auto findings = filesIn (fuzzFolder.getChildFile ("findings"));
    ASSERT_GE (findings.size(), 23);

    for (const auto& file : findings)
    {
        SCOPED_TRACE (file.getFileName());
        if (file.hasFileExtension (".sh"))
            continue;

        const auto found = readerOfExtension.find (file.getFileExtension());
        ASSERT_NE (found, readerOfExtension.end()) << "no reader for this finding";
        EXPECT_FALSE (replay (readerNamed (found->second), contentsOf (file), file.getFileName()));
    }
}

TEST (FindingsReplay, NoReaderFallsOverAnyFinding)
{
    const zelv::fuzz::ScopedRig rig;
    for (const auto& file : filesIn (fuzzFolder.getChildFile ("findings")))
    {
        const auto bytes = contentsOf (file);
        for (const auto& reader : zelv::fuzz::readers)
            replay (reader.read, bytes, file.getFileName() + " as " + reader.name);
    }
}

TEST (FindingsReplay, CorpusReplaysAndShippedSeedsStayReadable)
{
    const zelv::fuzz::ScopedRig rig;
    for (const auto& reader : zelv::fuzz::readers)
    {
        const auto files = filesIn (fuzzFolder.getChildFile ("corpus").getChildFile (reader.name));
        EXPECT_FALSE (files.isEmpty()) << reader.name;

        for (const auto& file : files)
        {
            const bool accepted = replay (reader.read, contentsOf (file), file.getFileName());
            if (file.getFileName().startsWith ("shipped-"))
            {
                EXPECT_TRUE (accepted) << reader.name << ": " << file.getFileName();
            }
        }
    }
}
