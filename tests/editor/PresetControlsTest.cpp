#include "editor/EditorRig.h"
#include "presets/PresetTestSupport.h"
#include "ui/editor/PresetMenu.h"

using namespace editortest;
using Preset = PresetManager::Preset;

namespace
{
// A small bank in the rig's temporary HOME. By name: Acid Lead, Deep Bass,
// Glass Pad (user, shadows the factory one), my keys (user), Odd One (unknown
// category), Twin, Twin, Zap. Menu order: Deep Bass, Acid Lead, Glass Pad,
// my keys, Twin, Twin, Zap, Odd One. Each preset has its own cutoff.
class PresetControls : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        editor->setSize (1140, 840);
        editor->openExternally = [this] (const juce::String& target)
        {
            opened.add (target);
            openedFolderExisted = juce::File (target).isDirectory();
        };
        editor->openMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> cb)
        {
            shownMenu = std::make_unique<juce::PopupMenu> (std::move (menu));
            shownOptions = std::make_unique<juce::PopupMenu::Options> (options);
            menuCallback = std::move (cb);
        };

        auto& library = processor->presetManager;
        library.factoryPresets.clear();
        const std::tuple<const char*, const char*, float> factory[] = {
            { "Deep Bass", "Bass", 100 }, { "Acid Lead", "Lead", 200 }, { "Glass Pad", "Pad", 300 },
            { "Twin", "Keys", 400 },      { "Twin", "Keys", 500 },      { "Zap", "FX", 600 },
            { "Odd One", "Weird", 700 },
        };
        for (auto [name, category, cutoff] : factory)
            library.factoryPresets.add (factoryPreset (name, category, cutoff));

        for (auto [name, category, cutoff] :
             { std::tuple { "Glass Pad", "Pad", 5555.0f }, { "my keys", "Keys", 6666.0f } })
        {
            setParamValue ("filter_cutoff", cutoff);
            ASSERT_TRUE (library.saveUserPreset (name, category).wasOk());
        }
        setParamValue ("filter_cutoff", 1000.0f);
        setCurrent ("Start", 42);
    }

    Preset factoryPreset (const juce::String& name, const juce::String& category, float cutoff)
    {
        setParamValue ("filter_cutoff", cutoff);
        return { name, category, true, {}, processor->presetManager.createDocument (name, category)->toString() };
    }

    void setCurrent (const juce::String& name, int program)
    {
        processor->currentPresetName = name;
        processor->currentProgram = program;
        editor->presetLabel.setText (name, juce::dontSendNotification);
    }

    juce::String current() const { return processor->currentPresetName; }

    juce::StringArray opened;
    bool openedFolderExisted = false;
    std::unique_ptr<juce::PopupMenu> shownMenu;
    std::unique_ptr<juce::PopupMenu::Options> shownOptions;
    std::function<void (int)> menuCallback;
};

struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked = false, enabled = true, separator = false, subMenu = false;

    bool operator== (const MenuEntry& o) const
    {
        return id == o.id && text == o.text && ticked == o.ticked && enabled == o.enabled && separator == o.separator
               && subMenu == o.subMenu;
    }
    friend std::ostream& operator<< (std::ostream& os, const MenuEntry& e)
    {
        return os << e.id << " '" << e.text << "'" << (e.ticked ? " ticked" : "") << (e.enabled ? "" : " disabled")
                  << (e.separator ? " separator" : "") << (e.subMenu ? " submenu" : "");
    }
};

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back (
            { item.itemID, item.text, item.isTicked, item.isEnabled, item.isSeparator, item.subMenu != nullptr });
    }
    return entries;
}

const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}
} // namespace

