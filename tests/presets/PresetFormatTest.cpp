// The preset document: writer, reader and the unsafe inputs the reader must survive.

#include "presets/PresetDocument.h"
#include "presets/PresetTestSupport.h"
#include "parameters/Parameters.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <functional>

using namespace zelv::test;

namespace
{
// Fixture for the preset document tests: each test gets a processor whose preset manager writes to
// and reads from the user folder, plus helpers that set and read parameters in plain units.
class PresetFormatTest : public ProcessorFixture
{
protected:
    // The base SetUp runs first, then makeProcessor builds the processor that every helper below
    // reaches through processor.
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
    }

    // All saving, listing and loading in these tests goes through this one manager, which the
    // processor holds.
    PresetManager& presets() { return processor->presetManager; }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        // Looks the id up in the processor's parameter store; the EXPECT names the id when the
        // lookup finds nothing.
        auto* p = processor->apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float defaultOf (const juce::String& id)
    {
        auto& p = parameter (id);
        // The default is held normalised, 0 to 1; converting it through the parameter's range
        // gives the plain value the tests compare against.
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    // Distinct, non-default values for a few parameters of each kind.
    void setSentinels()
    {
        // Each value differs from that parameter's default and from standardBody's value, so a
        // reader case can tell a value read from the document from one reset to its default or one
        // left alone; ReaderCases relies on 1234, 0.33 and 6 meaning untouched.
        setParam ("filter_cutoff", 1234.0f);
        setParam ("osc1_level", 0.33f);
        setParam ("osc2_wave", 4.0f);
        setParam ("unison_voices", 6.0f);
        setParam ("sub_on", 1.0f);
        setParam ("mod3_dest", 7.0f);
    }

    // lineEnd separates the PARAM lines, so the same six values can be written with CR LF, as the
    // writer does, or with bare LF.
    static juce::String standardBody (const char* lineEnd = "\r\n")
    {
        return parametersElement ({ { "filter_cutoff", "800.0" },
                                    { "osc1_level", "0.5" },
                                    { "osc2_wave", "3.0" },
                                    { "unison_voices", "4.0" },
                                    { "sub_on", "0.0" },
                                    { "mod3_dest", "12.0" } },
                                  lineEnd);
    }
};

// Writes depth opening tags and then depth closing tags, e.g. depth 2 gives <a><a></a></a>; with
// 60000 it builds documents that must not load.
juce::String deeplyNested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST_F (PresetFormatTest, SaveAndLoadRestoreEveryParameterExactly)
{
    // A fixed seed gives the same random values on every run, so a failure can be reproduced.
    juce::Random random (2024);
    randomise (*processor, random);

    // Plain values are kept in getParameters order, the same order the check below walks by index.
    std::vector<float> saved;
    for (auto* p : processor->getParameters())
        saved.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->convertFrom0to1 (p->getValue()));

    // Leading and trailing spaces are trimmed, so the preset is listed, and its file named, as
    // Round Trip.
    ASSERT_TRUE (presets().saveUserPreset ("  Round Trip  ", "Keys").wasOk());
    // Resetting before the load means every matching value below must have come from the file.
    setAllToDefaults (*processor);

    const auto user = presets().getUserPresets();
    ASSERT_EQ (user.size(), 1);
    EXPECT_EQ (user[0].name, "Round Trip");
    EXPECT_EQ (user[0].category, "Keys");
    EXPECT_EQ (user[0].file, PresetManager::userFolder().getChildFile ("Round Trip.zelvpreset"));
    EXPECT_EQ (presets().load (user[0]), "Round Trip");

