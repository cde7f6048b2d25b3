#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelv
{
// The menu of a choice parameter: item identifiers are choice index + 1, the
// current choice ticked. A "None" choice (the first one so named) leads the
// menu, wherever it sits in the list, followed by a separator.
juce::PopupMenu buildChoiceMenu (const juce::StringArray& choices, int current);
} // namespace zelv
