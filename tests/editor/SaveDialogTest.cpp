#include "editor/EditorRig.h"
#include "ui/editor/PresetMenu.h"

using namespace editortest;

namespace
{
// The save dialog is a real window: these run on the test display.
class SaveDialog : public EditorOnDisplay
{
protected:
    void SetUp() override
    {
        EditorOnDisplay::SetUp();
        if (IsSkipped())
            return;
        editor->showWarning = [this] (const juce::String& title, const juce::String& message)
        { warnings.add (title + ": " + message); };
        processor->currentPresetName = "Start";
        editor->presetLabel.setText ("Start", juce::dontSendNotification);
    }

    juce::AlertWindow& open()
    {
        editor->showSavePresetDialog();
        return *editor->saveDialog;
    }

    void fill (juce::AlertWindow& dialog, const juce::String& name, int categoryIndex)
    {
        dialog.getTextEditor ("name")->setText (name);
        dialog.getComboBoxComponent ("category")->setSelectedItemIndex (categoryIndex);
    }

    juce::File fileOf (const juce::String& fileName) const
    {
        return PresetManager::userFolder().getChildFile (fileName + ".zelvpreset");
    }

    juce::StringArray warnings;
};
} // namespace

TEST_F (SaveDialog, StartsWithTheCurrentNameAndTheFirstCategory)
{
    processor->currentPresetName = "Init";
    auto& fresh = open();
    EXPECT_EQ (fresh.getName(), "Save preset");
    EXPECT_EQ (fresh.getTextEditorContents ("name"), "");
    auto* category = fresh.getComboBoxComponent ("category");
    ASSERT_NE (category, nullptr);
    EXPECT_EQ (category->getNumItems(), 7);
    EXPECT_EQ (category->getItemId (6), 7);
    EXPECT_EQ (category->getText(), "Bass");
    EXPECT_TRUE (fresh.isCurrentlyModal());
    EXPECT_EQ (fresh.getNumButtons(), 2);
    EXPECT_EQ (fresh.getAlertType(), juce::MessageBoxIconType::NoIcon);

    processor->currentPresetName = "Glass Pad"; // a "Pad" preset: still "Bass"
    auto& again = open(); // the first one goes
    EXPECT_EQ (again.getTextEditorContents ("name"), "Glass Pad");
    EXPECT_EQ (again.getComboBoxComponent ("category")->getText(), "Bass");
    editor.reset();
    pumpMessages();
}

TEST_F (SaveDialog, ItsCallbackSavesWarnsOrCancelsAndAlwaysCloses)
{
    struct Case
    {
        int result;
        const char* typed;
        int category;
        const char* warning; // empty: none
        const char* name; // the current name afterwards
    };
    const Case cases[] = {
        { 1, "  Night Drive  ", 2, "", "Night Drive" }, // saved trimmed, in "Pad"
        { 1, "   ", 0, "Save preset: Nome del preset vuoto", "Start" },
        { 1, "?*:", 0, "Save preset: Nome del preset vuoto", "Start" },
        { 0, "Cancelled", 0, "", "Start" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        processor->currentPresetName = "Start";
        editor->presetLabel.setText ("Start", juce::dontSendNotification);
        warnings.clear();
        auto& dialog = open();
        fill (dialog, c.typed, c.category);
        editor->saveDialogFinished (c.result, &dialog);

        EXPECT_EQ (editor->saveDialog, nullptr);
        EXPECT_EQ (warnings, juce::String (c.warning).isEmpty() ? juce::StringArray() : juce::StringArray (c.warning));
        EXPECT_EQ (processor->currentPresetName, c.name);
        EXPECT_EQ (editor->presetLabel.getText(), c.name);
        pumpMessages(); // the deleted dialog's own callback comes late and finds nothing to do
    }
    EXPECT_TRUE (fileOf ("Night Drive").existsAsFile());
    EXPECT_FALSE (fileOf ("Cancelled").exists());
    const auto saved = processor->presetManager.getUserPresets();
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].category, "Pad");

    // A folder that cannot be made: the error the system gives.
    PresetManager::userFolder().deleteRecursively();
    PresetManager::userFolder().getParentDirectory().createDirectory();
    PresetManager::userFolder().replaceWithText ("not a folder");
    auto& dialog = open();
    fill (dialog, "Blocked", 0);
    editor->saveDialogFinished (1, &dialog);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Save preset: "));
    EXPECT_GT (warnings[0].length(), 13);
}

TEST_F (SaveDialog, SavesThroughItsButtonAndIsFoundAgain)
{
    const int program = processor->currentProgram;
    auto& dialog = open();
    fill (dialog, "Rainy Keys", 4);
    EXPECT_TRUE (
        static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); // "Save"
    pumpMessages();

    EXPECT_EQ (editor->saveDialog, nullptr);
    EXPECT_EQ (processor->currentPresetName, "Rainy Keys");
    EXPECT_EQ (processor->currentProgram, program);
    const auto all = processor->presetManager.getAllByName();
    EXPECT_TRUE (
        std::any_of (all.begin(), all.end(), [] (auto& p) { return p.name == "Rainy Keys" && ! p.isFactory; }));

    // Escape is "Cancel".
    auto& second = open();
    fill (second, "Not Saved", 0);
    EXPECT_TRUE (static_cast<juce::Component&> (second).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    pumpMessages();
    EXPECT_EQ (editor->saveDialog, nullptr);
    EXPECT_FALSE (fileOf ("Not Saved").exists());
}

TEST_F (SaveDialog, ClosingTheEditorWhileItIsOpenChangesNothing)
{
    auto& dialog = open();
    fill (dialog, "Orphan", 0);
    editor.reset(); // deletes the dialog; its callback still runs later, with 0
    pumpMessages();
    EXPECT_EQ (processor->currentPresetName, "Start");
    EXPECT_FALSE (fileOf ("Orphan").exists());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (SaveDialog, AReplacedDialogsLateCallbackLeavesTheNewOneAlone)
{
    juce::Component::SafePointer<juce::AlertWindow> first (&open());
    auto& second = open();
    EXPECT_EQ (first, nullptr); // the first one is gone
    pumpMessages(); // its callback (result 0) runs now
    ASSERT_EQ (editor->saveDialog.get(), &second);
    EXPECT_TRUE (second.isCurrentlyModal());

    // A stale call for the first one changes nothing either.
    editor->saveDialogFinished (1, first);
    EXPECT_EQ (editor->saveDialog.get(), &second);
    editor.reset();
    pumpMessages();
}

TEST_F (SaveDialog, ThePresetMenuOpensAndClosesWithTheEditor)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    // The real menu; checked at once: tests in other processes on the same
    // display may take the focus, and a menu closes when its app loses it.
    editor->showPresetMenu();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages();
    EXPECT_EQ (processor->currentPresetName, "Start");

    // Chosen "Save preset..." opens the dialog.
    editor->handlePresetMenuResult (zelv::presetmenu::saveItem, {});
    EXPECT_NE (editor->saveDialog, nullptr);

    // The menu is open while the editor goes: it closes, and nothing happens.
    editor->saveDialog.reset();
    pumpMessages();
    editor->showPresetMenu();
    pumpMessages();
    editor.reset();
    pumpMessages();
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
    EXPECT_EQ (processor->currentPresetName, "Start");
}
