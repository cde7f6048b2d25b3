#pragma once

// TEMPORARY STAND-IN: JUCE's generic editor until the sprite-drawn editor exists.

#include <juce_audio_processors/juce_audio_processors.h>

class OrviksynthAudioProcessor;

class OrviksynthAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit OrviksynthAudioProcessorEditor (OrviksynthAudioProcessor& p);
};