    const auto& params = processor->getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        const float plain = ranged->convertFrom0to1 (ranged->getValue());
        // The tolerance is a millionth of the value plus 1e-7, e.g. 1234.5 allows about 0.0012346
        // and 0 allows only 1e-7, so the text form must keep nearly full float precision.
        EXPECT_NEAR (plain, saved[(size_t) i], std::abs (saved[(size_t) i]) * 1.0e-6f + 1.0e-7f) << ranged->paramID;
        // Stepped parameters, with an interval of 1 or more, must come back exactly equal.
        if (ranged->getNormalisableRange().interval >= 1.0f)
        {
            EXPECT_EQ (plain, saved[(size_t) i]) << ranged->paramID;
        }
    }
}

TEST_F (PresetFormatTest, WrittenDocumentHasTheFixedLayoutAndNoStateProperties)
{
    // A restored plugin state puts the editor size and preset name into the store's tree.
    juce::MemoryBlock block;
    processor->editorWidth = 1200;
    processor->getStateInformation (block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    // Confirms the tree really holds a state-only property, so the absence checks on the saved
    // document below prove something.
    ASSERT_TRUE (processor->apvts.state.hasProperty ("editorWidth"));

    // The slash, colon and quotes test both file-name cleaning and attribute escaping: the file
    // becomes AB Layout while the name attribute reads back unchanged.
    ASSERT_TRUE (presets().saveUserPreset ("A/B: \"Layout\"", "Pad").wasOk());
    const auto file = PresetManager::userFolder().getChildFile ("AB Layout.zelvpreset");
    ASSERT_TRUE (file.existsAsFile());

    const auto text = file.loadFileAsString();
    // The document opens with the UTF-8 declaration, an empty line and then the root tag, each
    // line ending in CR LF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZelvaronPreset"));
    EXPECT_TRUE (text.endsWith ("</ZelvaronPreset>\r\n"));
    // Once every CR LF is removed no LF may remain, so no line ends in a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    // Exactly three root attributes in the fixed order name, category, version, checked by index.
    ASSERT_EQ (root->getNumAttributes(), 3);
    EXPECT_EQ (root->getAttributeName (0), "name");
    EXPECT_EQ (root->getAttributeValue (0), "A/B: \"Layout\"");
    EXPECT_EQ (root->getAttributeName (1), "category");
    EXPECT_EQ (root->getAttributeValue (1), "Pad");
    EXPECT_EQ (root->getAttributeName (2), "version");
    EXPECT_EQ (root->getAttributeValue (2), "1.2");

    ASSERT_EQ (root->getNumChildElements(), 1);
    const auto* state = root->getChildElement (0);
    EXPECT_EQ (state->getTagName(), "Parameters");
    EXPECT_FALSE (state->hasAttribute ("editorWidth"));
    EXPECT_FALSE (state->hasAttribute ("editorHeight"));
    EXPECT_FALSE (state->hasAttribute ("presetName"));
    // One child per parameter and none for the state-only properties.
    ASSERT_EQ (state->getNumChildElements(), zelv::params::numParameters);

    juce::String previous;
    for (auto* param : state->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        const auto id = param->getStringAttribute ("id");
        // Comparing each id with the one before, starting from the empty string, checks strictly
        // ascending order, which also rules out a repeated id.
        EXPECT_GT (id, previous) << "ids ascend";
        previous = id;
        EXPECT_TRUE (param->hasAttribute ("value"));
    }
}

TEST_F (PresetFormatTest, ReaderCases)
{
    // One reader input; expected lists plain values checked after the load whether or not it
    // succeeded.
    struct Case
    {
        const char* label;
        juce::String text;
        const char* expectedName; // nullptr: the load fails and nothing changes
        std::vector<std::pair<const char*, float>> expected = {};
        // This default file name is why the empty and blank name cases expect the name case.
        const char* fileName = "case.zelvpreset";
    };

    // Shared metadata for the cases that only vary the body, so they all expect the name Reader.
    const auto meta = juce::String ("name=\"Reader\" category=\"Lead\" version=\"1.2\"");
    // Expected values equal to a default, such as filter_cutoff 5000 or osc2_wave 2, show that a
    // parameter absent from the document was reset; the sentinels 1234, 0.33 and 6 show nothing
    // was applied; filter_cutoff 20 shows a missing or unreadable value read as 0 and brought into
    // range. 1e39 counts as non-finite because it exceeds the largest float, about 3.4e38. The DTD
    // case drops presetDocument's own declaration and puts one with a DOCTYPE in front.
    const std::vector<Case> cases {
        { "CR LF line ends",
          presetDocument (meta, standardBody()),
          "Reader",
          { { "filter_cutoff", 800.0f },
            { "osc1_level", 0.5f },
            { "osc2_wave", 3.0f },
            { "unison_voices", 4.0f },
            { "sub_on", 0.0f },
            { "mod3_dest", 12.0f } } },
        { "LF line ends",
          presetDocument (meta, standardBody ("\n"), "\n"),
          "Reader",
          { { "filter_cutoff", 800.0f }, { "osc2_wave", 3.0f }, { "mod3_dest", 12.0f } } },
        { "attributes in another order",
          presetDocument ("version=\"1.2\" category=\"Lead\" name=\"Reader\"", standardBody()),
          "Reader",
          { { "filter_cutoff", 800.0f }, { "unison_voices", 4.0f } } },
        { "tags in other letter case",
          presetDocument (meta,
                          "<parameters><param id=\"filter_cutoff\" value=\"800.0\"/>"
                          "<Param id=\"osc1_level\" value=\"0.5\"/></parameters>",
                          "\r\n", "zelvaronPRESET"),
          "Reader",
          { { "filter_cutoff", 800.0f }, { "osc1_level", 0.5f } } },
        { "duplicate ids: the last one wins",
          presetDocument (meta, parametersElement ({ { "filter_cutoff", "800.0" }, { "filter_cutoff", "300.0" } })),
          "Reader",
          { { "filter_cutoff", 300.0f } } },
        { "missing id sets nothing, missing value gives 0 brought into range",
          presetDocument (meta, "<Parameters><PARAM value=\"0.5\"/><PARAM id=\"filter_cutoff\"/>"
                                "<PARAM id=\"osc1_level\"/></Parameters>"),
          "Reader",
          { { "filter_cutoff", 20.0f }, { "osc1_level", 0.0f }, { "osc2_wave", 2.0f } } },
        { "obsolete ids are ignored",
          presetDocument (meta, parametersElement ({ { "filter_slope", "1.0" },
                                                     { "fx_reverb_reverse", "1.0" },
                                                     { "fx_reverb_type", "2.0" },
                                                     { "osc1_level", "0.5" } })),
          "Reader",
          { { "osc1_level", 0.5f }, { "filter_cutoff", 5000.0f } } },
        { "other children of the state are skipped",
          presetDocument (meta, "<Parameters><OTHER id=\"osc1_level\" value=\"0.1\"/>"
                                "<PARAM id=\"osc1_level\" value=\"0.5\"/></Parameters>"),
          "Reader",
          { { "osc1_level", 0.5f } } },
        { "only the first state element counts",
          presetDocument (meta, parametersElement ({ { "osc1_level", "0.5" } })
                                    + parametersElement ({ { "osc1_level", "0.2" } })),
          "Reader",
          { { "osc1_level", 0.5f } } },
        { "empty Parameters sets every default",
          presetDocument (meta, "<Parameters/>"),
          "Reader",
          { { "filter_cutoff", 5000.0f },
            { "osc1_level", 1.0f },
            { "osc2_wave", 2.0f },
            { "unison_voices", 1.0f },
            { "sub_on", 0.0f },
            { "mod3_dest", 42.0f } } },
        { "missing Parameters changes nothing",
          presetDocument (meta, "<Other/>"),
          "Reader",
          { { "filter_cutoff", 1234.0f }, { "osc1_level", 0.33f }, { "unison_voices", 6.0f } } },
        { "missing name takes the file name",
          presetDocument ("category=\"Lead\"", standardBody()),
          "From File",
          { { "filter_cutoff", 800.0f } },
          "From File.zelvpreset" },
        { "empty name: the file name",
          presetDocument ("name=\"\" category=\"Lead\"", standardBody()),
          "case",
          { { "filter_cutoff", 800.0f } } },
        { "blank name: the file name",
          presetDocument ("name=\" \t \" category=\"Lead\"", standardBody()),
          "case",
          { { "filter_cutoff", 800.0f } } },
        { "blank name and a file named only by its extension: no name to show, nothing loads",
          presetDocument ("name=\" \"", standardBody()),
          nullptr,
          {},
          ".zelvpreset" },
        { "non-finite numbers read as no number",
          presetDocument (meta, parametersElement ({ { "filter_cutoff", "nan" },
                                                     { "osc1_level", "inf" },
                                                     { "osc1_pan", "-inf" },
                                                     { "fx_delay_time", "1e999" },
                                                     { "attack", "1e39" },
                                                     { "osc2_level", "0.25" } })),
          "Reader",
          { { "filter_cutoff", 20.0f },
            { "osc1_level", 0.0f },
            { "osc1_pan", 0.0f },
            { "fx_delay_time", 0.01f },
            { "attack", 0.001f },
            { "osc2_level", 0.25f } } },
        { "digit runs that overflow JUCE's number reader",
          presetDocument (meta,
                          parametersElement ({ { "filter_cutoff", "1e99999999999" },
                                               { "osc1_level", "1e-99999999999" },
                                               { "osc1_pan", "0." + juce::String::repeatedString ("0", 5000) + "5" },
                                               { "osc2_level", juce::String::repeatedString ("9", 400) },
                                               { "fx_delay_time", "  0.5xyz" } })),
          "Reader",
          { { "filter_cutoff", 20.0f },
            { "osc1_level", 0.0f },
            { "osc1_pan", 0.0f },
            { "osc2_level", 0.0f },
            { "fx_delay_time", 0.5f } } },
        { "foreign root", presetDocument (meta, standardBody(), "\r\n", "SomethingElse"), nullptr },
        { "unparsable", "<ZelvaronPreset name=\"Broken\"><Parameters>", nullptr },
        { "not XML at all", juce::String::fromUTF8 ("\x01\x02 plain bytes \xc3\xbf\xc3\xbe"), nullptr },
        { "empty file", "", nullptr },
        { "nested far too deeply", presetDocument (meta, "<Parameters>" + deeplyNested (60000) + "</Parameters>"),
          nullptr },
        { "declares a DTD",
          "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"&a;&a;\">]>"
              + presetDocument (meta, "<Parameters><PARAM id=\"osc1_level\" value=\"&a;\"/></Parameters>")
                    .fromFirstOccurrenceOf ("?>", false, false),
          nullptr },
    };

    for (const auto& c : cases)
    {
        // Adds the case label to every failure reported inside this iteration.
        SCOPED_TRACE (c.label);
        // Each case starts from defaults plus sentinels, so no result depends on the case before
        // it.
        setAllToDefaults (*processor);
        setSentinels();
        // A snapshot of every normalised value, compared as a whole when the case must fail.
        const auto before = normalisedValues (*processor);

        const auto file = writeUserFile (c.fileName, c.text);
        // The load reads the written file through a user entry for it and returns the preset name,
        // empty on failure.
        const auto loaded = presets().load (userEntry (file));

        if (c.expectedName == nullptr)
        {
            EXPECT_TRUE (loaded.isEmpty());
            // A failed load must apply no value at all, not even some of them.
            EXPECT_EQ (normalisedValues (*processor), before);
        }
        else
        {
            EXPECT_EQ (loaded, c.expectedName);
        }

        // The tolerance is 1e-4 of the value with a floor of 1e-4, e.g. 800 allows 0.08 and 0.5
        // allows 1e-4.
        for (const auto& [id, value] : c.expected)
            EXPECT_NEAR (param (id), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
        // Whatever the input, no parameter may hold NaN or infinity afterwards.
        for (auto* p : processor->getParameters())
            EXPECT_TRUE (std::isfinite (p->getValue()));

        // Deleting the file keeps the next case from finding it in the user folder.
        file.deleteFile();
    }
}

TEST_F (PresetFormatTest, MetadataFallbacksOfTheUserScan)
{
    // Each file tests one fallback: no name takes the file name, no category gives FX, and a
    // foreign root or an empty name with nothing before the extension keeps the file out of the
    // list.
    writeUserFile ("Nameless.zelvpreset", presetDocument ("category=\"Pad\"", "<Parameters/>"));
    writeUserFile ("Uncategorised.zelvpreset", presetDocument ("name=\"No Category\"", "<Parameters/>"));
    writeUserFile ("Foreign.zelvpreset", presetDocument ("name=\"Foreign\"", "<Parameters/>", "\r\n", "Other"));
    copyFixtureToUserFolder ("empty-name.zelvpreset"); // name="" category="FX"
    writeUserFile ("Blank.zelvpreset", presetDocument ("name=\"  \" category=\"Keys\"", "<Parameters/>"));
    writeUserFile (".zelvpreset", presetDocument ("name=\"\"", "<Parameters/>")); // nothing to go by

    const auto user = presets().getUserPresets();
    // The order ignores letter case: empty-name sorts between Blank and Nameless.
    ASSERT_EQ (names (user), juce::StringArray ({ "Blank", "empty-name", "Nameless", "No Category" }));
    // Categories line up with the names above: Blank keeps Keys, empty-name has FX from its
    // fixture, Nameless keeps Pad and No Category falls back to FX.
    const char* const categories[] = { "Keys", "FX", "Pad", "FX" };
    for (int i = 0; i < user.size(); ++i)
    {
        EXPECT_EQ (user[i].category, categories[i]);
        EXPECT_FALSE (user[i].isFactory);
    }
}

TEST_F (PresetFormatTest, WriterRefusesNamesWithoutALegalFileName)
{
    // Empty, blank and symbol-only names must all be refused with the one fixed message, and no
    // file may reach the folder.
    for (const char* name : { "", "   ", "\t\n", "/\\:*?\"<>|", " #@ " })
    {
        SCOPED_TRACE (name);
        const auto result = presets().saveUserPreset (name, "Pad");
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Nome del preset vuoto");
    }
    EXPECT_TRUE (filesInUserFolder().isEmpty());
}

TEST_F (PresetFormatTest, WriterReportsAFolderThatCannotBeCreated)
{
    // A plain file where a folder of the path must go.
    const auto blocker = PresetManager::userFolder().getParentDirectory();
    // The grandparent must exist so that the plain file can be written where the parent folder
    // belongs.
    blocker.getParentDirectory().createDirectory();
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    // The save cannot create the user folder beneath a plain file.
    const auto result = presets().saveUserPreset ("Blocked", "Pad");
    EXPECT_TRUE (result.failed());
    EXPECT_FALSE (result.getErrorMessage().isEmpty());
    // The error must be its own and not the empty-name message.
    EXPECT_NE (result.getErrorMessage(), "Nome del preset vuoto");
    // The blocking file is left as it was.
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST_F (PresetFormatTest, WriterReportsATargetThatCannotBeWritten)
{
    // Every file name the preset could take is a folder.
    const auto folder = PresetManager::userFolder();
    folder.getChildFile ("Taken.zelvpreset").createDirectory();
    // Taken (2) to Taken (999) are folders too, so together with Taken.zelvpreset 999 names are
    // blocked.
    for (int n = 2; n <= 999; ++n)
        folder.getChildFile ("Taken (" + juce::String (n) + ").zelvpreset").createDirectory();

    const auto result = presets().saveUserPreset ("Taken", "Pad");
    EXPECT_TRUE (result.failed());
    // The message names the unnumbered path Taken.zelvpreset.
    EXPECT_EQ (result.getErrorMessage(),
               "Impossibile scrivere " + folder.getChildFile ("Taken.zelvpreset").getFullPathName());
    // Folders named like presets are not listed, so nothing shows.
    EXPECT_TRUE (presets().getUserPresets().isEmpty());
}

TEST_F (PresetFormatTest, SavingTwiceUnderOneNameReplacesTheFile)
{
    setParam ("filter_cutoff", 500.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Twice", "Bass").wasOk());
    setParam ("filter_cutoff", 900.0f);
    // The trailing space is trimmed, so this saves under Twice again and replaces the first file
    // with the new category and cutoff.
    ASSERT_TRUE (presets().saveUserPreset ("Twice ", "Lead").wasOk());

    const auto user = presets().getUserPresets();
    ASSERT_EQ (user.size(), 1);
    EXPECT_EQ (user[0].category, "Lead");
    // Moving the cutoff away first means the 900 below must come from the file.
    setParam ("filter_cutoff", 100.0f);
    presets().load (user[0]);
    EXPECT_NEAR (param ("filter_cutoff"), 900.0f, 0.01f);
}

TEST_F (PresetFormatTest, SavingUnderTheNameOfAUserPresetReplacesItsFileWhereItLies)
{
    // The last case saves under the first factory preset's name.
    const auto factoryName = presets().factoryPresets.getFirst().name;
    struct Case
    {
        const char* label;
        std::function<void()> place;
        juce::String saved;
        juce::String written; // relative to the user folder
        int files; // in the user folder afterwards
    };
    // Returns a step that writes a user preset with only a name attribute at the given path.
    const auto userFile = [] (const char* path, const char* name)
    { return [=] { writeUserFile (path, presetDocument (juce::String ("name=\"") + name + "\"", "<Parameters/>")); }; };
    // written is where the save must land and files how many preset files the folder holds
    // afterwards: an existing user preset of the same name, letter case included, is overwritten
    // where it lies, and any other name gets a new file at the top of the folder.
    const Case cases[] = {
        { "in a sub-folder", [] { copyFixtureToUserFolder ("subfolder-preset/Sub"); }, "Foo", "Sub/Foo.zelvpreset", 1 },
        { "in a file named otherwise", userFile ("Other Name.zelvpreset", "Foo"), "Foo", "Other Name.zelvpreset", 1 },
        { "a new name goes to the top", userFile ("Sub/Foo.zelvpreset", "Foo"), "Bar", "Bar.zelvpreset", 2 },
        { "letter case counts", userFile ("Sub/foo.zelvpreset", "foo"), "Foo", "Foo.zelvpreset", 2 },
        { "a factory preset's name goes to the top", [] {}, factoryName,
          juce::File::createLegalFileName (factoryName) + ".zelvpreset", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each case starts from an empty user folder.
        PresetManager::userFolder().deleteRecursively();
        c.place();
        setParam ("filter_cutoff", 777.0f);
        ASSERT_TRUE (presets().saveUserPreset (c.saved, "Lead").wasOk());

        EXPECT_EQ (filesInUserFolder().size(), c.files);
        const auto byName = presets().getAllByName();
        // The combined list must hold the saved name exactly once and as a user entry, so a
        // factory preset of that name is shadowed rather than listed beside it.
        const auto saved = std::find_if (byName.begin(), byName.end(), [&] (auto& p) { return p.name == c.saved; });
        ASSERT_NE (saved, byName.end());
        EXPECT_EQ (std::count_if (byName.begin(), byName.end(), [&] (auto& p) { return p.name == c.saved; }), 1);
        EXPECT_FALSE (saved->isFactory);
        EXPECT_EQ (saved->category, "Lead");
        EXPECT_EQ (saved->file, PresetManager::userFolder().getChildFile (c.written));

        // The cutoff is moved away so the 777 after the load must come from the saved file.
        setParam ("filter_cutoff", 100.0f);
        EXPECT_EQ (presets().load (*saved), c.saved);
        EXPECT_NEAR (param ("filter_cutoff"), 777.0f, 0.01f);
    }
}

TEST_F (PresetFormatTest, ANameWhoseFileNameCollidesKeepsThePresetOfTheOtherName)
{
    setParam ("osc1_level", 0.2f);
    // A/B gets the file name AB, so it takes AB.zelvpreset first.
    ASSERT_TRUE (presets().saveUserPreset ("A/B", "Bass").wasOk());
    setParam ("osc1_level", 0.4f);
    // AB finds AB.zelvpreset holding a preset of another name and goes to AB (2).zelvpreset
    // instead.
    ASSERT_TRUE (presets().saveUserPreset ("AB", "Lead").wasOk());
    setParam ("osc1_level", 0.6f);
    ASSERT_TRUE (presets().saveUserPreset ("AB", "Lead").wasOk()); // replaces its own file only

    const auto folder = PresetManager::userFolder();
    EXPECT_TRUE (folder.getChildFile ("AB.zelvpreset").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("AB (2).zelvpreset").existsAsFile());
    EXPECT_EQ (filesInUserFolder().size(), 2);

    const auto user = presets().getUserPresets();
    ASSERT_EQ (names (user), juce::StringArray ({ "A/B", "AB" }));
    // user[0], A/B, still holds 0.2 and user[1], AB, the last saved 0.6: the third save touched
    // only AB (2).
    presets().load (user[0]);
    EXPECT_NEAR (param ("osc1_level"), 0.2f, 1.0e-6f);
    presets().load (user[1]);
    EXPECT_NEAR (param ("osc1_level"), 0.6f, 1.0e-6f);
}

TEST_F (PresetFormatTest, SavedFilesStayInsideTheUserFolderWhateverTheName)
{
    // The working folder's files are counted first, so any save that landed there would show.
    const auto cwdBefore = juce::File::getCurrentWorkingDirectory().getNumberOfChildFiles (juce::File::findFiles);
    // Names that look like a home path, a parent folder or a hidden file; each must still save as
    // an ordinary file.
    for (const char* name : { "~", "~evil", "~/escape", "~root", "..", "../up", ".hidden" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (presets().saveUserPreset (name, "FX").wasOk());
    }

    const auto folder = PresetManager::userFolder();
    // Every file sits directly in the user folder, none in a sub-folder and none above it.
    for (const auto& file : filesInUserFolder())
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
    // Seven files and seven listed presets: each name got its own file and none replaced another.
    EXPECT_EQ (filesInUserFolder().size(), 7);
    EXPECT_EQ (names (presets().getUserPresets()).size(), 7);

    // Nothing appeared in the home folder or the working folder.
    EXPECT_EQ (home->folder().getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().getNumberOfChildFiles (juce::File::findFiles), cwdBefore);
}

TEST_F (PresetFormatTest, NamesLongerThanTheFileSystemAllowsStillSave)
{
    // All three names need more than 255 bytes in UTF-8: 90 six-byte runs make 540, 400 two-byte
    // runs make 800 and 1000 ASCII letters make 1000.
    const juce::String wide = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac"), 90);
    const juce::String accented = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 400);
    const juce::String ascii = juce::String::repeatedString ("x", 1000);

    for (const auto& name : { wide, accented, ascii })
    {
        ASSERT_TRUE (presets().saveUserPreset (name, "Pad").wasOk());
        for (const auto& file : filesInUserFolder())
            EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 255u);
    }

    // All three are listed under their full names, so the listing takes the name from the
    // document, not from the shortened file name.
    const auto listed = names (presets().getUserPresets());
    EXPECT_EQ (listed.size(), 3);
    for (const auto& name : { wide, accented, ascii })
        EXPECT_TRUE (listed.contains (name));
}

TEST_F (PresetFormatTest, UnsafeFilesInTheUserFolderAreSkipped)
{
    const auto folder = PresetManager::userFolder();
    writeUserFile ("Good.zelvpreset", presetDocument ("name=\"Good\"", "<Parameters/>"));
    // Deep has a well-formed start tag but 60000 nested elements inside it.
    writeUserFile ("Deep.zelvpreset", presetDocument ("name=\"Deep\"", deeplyNested (60000)));

    // Valid XML, but far larger than any preset.
    juce::String padding = "<!--";
    // Each padding word is 8 bytes, so maxDocumentBytes / 8 + 16 repeats give more than
    // maxDocumentBytes + 120 bytes of comment, past the limit whatever its value.
    padding << juce::String::repeatedString ("padding ", (int) (zelv::presets::maxDocumentBytes / 8) + 16) << "-->";
    writeUserFile ("Huge.zelvpreset", presetDocument ("name=\"Huge\"", padding + "<Parameters/>"));

    // A loop back up the tree, a pipe nobody writes to, a device and a folder named like a preset.
    const auto sub = folder.getChildFile ("sub");
    sub.createDirectory();
    // loop inside sub points back at the user folder, so a walk that follows it arrives where it
    // began.
    ASSERT_TRUE (folder.createSymbolicLink (sub.getChildFile ("loop"), true));
    // A FIFO with the preset extension that no process ever opens for writing.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.zelvpreset").getFullPathName().toRawUTF8(), 0600), 0);
    // Zero.zelvpreset links to a device that returns bytes without end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Zero.zelvpreset"), true));
    folder.getChildFile ("Folder.zelvpreset").createDirectory();

    // Deep's fault lies past its start tag: listed, it still does not load.
    const auto listed = names (presets().getUserPresets());
    // Only Deep and Good are listed: Huge, the pipe, the device and the folder are all left out,
    // and the loop lists nothing twice.
    EXPECT_EQ (listed, juce::StringArray ({ "Deep", "Good" }));

    EXPECT_TRUE (presets().load (userEntry (folder.getChildFile ("Deep.zelvpreset"))).isEmpty());
    // Pipe and Zero must fail to load and return, rather than wait for a writer or read without
    // end.
    EXPECT_TRUE (presets().load (userEntry (folder.getChildFile ("Pipe.zelvpreset"))).isEmpty());
    EXPECT_TRUE (presets().load (userEntry (folder.getChildFile ("Zero.zelvpreset"))).isEmpty());
}

TEST_F (PresetFormatTest, FailedSaveKeepsTheOldPresetAndSaysSo)
{
    // The first save writes the sentinel values, so its bytes differ from a save of defaults.
    setSentinels();
    ASSERT_TRUE (presets().saveUserPreset ("Keep", "Bass").wasOk());
    const auto target = PresetManager::userFolder().getChildFile ("Keep.zelvpreset");
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));
    // The file must exceed 4 KiB, or a save in the child could finish under the limit.
    ASSERT_GT (before.getSize(), 4096u);

    // A child whose files may not grow past 4 KiB saves over the preset, as on a full disk.
    setAllToDefaults (*processor);
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending
        // the child, so the save can report it.
        const rlimit limit { 4096, 4096 };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        const auto result = presets().saveUserPreset ("Keep", "Bass");
        // The child passes only if the save failed with the exact cannot-write message for the
        // target; _exit leaves without running the parent's test teardown or exit handlers.
        const bool reported =
            result.failed() && result.getErrorMessage() == "Impossibile scrivere " + target.getFullPathName();
        ::_exit (reported ? 0 : 1);
    }
    int status = 0;
    // Waits for this child and requires a normal exit, so a child killed by a signal fails here
    // rather than passing on its status.
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "the failed save was not reported";

    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    // Byte for byte equal: the failed save neither truncated nor partly overwrote the old preset.
    EXPECT_EQ (after, before);
    EXPECT_EQ (filesInUserFolder().size(), 1) << "a temporary file was left behind";
    EXPECT_EQ (names (presets().getUserPresets()), juce::StringArray ({ "Keep" }));
}
