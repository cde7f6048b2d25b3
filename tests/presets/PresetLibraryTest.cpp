// The preset library: factory order, user folder scan, the two orderings,
// shadowing and the start-up lookup.

#include "presets/PresetTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace zelv::test;

namespace
{
// Builds a zip archive in memory with one entry per file name and text; the builder takes
// ownership of each stream, which keeps its own copy of the text, and every entry gets compression
// level 9 and the same fixed time.
juce::MemoryBlock makeArchive (const std::vector<std::pair<juce::String, juce::String>>& members)
{
    juce::ZipFile::Builder builder;
    for (const auto& [fileName, text] : members)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9, fileName,
                          juce::Time (2024, 0, 1, 0, 0, 0, 0, true));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

juce::String userDocument (const juce::String& name, const juce::String& category,
                           const juce::String& body = "<Parameters/>")
{
    // Puts name and category into the root attributes with version 1.2; the default body holds no
    // PARAM element.
    return presetDocument ("name=\"" + name + "\" category=\"" + category + "\" version=\"1.2\"", body);
}

// Same setup as the format tests: a processor is made before each test.
class PresetLibraryTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
    }

    PresetManager& presets() { return processor->presetManager; }
};
} // namespace

TEST_F (PresetLibraryTest, FactoryArchiveIsReadInFactoryOrder)
{
    // Ten members give eight presets: ReadMe.txt lacks the extension and f is not well-formed. d
    // shows the extension matches in any letter case, Nameless One takes its file name, h has no
    // category and g has a foreign root.
    const auto archive = makeArchive ({
        { "b.zelvpreset", userDocument ("Pad 10", "Pad") },
        { "ReadMe.txt", "not a preset" },
        { "a.zelvpreset", userDocument ("Pad 2", "Pad") },
        { "c.zelvpreset", userDocument ("Deep", "Bass") },
        { "d.ZELVPRESET", userDocument ("Strange", "Weird") },
        { "e.zelvpreset", userDocument ("Lower", "bass") },
        { "Nameless One.zelvpreset", presetDocument ("category=\"Keys\"", "<Parameters/>") },
        { "f.zelvpreset", "<broken><tags></mismatch>" },
        { "g.zelvpreset", presetDocument ("name=\"Alien\" category=\"FX\"", "", "\r\n", "Alien") },
        { "h.zelvpreset", presetDocument ("name=\"Uncategorised\"", "<Parameters/>") },
    });

    const auto bank = PresetManager::readFactoryArchive (archive.getData(), archive.getSize());

    // Unknown categories (letter case counts) first, then the seven in order, names naturally.
    const auto listed = names (bank);
    ASSERT_EQ (listed.size(), 8);
    // Weird and bass are both unknown categories, bass differing from Bass in letter case, and
    // their order relative to each other is left open.
    EXPECT_TRUE ((listed[0] == "Lower" && listed[1] == "Strange") || (listed[0] == "Strange" && listed[1] == "Lower"));
    EXPECT_EQ (listed[2], "Deep");
    // Pad 2 before Pad 10 shows natural order: 2 compares below 10 as a number, not character by
    // character.
    EXPECT_EQ (listed[3], "Pad 2");
    EXPECT_EQ (listed[4], "Pad 10");
    EXPECT_EQ (listed[5], "Nameless One");
    EXPECT_EQ (listed[6], "Alien"); // the root element is not checked here...
    EXPECT_EQ (listed[7], "Uncategorised");
    // The preset with no category is placed under FX.
    EXPECT_EQ (bank[7].category, "FX");
    for (const auto& preset : bank)
    {
        EXPECT_TRUE (preset.isFactory);
        // Factory presets have no file and keep their document text instead.
        EXPECT_EQ (preset.file, juce::File());
        EXPECT_TRUE (preset.xmlText.isNotEmpty());
    }

    // ...but loading checks it.
    EXPECT_TRUE (presets().load (bank[6]).isEmpty());
    // Pad 2, at index 3, has a proper root and loads under its name.
    EXPECT_EQ (presets().load (bank[3]), "Pad 2");

    // Bytes that are not a zip archive give an empty bank.
    EXPECT_TRUE (PresetManager::readFactoryArchive ("not a zip", 9).isEmpty());
}