TEST_F (PresetControls, MenuListsEveryPresetByNameAndByCategory)
{
    setCurrent ("Twin", 4);
    editor->showPresetMenu();
    ASSERT_NE (shownMenu, nullptr);
    const auto& menu = *shownMenu;

    const std::vector<MenuEntry> top {
        { 1, "Init" },
        { 0, "", false, true, true },
        { 0, "All Presets", false, true, false, true }, // never ticked itself
        { 0, "Categories", false, true, false, true },
        { 0, "", false, true, true },
        { 2, "Save preset..." },
        { 3, "Rename" },
        { 4, "Open presets folder" },
    };
    EXPECT_EQ (entriesOf (menu), top);

    const std::vector<MenuEntry> all {
        { 1000, "Acid Lead" }, { 1001, "Deep Bass" },  { 1002, "Glass Pad" },  { 1003, "my keys" },
        { 1004, "Odd One" },   { 1005, "Twin", true }, { 1006, "Twin", true }, { 1007, "Zap" },
    };
    EXPECT_EQ (entriesOf (*subMenuOf (menu, "All Presets")), all);

    // Empty categories are left out; the unknown one is only under "All Presets";
    // the category holding the current preset is ticked.
    const auto& categories = *subMenuOf (menu, "Categories");
    const std::vector<MenuEntry> groups {
        { 0, "Bass", false, true, false, true }, { 0, "Lead", false, true, false, true },
        { 0, "Pad", false, true, false, true },  { 0, "Keys", true, true, false, true },
        { 0, "FX", false, true, false, true },
    };
    EXPECT_EQ (entriesOf (categories), groups);
    const std::vector<MenuEntry> keys { { 1003, "my keys" }, { 1005, "Twin", true }, { 1006, "Twin", true } };
    EXPECT_EQ (entriesOf (*subMenuOf (categories, "Keys")), keys);
    EXPECT_EQ (entriesOf (*subMenuOf (categories, "Bass")), std::vector<MenuEntry> ({ { 1001, "Deep Bass" } }));

    // Shown at the preset label, at least half as wide.
    EXPECT_EQ (shownOptions->getTargetScreenArea(), editor->presetLabel.getScreenBounds());
    EXPECT_EQ (shownOptions->getMinimumWidth(), editor->presetLabel.getWidth() / 2);
}

TEST_F (PresetControls, MenuWithoutPresetsDisablesItsLists)
{
    processor->presetManager.factoryPresets.clear();
    PresetManager::userFolder().deleteRecursively();
    const auto menu = zelv::presetmenu::build ({}, "Init");
    const auto entries = entriesOf (menu);
    ASSERT_EQ (entries.size(), 8u);
    EXPECT_FALSE (entries[2].enabled);
    EXPECT_FALSE (entries[3].enabled);
    EXPECT_TRUE (entries[0].enabled);
    for (auto& e : entries)
        EXPECT_FALSE (e.ticked);
}

TEST_F (PresetControls, MenuResultsDoWhatTheirItemSays)
{
    struct Case
    {
        int result;
        juce::String name; // empty: unchanged
        int program; // 42: unchanged
        float cutoff; // 0: unchanged
    };
    const Case cases[] = {
        { 1000, "Acid Lead", 1, 200 }, // factory
        { 1006, "Twin", 4, 500 }, // the last factory preset of the name gives the program
        { 1002, "Glass Pad", 42, 5555 }, // the user preset shadowing a factory one: program kept
        { 1003, "my keys", 42, 6666 },
        { 1004, "Odd One", 6, 700 },
        { 0, "", 42, 0 }, // dismissed
        { 999, "", 42, 0 },
        { 1008, "", 42, 0 }, // past the list
        { 5, "", 42, 0 },
        { -1, "", 42, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        setCurrent ("Start", 42);
        setParamValue ("filter_cutoff", 1000.0f);
        editor->showPresetMenu();
        menuCallback (c.result);

        const auto name = c.name.isEmpty() ? juce::String ("Start") : c.name;
        EXPECT_EQ (current(), name);
        EXPECT_EQ (editor->presetLabel.getText(), name);
        EXPECT_EQ (processor->currentProgram, c.program);
        EXPECT_NEAR (param ("filter_cutoff"), c.cutoff == 0 ? 1000.0f : c.cutoff, 0.01f);
        EXPECT_TRUE (opened.isEmpty());
        EXPECT_EQ (editor->saveDialog, nullptr);
    }
}

TEST_F (PresetControls, InitRenameAndTheFolder)
{
    // Init: every parameter at its default, the name "Init", the program kept.
    setParamValue ("filter_cutoff", 123.0f);
    setParamValue ("voice_mode", 3.0f);
    editor->showPresetMenu();
    menuCallback (zelv::presetmenu::initItem);
    for (auto* parameter : processor->getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->paramID;
        }
    }
    EXPECT_EQ (current(), "Init");
    EXPECT_EQ (editor->presetLabel.getText(), "Init");
    EXPECT_EQ (processor->currentProgram, 42);

    // Open presets folder: made first, then handed to the opener.
    PresetManager::userFolder().deleteRecursively();
    editor->showPresetMenu();
    menuCallback (zelv::presetmenu::openFolderItem);
    EXPECT_EQ (opened, juce::StringArray (PresetManager::userFolder().getFullPathName()));
    EXPECT_TRUE (openedFolderExisted);

    // Rename: the label opens for editing; a committed text is the new name.
    editor->showPresetMenu();
    menuCallback (zelv::presetmenu::renameItem);
    EXPECT_TRUE (editor->presetLabel.isBeingEdited());
    EXPECT_TRUE (editor->presetLabel.isEditableOnSingleClick());
    EXPECT_FALSE (editor->presetLabel.isEditableOnDoubleClick());
    auto* field = editor->presetLabel.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText ("Night Drive");
    editor->presetLabel.hideEditor (false);
    pumpMessages(); // the label reports its change asynchronously
    EXPECT_EQ (current(), "Night Drive");
    EXPECT_FALSE (editor->presetLabel.isEditableOnSingleClick());
    EXPECT_EQ (processor->currentProgram, 42);
    EXPECT_EQ (PresetManager::userFolder().getNumberOfChildFiles (juce::File::findFiles), 0); // no file changes
}

