#include "processor/PluginProcessor.h"

// The plugin client calls this once at start-up and on "Reset to default state".
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrviksynthAudioProcessor(); }
