/*
 * Sets up, once per process, a JUCE GUI initialiser and a new temporary folder that becomes HOME.
 * An exit handler removes that folder again, so every benchmark can call ensureEnvironment freely.
 */
#include "BenchEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench
{
namespace
{
// Kept at namespace scope because the atexit handler is a captureless lambda and can only reach it
// from here.
std::string benchHome;
}

void ensureEnvironment()
{
    // A function-local static is initialised exactly once, even when several threads call at the
    // same time, so later calls do nothing.
    static const bool ready = []
    {
        new juce::ScopedJuceInitialiser_GUI(); // never deleted, see above
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("zelvaron-bench-home", {}, false);
        home.createDirectory();
        benchHome = home.getFullPathName().toStdString();
        ::setenv ("HOME", benchHome.c_str(), 1);
        std::atexit (
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all (benchHome, ignored);
            });
        return true;
    }();
    (void) ready;
}
} // namespace bench
