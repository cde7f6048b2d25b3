#include "ui/editor/PresetMenu.h"
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

// The preset controls: the menu behind the preset label, the arrows, Init,
// Rename, the save dialog and the presets folder.
namespace zelv::presetmenu
{
juce::PopupMenu build (const juce::Array<PresetManager::Preset>& byName, const juce::String& currentName)
{
    // Items of the entries that `belongs` selects; true when one of them is ticked.
    const auto addEntries = [&] (juce::PopupMenu& menu, auto belongs)
    {
        bool ticked = false;
        for (int i = 0; i < byName.size(); ++i)
        {
            const auto& preset = byName.getReference (i);
            if (! belongs (preset))
                continue;
            const bool current = preset.name == currentName;
            menu.addItem (firstPresetItem + i, preset.name, true, current);
            ticked = ticked || current;
        }
        return ticked;
    };

    juce::PopupMenu all;
    addEntries (all, [] (const PresetManager::Preset&) { return true; });

    juce::PopupMenu categories;
    for (const auto& category : PresetManager::categories)
    {
        juce::PopupMenu group;
        const bool ticked = addEntries (group, [&] (const PresetManager::Preset& p) { return p.category == category; });
        if (group.getNumItems() > 0)
            categories.addSubMenu (category, std::move (group), true, juce::Image(), ticked);
    }

    // Moved in, not copied: a big library makes long menus.
    const bool anyPreset = all.getNumItems() > 0, anyCategory = categories.getNumItems() > 0;
    juce::PopupMenu menu;
    menu.addItem (initItem, "Init");
    menu.addSeparator();
    menu.addSubMenu ("All Presets", std::move (all), anyPreset);
    menu.addSubMenu ("Categories", std::move (categories), anyCategory);
    menu.addSeparator();
    menu.addItem (saveItem, "Save preset...");
    menu.addItem (renameItem, "Rename");
    menu.addItem (openFolderItem, "Open presets folder");
    return menu;
}
} // namespace zelv::presetmenu

using namespace zelv;
using Editor = OrviksynthAudioProcessorEditor;

void Editor::showPresetMenu()
{
    // The callback keeps the list the menu was built from: item identifiers
    // index it, whatever happens to the user folder while the menu is open.
    auto list = audioProcessor.presetManager.getAllByName();
    auto menu = presetmenu::build (list, audioProcessor.currentPresetName);
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (presetLabel.getScreenBounds())
                             .withMinimumWidth (presetLabel.getWidth() / 2);

    showEditorMenu (std::move (menu), options,
                    [this, list = std::move (list)] (int result) { handlePresetMenuResult (result, list); });
}

void Editor::handlePresetMenuResult (int result, const juce::Array<PresetManager::Preset>& list)
{
    static constexpr std::pair<int, void (Editor::*)()> commands[] {
        { presetmenu::initItem, &Editor::resetToInit },
        { presetmenu::saveItem, &Editor::showSavePresetDialog },
        { presetmenu::renameItem, &Editor::startRename },
        { presetmenu::openFolderItem, &Editor::openPresetsFolder },
    };
    for (const auto& [item, command] : commands)
        if (result == item)
            return (this->*command)();

    const int index = result - presetmenu::firstPresetItem;
    if (result >= presetmenu::firstPresetItem && index < list.size())
    {
        // A preset chosen by hand: the arrows count from its name again.
        lastStepped = {};
        loadPreset (list.getReference (index));
    }
}

bool Editor::loadPreset (const PresetManager::Preset& preset)
{
    auto& library = audioProcessor.presetManager;
    const auto name = library.load (preset);
    if (name.isEmpty())
        return false;

    // The program index follows a factory preset only once it has loaded.
    if (preset.isFactory)
        if (const int program = library.programIndexOf (preset.name); program >= 0)
            audioProcessor.currentProgram = program;

    audioProcessor.currentPresetName = name;
    presetLabel.setText (name, juce::dontSendNotification);
    return true;
}

