#pragma once

#include <juce_core/juce_core.h>

namespace zelv::bank
{
// Renders every document under the folder (a held note, then a chord) through
// the processor and prints its loudness, peak, brightness and release time,
// so the bank can be balanced by ear and by number.
juce::Result printBankLevels (const juce::File& presetsFolder);
} // namespace zelv::bank
