#include "ui/editor/DesktopOpener.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Waits (briefly) until every started process has finished and been reaped.
bool reapAll (zelv::DesktopOpener& opener)
{
    for (int i = 0; i < 500 && opener.numRunning() > 0; ++i)
    {
        juce::Thread::sleep (10);
        opener.reapFinished();
    }
    return opener.numRunning() == 0;
}
} // namespace

TEST (DesktopOpener, StartsTheOpenerWithTheTargetAsOneArgument)
{
    const juce::ScopedJuceInitialiser_GUI gui; // the reaping timer needs the message thread
    EXPECT_EQ (zelv::DesktopOpener::commandFor ("xdg-open", "/home/a/Music $(x)/Presets"),
               juce::StringArray ({ "xdg-open", "/home/a/Music $(x)/Presets" }));

    // With `touch` in place of the opener: a folder name full of shell syntax
    // reaches the program as it stands, and nothing else runs.
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();

    zelv::DesktopOpener opener ("touch");
    const auto target = folder.getChildFile ("Music $(touch pwned) `touch pwned2` \"q\" 'a' \\ ;touch pwned3");
    EXPECT_TRUE (opener.open (target.getFullPathName()));
    EXPECT_TRUE (reapAll (opener));
    EXPECT_TRUE (target.existsAsFile());
    for (const char* name : { "pwned", "pwned2", "pwned3" })
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    previous.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}

TEST (DesktopOpener, RefusesWhatTheOpenerWouldReadAsAnOption)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    zelv::DesktopOpener opener ("true");
    EXPECT_FALSE (opener.open ({}));
    EXPECT_FALSE (opener.open ("--help"));
    EXPECT_EQ (opener.numRunning(), 0);

    // A program that is not there: started, fails, reaped; nothing reported.
    zelv::DesktopOpener missing ("zelvaron-no-such-opener");
    missing.open ("https://example.org");
    EXPECT_TRUE (reapAll (missing));
}