TEST_F (PresetControls, FailedLoadsChangeNothing)
{
    // A factory entry that does not load, a user file damaged past its start tag
    // (listed all the same), and a user file gone since the menu was built.
    processor->presetManager.factoryPresets.add ({ "Broken", "Keys", true, {}, "<Other name=\"Broken\"/>" });
    zelv::test::writeUserFile ("Damaged.zelvpreset",
                               "<ZelvaronPreset name=\"Damaged\" category=\"Keys\"><Parameters><PARAM id=");
    editor->showPresetMenu();
    const auto list = processor->presetManager.getAllByName();
    const auto itemOf = [&list] (const juce::String& name)
    {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                return zelv::presetmenu::firstPresetItem + i;
        return -1;
    };
    for (const char* name : { "Broken", "Damaged" })
    {
        SCOPED_TRACE (name);
        editor->showPresetMenu();
        menuCallback (itemOf (name));
        EXPECT_EQ (current(), "Start");
        EXPECT_EQ (processor->currentProgram, 42) << "the program moves only with a preset that loaded";
        EXPECT_NEAR (param ("filter_cutoff"), 1000.0f, 0.01f);
    }

    editor->showPresetMenu();
    PresetManager::userFolder().getChildFile ("my keys.zelvpreset").deleteFile();
    menuCallback (itemOf ("my keys"));
    EXPECT_EQ (current(), "Start");
    EXPECT_NEAR (param ("filter_cutoff"), 1000.0f, 0.01f);

    // The arrows pass over the entries that do not load, both ways. The "Keys"
    // group: Broken, Damaged, Twin, Twin.
    setCurrent ("Glass Pad", 42);
    editor->stepPreset (1);
    EXPECT_EQ (current(), "Twin");
    EXPECT_NEAR (param ("filter_cutoff"), 400.0f, 0.01f);
    setCurrent ("Twin", 42);
    editor->stepPreset (-1);
    EXPECT_EQ (current(), "Glass Pad");
    EXPECT_EQ (editor->presetLabel.getText(), "Glass Pad");
    EXPECT_EQ (processor->currentProgram, 42);
}

