#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset menu behind the preset label: its item identifiers and how it is
// built from the by-name list.
namespace zelv::presetmenu
{
inline constexpr int initItem = 1, saveItem = 2, renameItem = 3, openFolderItem = 4;
inline constexpr int firstPresetItem = 1000; // + index into the by-name list

// "Init", then every preset under "All Presets" and again under its category
// in "Categories" (unknown categories only under "All Presets"), then the
// save, rename and folder commands. An item is ticked when its name is exactly
// `currentName`, a category submenu when one of its items is.
juce::PopupMenu build (const juce::Array<PresetManager::Preset>& byName, const juce::String& currentName);
} // namespace zelv::presetmenu