TEST_F (PresetLibraryTest, WithoutUserPresetsTheListsAreTheFactoryBank)
{
    // No user folder exists yet, so both lists must be exactly the factory bank.
    ASSERT_FALSE (PresetManager::userFolder().exists());
    const auto& bank = presets().factoryPresets;

    const auto byName = presets().getAllByName();
    ASSERT_EQ (byName.size(), bank.size());
    for (int i = 1; i < byName.size(); ++i)
        EXPECT_LE (byName[i - 1].name.compareNatural (byName[i].name), 0) << byName[i].name;

    const auto menu = presets().getAllInMenuOrder();
    ASSERT_EQ (menu.size(), bank.size());
    // The category index must never fall going down the menu; a name missing from categories gives
    // -1 and fails against the starting 0.
    int lastCategory = 0;
    for (const auto& preset : menu)
    {
        const int category = PresetManager::categories.indexOf (preset.category);
        EXPECT_GE (category, lastCategory) << preset.name;
        lastCategory = category;
    }
}

TEST_F (PresetLibraryTest, UserPresetsSortNaturallyAndAreFoundInSubFolders)
{
    // Presets are found at any depth and inside a hidden folder; Other.xml has the wrong extension
    // and Broken an unfinished start tag, so neither is listed.
    writeUserFile ("Pad 10.zelvpreset", userDocument ("Pad 10", "Pad"));
    writeUserFile ("one/Pad 2.zelvpreset", userDocument ("Pad 2", "Pad"));
    writeUserFile ("one/two/three/pad 3.zelvpreset", userDocument ("pad 3", "Pad"));
    writeUserFile (".hidden/Hidden.zelvpreset", userDocument ("Hidden", "Pad"));
    writeUserFile ("Other.xml", userDocument ("Other", "Pad"));
    writeUserFile ("Broken.zelvpreset", "<ZelvaronPreset name=\"Broken\"");

    // Natural order ignoring letter case: Pad 2, pad 3, Pad 10.
    EXPECT_EQ (names (presets().getUserPresets()), juce::StringArray ({ "Hidden", "Pad 2", "pad 3", "Pad 10" }));
}

TEST_F (PresetLibraryTest, AUserPresetOfExactlyTheSameNameShadowsTheFactoryPreset)
{
    const auto& bank = presets().factoryPresets;
    ASSERT_FALSE (bank.isEmpty());
    const auto factoryName = bank.getReference (0).name;

    writeUserFile ("mine.zelvpreset", userDocument (factoryName, "Lead"));
    writeUserFile ("lower.zelvpreset", userDocument (factoryName.toLowerCase(), "Lead"));

    for (const auto& list : { presets().getAllByName(), presets().getAllInMenuOrder() })
    {
        // Bank plus one: the exact twin replaces the factory entry and the lower-case one is
        // added.
        EXPECT_EQ (list.size(), bank.size() + 1);
        int exact = 0;
        for (const auto& preset : list)
            if (preset.name == factoryName)
            {
                ++exact;
                EXPECT_FALSE (preset.isFactory);
                EXPECT_EQ (preset.category, "Lead");
            }
        EXPECT_EQ (exact, 1);
    }

    // A name differing only in letter case does not shadow; the factory entry stays ahead of it.
    juce::String other = factoryName + " Copy";
    // Rewriting mine.zelvpreset with another name removes the shadow, so the factory preset
    // returns and the list holds bank plus two.
    writeUserFile ("mine.zelvpreset", userDocument (other, "Lead"));
    const auto byName = presets().getAllByName();
    EXPECT_EQ (byName.size(), bank.size() + 2);
    int factoryAt = -1, lowerAt = -1;
    for (int i = 0; i < byName.size(); ++i)
    {
        if (byName[i].name == factoryName)
            factoryAt = i;
        if (byName[i].name == factoryName.toLowerCase())
            lowerAt = i;
    }
    ASSERT_GE (factoryAt, 0);
    EXPECT_TRUE (byName[factoryAt].isFactory);
    EXPECT_EQ (lowerAt, factoryAt + 1);
}