TEST_F (PresetControls, APresetWithoutANameGoesByItsFileName)
{
    // name="" in "FX": menu order ... Twin, Twin, empty-name, Zap, Odd One.
    zelv::test::copyFixtureToUserFolder ("empty-name.zelvpreset");
    const auto expectLoaded = [this] (const juce::String& name, float cutoff)
    {
        EXPECT_EQ (current(), name);
        EXPECT_EQ (editor->presetLabel.getText(), name);
        EXPECT_NEAR (param ("filter_cutoff"), cutoff, 0.01f);
    };

    setCurrent ("Zap", 42);
    editor->stepPreset (-1);
    expectLoaded ("empty-name", 5000.0f);
    EXPECT_EQ (processor->currentProgram, 42);
    editor->stepPreset (-1);
    expectLoaded ("Twin", 500.0f);
    editor->stepPreset (1);
    expectLoaded ("empty-name", 5000.0f);
    editor->stepPreset (1);
    expectLoaded ("Zap", 600.0f);

    setParamValue ("filter_cutoff", 1000.0f);
    editor->showPresetMenu();
    const auto all = entriesOf (*subMenuOf (*shownMenu, "All Presets"));
    const auto item = std::find_if (all.begin(), all.end(), [] (const MenuEntry& e) { return e.text == "empty-name"; });
    ASSERT_NE (item, all.end());
    menuCallback (item->id);
    expectLoaded ("empty-name", 5000.0f);
}

TEST_F (PresetControls, ArrowsWrapAndNeverStickOnSharedNames)
{
    const auto stepNames = [this] (int delta, int times)
    {
        juce::StringArray names;
        for (int i = 0; i < times; ++i)
        {
            editor->stepPreset (delta);
            names.add (current());
        }
        return names;
    };

    // Forward through the whole menu order and round again.
    setCurrent ("Odd One", 42);
    EXPECT_EQ (stepNames (1, 9), juce::StringArray ({ "Deep Bass", "Acid Lead", "Glass Pad", "my keys", "Twin", "Twin",
                                                      "Zap", "Odd One", "Deep Bass" }));
    EXPECT_EQ (editor->presetLabel.getText(), "Deep Bass");
    EXPECT_EQ (processor->currentProgram, 0);

    // Backward past both Twins, from the first entry round to the last.
    setCurrent ("Zap", 42);
    EXPECT_EQ (stepNames (-1, 4), juce::StringArray ({ "Twin", "Twin", "my keys", "Glass Pad" }));
    setCurrent ("Deep Bass", 42);
    EXPECT_EQ (stepNames (-1, 1), juce::StringArray ({ "Odd One" }));

    // The two Twins are two presets: each loads its own values.
    setCurrent ("my keys", 42);
    editor->stepPreset (1);
    EXPECT_NEAR (param ("filter_cutoff"), 400.0f, 0.01f);
    editor->stepPreset (1);
    EXPECT_NEAR (param ("filter_cutoff"), 500.0f, 0.01f);
    EXPECT_EQ (processor->currentProgram, 4);

    // From "Init" (no entry of that name): back to the last, on to the first.
    setCurrent ("Init", 42);
    EXPECT_EQ (stepNames (-1, 1), juce::StringArray ({ "Odd One" }));
    setCurrent ("Init", 42);
    EXPECT_EQ (stepNames (1, 1), juce::StringArray ({ "Deep Bass" }));

    // A user preset leaves the program where it was, a factory one sets it.
    setCurrent ("Acid Lead", 42);
    editor->stepPreset (1);
    EXPECT_EQ (current(), "Glass Pad");
    EXPECT_NEAR (param ("filter_cutoff"), 5555.0f, 0.01f);
    EXPECT_EQ (processor->currentProgram, 42);
    editor->stepPreset (-1);
    EXPECT_EQ (processor->currentProgram, 1);

    // A name chosen in the menu starts the count afresh from its first entry.
    setCurrent ("Zap", 42);
    editor->stepPreset (-1); // the second Twin
    editor->showPresetMenu();
    menuCallback (1005); // the first Twin by name
    editor->stepPreset (1);
    EXPECT_EQ (current(), "Twin");
    EXPECT_NEAR (param ("filter_cutoff"), 500.0f, 0.01f);

    // Nothing to step through: nothing happens.
    processor->presetManager.factoryPresets.clear();
    PresetManager::userFolder().deleteRecursively();
    setCurrent ("Zap", 42);
    editor->stepPreset (1);
    EXPECT_EQ (current(), "Zap");
}

TEST_F (PresetControls, MenuCallbackAfterTheEditorHasGoneDoesNothing)
{
    editor->showPresetMenu();
    auto callback = menuCallback;
    editor.reset();
    callback (1000);
    EXPECT_EQ (processor->currentPresetName, "Start");
}
