#pragma once

#include <juce_core/juce_core.h>

namespace zelv::bank
{
// Writes one document per factory patch into presetsFolder/<Category>/<Name>.zelvpreset
// (removing stale documents first), then reads every one back and checks that
// it sets each parameter to the intended value.
juce::Result authorFactoryBank (const juce::File& presetsFolder);

// Packs the documents and the folder's ReadMe.txt into a deterministic deflated ZIP.
juce::Result packFactoryBank (const juce::File& presetsFolder, const juce::File& archive);
} // namespace zelv::bank