void Editor::stepPreset (int delta)
{
    const auto list = audioProcessor.presetManager.getAllInMenuOrder();
    const int n = list.size();
    if (n == 0)
        return;

    // Count from the entry the arrows reached last while it still holds the
    // current name; two entries of one name would otherwise stop the arrows.
    const auto& name = audioProcessor.currentPresetName;
    int current = -1;
    if (juce::isPositiveAndBelow (lastStepped.index, n))
    {
        const auto& there = list.getReference (lastStepped.index);
        if (there.name == name && there.isFactory == lastStepped.preset.isFactory
            && there.file == lastStepped.preset.file && there.xmlText == lastStepped.preset.xmlText)
            current = lastStepped.index;
    }
    if (current < 0)
        for (int i = 0; i < n && current < 0; ++i)
            if (list.getReference (i).name == name)
                current = i;

    const auto wrapped = [n] (int index) { return (index % n + n) % n; };
    int target = current >= 0 ? wrapped (current + delta) : (delta < 1 ? n - 1 : 0);

    // An entry that no longer loads (damaged or removed since it was listed) is passed over.
    for (int tried = 0; tried < n; ++tried, target = wrapped (target + (delta < 1 ? -1 : 1)))
    {
        if (loadPreset (list.getReference (target)))
        {
            lastStepped = { target, list.getReference (target) };
            return;
        }
    }
}

void Editor::resetToInit()
{
    for (auto* parameter : audioProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    audioProcessor.currentPresetName = "Init";
    presetLabel.setText ("Init", juce::dontSendNotification);
}

void Editor::startRename()
{
    // The label's text-change handler stores the committed name and locks the label again.
    presetLabel.setEditable (true, false, false);
    presetLabel.showEditor();
}

void Editor::openPresetsFolder()
{
    // A folder that cannot be made is not reported; the opener is tried anyway.
    const auto folder = PresetManager::userFolder();
    folder.createDirectory();
    openExternally (folder.getFullPathName());
}

void Editor::showSavePresetDialog()
{
    const auto& current = audioProcessor.currentPresetName;
    // The old dialog (if any) goes first; its callback then finds it gone.
    saveDialog = std::make_unique<juce::AlertWindow> (
        "Save preset", "Name and category of the sound:", juce::MessageBoxIconType::NoIcon, this);
    saveDialog->addTextEditor ("name", current == "Init" ? juce::String() : current, "Name");
    saveDialog->addComboBox ("category", PresetManager::categories, "Category");
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<juce::AlertWindow> dialog (saveDialog.get());
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safe = juce::Component::SafePointer<Editor> (this), dialog] (int result)
                                     {
                                         if (safe != nullptr)
                                             safe->saveDialogFinished (result, dialog);
                                     }),
                                 false);
}

void Editor::saveDialogFinished (int result, juce::Component::SafePointer<juce::AlertWindow> dialog)
{
    // Only the dialog still held here: a replaced one has been deleted, and
    // its late callback must leave the newer dialog alone.
    if (dialog == nullptr || dialog.getComponent() != saveDialog.get())
        return;

    if (result == 1)
    {
        const auto name = saveDialog->getTextEditorContents ("name").trim();
        const auto* categoryBox = saveDialog->getComboBoxComponent ("category");
        const auto category = categoryBox != nullptr ? categoryBox->getText() : juce::String();

        const auto saved = audioProcessor.presetManager.saveUserPreset (name, category);
        if (saved.failed())
        {
            showWarning ("Save preset", saved.getErrorMessage());
        }
        else
        {
            audioProcessor.currentPresetName = name;
            presetLabel.setText (name, juce::dontSendNotification);
        }
    }
    saveDialog.reset();
}

void Editor::showWarningBox (const juce::String& title, const juce::String& message)
{
    // Owned by JUCE's modal manager, tied to no component: it may outlive the editor.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

void Editor::showMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> callback)
{
    menu.showMenuAsync (options, std::move (callback));
}
