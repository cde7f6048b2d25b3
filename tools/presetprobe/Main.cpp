// Answers the end-to-end check of the preset controls from outside the app:
// the preset name in the plugin state the standalone app saved, and the
// preset lists the app's library sees (the factory archive plus the user
// presets under $HOME).
//
//   presetprobe state <settings file>
//   presetprobe names byname|menu <factory preset archive>

#include "parameters/ParameterHost.h"
#include "presets/PresetManager.h"

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << message << std::endl;
    return 1;
}

// The wrapper keeps the plugin state base64-encoded under "filterState".
int printStateName (const juce::File& settingsFile)
{
    const auto settings = juce::XmlDocument::parse (settingsFile);
    if (settings == nullptr)
        return fail ("cannot read " + settingsFile.getFullPathName());

    for (const auto* value : settings->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") != "filterState")
            continue;
        juce::MemoryBlock data;
        if (! data.fromBase64Encoding (value->getStringAttribute ("val")))
            return fail ("filterState is not base64");
        const auto state = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        if (state == nullptr)
            return fail ("filterState holds no plugin state");
        std::cout << state->getStringAttribute ("presetName") << std::endl;
        return 0;
    }
    return fail ("no filterState in " + settingsFile.getFullPathName());
}

int printNames (const juce::String& order, const juce::File& archive)
{
    juce::MemoryBlock data;
    if (! archive.loadFileAsData (data))
        return fail ("cannot read " + archive.getFullPathName());

    ParameterHost host;
    PresetManager library (host.apvts);
    library.factoryPresets = PresetManager::readFactoryArchive (data.getData(), data.getSize());
    const auto list = order == "menu" ? library.getAllInMenuOrder() : library.getAllByName();
    for (const auto& preset : list)
        std::cout << preset.name << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 2 && args[0] == "state")
        return printStateName (juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (args[1])));
    if (args.size() == 3 && args[0] == "names" && (args[1] == "byname" || args[1] == "menu"))
        return printNames (args[1], juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    return fail ("usage: presetprobe state <settings file> | presetprobe names byname|menu <factory archive>");
}
