/*
 * Builds the site URL once, on first use, and reads the matrix names from the parameter vocabulary
 * on each call.
 */
#include "ui/editor/EditorTables.h"
#include "parameters/Parameters.h"

namespace zelv
{
const juce::URL& officialSite()
{
    static const juce::URL site { makerAddress };
    return site;
}

juce::String modSourceText (int index) { return modSourceNames()[index]; }
juce::String modDestText (int index) { return modDestNames()[index]; }
} // namespace zelv