TEST_F (PresetLibraryTest, MenuOrderGroupsTheSevenCategoriesThenTheRest)
{
    // Weird and keys, in lower case, are not among the seven categories; the file with no category
    // falls back to FX.
    writeUserFile ("z.zelvpreset", userDocument ("Aardvark", "Weird"));
    writeUserFile ("y.zelvpreset", userDocument ("Zebra", "Bass"));
    writeUserFile ("x.zelvpreset", userDocument ("Middle", "keys"));
    writeUserFile ("w.zelvpreset", presetDocument ("name=\"No Category\"", "<Parameters/>"));

    const auto menu = presets().getAllInMenuOrder();
    const int count = menu.size();
    ASSERT_EQ (count, presets().factoryPresets.size() + 4);

    // Natural order within the unknown categories, after everything else.
    EXPECT_EQ (menu[count - 2].name, "Aardvark");
    // Aardvark, of Weird, comes before Middle, of keys: unknown categories are sorted together by
    // name, not grouped by category.
    EXPECT_EQ (menu[count - 1].name, "Middle");

    int zebra = -1, firstLead = -1, noCategory = -1, firstFx = -1;
    for (int i = 0; i < count; ++i)
    {
        if (menu[i].name == "Zebra")
            zebra = i;
        if (firstLead < 0 && menu[i].category == "Lead")
            firstLead = i;
        if (menu[i].name == "No Category")
            noCategory = i;
    }
    // The search stops before the last two entries, the unknown ones.
    for (int i = 0; i < count - 2; ++i)
        if (menu[i].category == "FX")
        {
            firstFx = i;
            break;
        }
    // Bass comes before Lead in the menu, and Zebra sorts after every other Bass preset.
    EXPECT_LT (zebra, firstLead); // the last Bass entry
    EXPECT_EQ (menu[zebra - 1].category, "Bass");
    EXPECT_GE (noCategory, firstFx); // listed with the FX presets
    EXPECT_EQ (menu[noCategory].category, "FX");
}

TEST_F (PresetLibraryTest, AFileIsReadAgainOnlyOnceItHasChanged)
{
    // Rewrites a file in place (the same file) and gives it the modification time `shift` seconds from its old one.
    const auto rewrite = [] (const juce::String& relativePath, const juce::String& text, int shift)
    {
        // Writing through the existing path with O_TRUNC keeps the same file; only its size and
        // contents change.
        const auto path = PresetManager::userFolder().getChildFile (relativePath).getFullPathName();
        struct stat before;
        ASSERT_EQ (::stat (path.toRawUTF8(), &before), 0);
        const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_TRUNC);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::write (fd, text.toRawUTF8(), text.getNumBytesAsUTF8()), (ssize_t) text.getNumBytesAsUTF8());
        ::close (fd);
        // The access time is kept and the modification time becomes the old one moved by shift
        // seconds, both set to the nanosecond by utimensat.
        timespec times[2] { before.st_atim, before.st_mtim };
        times[1].tv_sec += shift;
        ASSERT_EQ (::utimensat (AT_FDCWD, path.toRawUTF8(), times, 0), 0);
    };

    // Each step changes the folder, after which the listing must equal listed.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::StringArray listed;
    };
    // Alpha and Omega are both five letters, so the second step keeps the size and, with shift 0,
    // the time: Alpha staying proves the file was not read again. Omega Two changes only the size,
    // since shift 0 keeps the time already moved by one second.
    const Step steps[] = {
        { "first listing",
          []
          {
              writeUserFile ("a.zelvpreset", userDocument ("Alpha", "Pad"));
              writeUserFile ("b.zelvpreset", userDocument ("Beta", "Pad"));
          },
          { "Alpha", "Beta" } },
        { "same size and time: not read again",
          [&] { rewrite ("a.zelvpreset", userDocument ("Omega", "Pad"), 0); },
          { "Alpha", "Beta" } },
        { "another time", [&] { rewrite ("a.zelvpreset", userDocument ("Omega", "Pad"), 1); }, { "Beta", "Omega" } },
        { "another size",
          [&] { rewrite ("a.zelvpreset", userDocument ("Omega Two", "Pad"), 0); },
          { "Beta", "Omega Two" } },
        { "added",
          [] { writeUserFile ("sub/c.zelvpreset", userDocument ("Carrot", "Pad")); },
          { "Beta", "Carrot", "Omega Two" } },
        { "removed",
          [] { PresetManager::userFolder().getChildFile ("b.zelvpreset").deleteFile(); },
          { "Carrot", "Omega Two" } },
        { "damaged past its start tag: listed from that tag",
          [] { writeUserFile ("d.zelvpreset", "<ZelvaronPreset name=\"Damaged\"><Parameters><PARAM"); },
          { "Carrot", "Damaged", "Omega Two" } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        // Listing again after each change is what makes the manager look at the files anew.
        EXPECT_EQ (names (presets().getUserPresets()), step.listed);
    }

    // The damaged one does not load, and changes nothing.
    const auto before = normalisedValues (*processor);
    // Only the damaged entry is loaded; it must fail and leave the snapshot untouched.
    for (const auto& preset : presets().getUserPresets())
    {
        if (preset.name == "Damaged")
        {
            EXPECT_TRUE (presets().load (preset).isEmpty());
        }
    }
    EXPECT_EQ (normalisedValues (*processor), before);
}

