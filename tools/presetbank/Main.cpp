// presetbank: authors the factory preset documents from the patch descriptions
// and packs them into the archive that the application embeds.
//
//   presetbank author <presets folder>
//       Rewrites every factory document under <presets folder>/<Category>/.
//   presetbank pack <archive.zip> <presets folder>
//       Packs every *.zelvpreset under the folder and its ReadMe.txt into a
//       deflated ZIP with fixed timestamps, so equal inputs give equal bytes.
//   presetbank levels <presets folder>
//       Prints each document's loudness, peak and release time.

#include "BankAuthor.h"
#include "BankLevels.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: presetbank author <presets folder>\n"
                 "       presetbank pack <archive.zip> <presets folder>\n"
                 "       presetbank levels <presets folder>\n";
    return 2;
}

juce::File absolute (const char* path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc == 3 && juce::String (argv[1]) == "author")
    {
        const auto result = zelv::bank::authorFactoryBank (absolute (argv[2]));
        if (result.failed())
        {
            std::cerr << "presetbank: " << result.getErrorMessage() << "\n";
            return 1;
        }
        return 0;
    }

    if (argc == 4 && juce::String (argv[1]) == "pack")
    {
        const auto result = zelv::bank::packFactoryBank (absolute (argv[3]), absolute (argv[2]));
        if (result.failed())
        {
            std::cerr << "presetbank: " << result.getErrorMessage() << "\n";
            return 1;
        }
        return 0;
    }

    if (argc == 3 && juce::String (argv[1]) == "levels")
    {
        const auto result = zelv::bank::printBankLevels (absolute (argv[2]));
        if (result.failed())
        {
            std::cerr << "presetbank: " << result.getErrorMessage() << "\n";
            return 1;
        }
        return 0;
    }

    return usage();
}
