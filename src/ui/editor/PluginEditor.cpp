#include "ui/editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

OrviksynthAudioProcessorEditor::OrviksynthAudioProcessorEditor (OrviksynthAudioProcessor& p)
    : juce::GenericAudioProcessorEditor (p)
{
    setSize (900, 700);
}