TEST_F (PresetLibraryTest, LoadingAFileDeletedSinceTheListWasMadeChangesNothing)
{
    const auto file = writeUserFile ("Gone.zelvpreset",
                                     userDocument ("Gone", "Pad", parametersElement ({ { "osc1_level", "0.1" } })));
    const auto user = presets().getUserPresets();
    ASSERT_EQ (user.size(), 1);
    // The list entry outlives its file.
    ASSERT_TRUE (file.deleteFile());

    // A non-default value shows whether the failed load reset anything.
    setParam ("osc1_level", 0.77f);
    const auto before = normalisedValues (*processor);
    EXPECT_TRUE (presets().load (user[0]).isEmpty());
    EXPECT_EQ (normalisedValues (*processor), before);
}

TEST_F (PresetLibraryTest, StartUpLoadsTheStartUpPresetAndItsProgram)
{
    const juce::String startup = OrviksynthAudioProcessor::startupPresetName;
    // The processor made in SetUp has already run its start-up step, so it must already name and
    // select the start-up preset.
    const int index = presets().programIndexOf (startup);
    ASSERT_GE (index, 0) << "the start-up preset is in the factory bank";
    EXPECT_EQ (presets().factoryPresets.getReference (index).category, "Sequence");
    EXPECT_EQ (processor->currentPresetName, startup);
    EXPECT_EQ (processor->currentProgram, index);

    // Loading the same factory entry again from defaults must give exactly the values start-up
    // produced.
    const auto afterStartUp = normalisedValues (*processor);
    setAllToDefaults (*processor);
    EXPECT_EQ (presets().load (presets().factoryPresets.getReference (index)), startup);
    EXPECT_EQ (normalisedValues (*processor), afterStartUp);
}

TEST_F (PresetLibraryTest, AUserPresetWithTheStartUpNameIsLoadedInstead)
{
    const juce::String startup = OrviksynthAudioProcessor::startupPresetName;
    // A user preset carrying the start-up name that sets only the cutoff.
    writeUserFile ("Custom Start.zelvpreset",
                   userDocument (startup, "Sequence", parametersElement ({ { "filter_cutoff", "321.0" } })));

    // The user file must exist before this processor is made, since the start-up preset is already
    // loaded once makeProcessor returns.
    auto& fresh = makeProcessor();
    EXPECT_EQ (fresh.currentPresetName, startup);
    EXPECT_EQ (fresh.currentProgram, fresh.presetManager.programIndexOf (startup));
    EXPECT_NEAR (param ("filter_cutoff"), 321.0f, 0.01f);
    // osc1_level's default is 1.0, as the empty Parameters case of the format tests also expects.
    EXPECT_NEAR (param ("osc1_level"), 1.0f, 1.0e-6f); // everything else at its default
}

TEST_F (PresetLibraryTest, StartUpStepWithAMissingOrRepeatedStartUpPreset)
{
    const juce::String startup = OrviksynthAudioProcessor::startupPresetName;
    // Puts the processor back to defaults, the name Init and program 0 before each start-up step.
    auto startFresh = [this]
    {
        setAllToDefaults (*processor);
        processor->currentPresetName = "Init";
        processor->currentProgram = 0;
    };

    // A bank without the start-up preset: nothing loads, "Init", program 0, defaults.
    const auto without = makeArchive (
        { { "a.zelvpreset", userDocument ("Other", "Sequence", parametersElement ({ { "osc1_level", "0.25" } })) } });
    // The manager's bank is replaced directly, so loadStartupPreset searches only this archive.
    presets().factoryPresets = PresetManager::readFactoryArchive (without.getData(), without.getSize());
    startFresh();
    const auto defaults = normalisedValues (*processor);
    processor->loadStartupPreset();
    EXPECT_EQ (processor->currentPresetName, "Init");
    EXPECT_EQ (processor->currentProgram, 0);
    EXPECT_EQ (normalisedValues (*processor), defaults);

    // The name twice in the bank: the program index is the later entry's.
    const auto twice = makeArchive ({
        { "a.zelvpreset", userDocument (startup, "Sequence", parametersElement ({ { "osc1_level", "0.25" } })) },
        { "b.zelvpreset", userDocument ("Between", "Sequence") },
        { "c.zelvpreset", userDocument (startup, "FX", parametersElement ({ { "osc1_level", "0.5" } })) },
    });
    // Entries a and c both carry the start-up name, in Sequence and FX, and b only stands between
    // them; factory order gives index 2 to c, yet the loaded value, 0.25, is a's.
    presets().factoryPresets = PresetManager::readFactoryArchive (twice.getData(), twice.getSize());
    ASSERT_EQ (presets().factoryPresets.size(), 3);
    startFresh();
    processor->loadStartupPreset();
    EXPECT_EQ (processor->currentPresetName, startup);
    EXPECT_EQ (processor->currentProgram, presets().programIndexOf (startup));
    EXPECT_EQ (processor->currentProgram, 2);
    EXPECT_EQ (presets().factoryPresets.getReference (2).category, "FX") << "factory order puts FX after Sequence";
    EXPECT_NEAR (param ("osc1_level"), 0.25f, 1.0e-6f) << "menu order loads the first entry: the Sequence one";
}

TEST_F (PresetLibraryTest, EveryFolderIsWalkedOnceWhateverLinksLeadToIt)
{
    // Links back to the folder through another spelling of its path (an alias of
    // the music folder), a plain link up the tree, and a linked folder elsewhere.
    const auto folder = PresetManager::userFolder();
    writeUserFile ("Good.zelvpreset", presetDocument ("name=\"Good\"", "<Parameters/>"));
    writeUserFile ("sub/Inner.zelvpreset", presetDocument ("name=\"Inner\"", "<Parameters/>"));
    // viaAlias spells the user folder's path through MusicAlias, so links a and b both lead back
    // to the folder itself.
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    const auto alias = music.getSiblingFile ("MusicAlias");
    ASSERT_TRUE (music.createSymbolicLink (alias, true));
    const auto viaAlias = alias.getChildFile ("Ombrisk/Zelvaron/Presets");
    ASSERT_TRUE (viaAlias.createSymbolicLink (folder.getChildFile ("a"), true));
    ASSERT_TRUE (viaAlias.createSymbolicLink (folder.getChildFile ("b"), true));
    // sub/up points at its parent, the user folder again.
    ASSERT_EQ (::symlink ("..", folder.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);

    const auto elsewhere = home->folder().getChildFile ("Elsewhere");
    elsewhere.createDirectory();
    elsewhere.getChildFile ("Outside.zelvpreset")
        .replaceWithText (presetDocument ("name=\"Outside\"", "<Parameters/>"));
    // A linked folder outside the user folder is walked too, as Outside in the expected list
    // shows.
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("linked"), true));

    // The five-second bound catches a walk that keeps going round the links.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto listed = names (presets().getUserPresets());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
    // Each preset appears once, despite the several paths that reach Good and Inner.
    EXPECT_EQ (listed, juce::StringArray ({ "Good", "Inner", "Outside" }));
}
