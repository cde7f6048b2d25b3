#include "ui/editor/DesktopOpener.h"

namespace zelv
{
namespace
{
constexpr int reapIntervalMs = 1000;
}

DesktopOpener::DesktopOpener (juce::String programToRun) : program (std::move (programToRun)) {}

DesktopOpener::~DesktopOpener()
{
    // One still running is left to the system; it is reaped when the app exits.
    stopTimer();
    reapFinished();
}

juce::StringArray DesktopOpener::commandFor (const juce::String& programName, const juce::String& target)
{
    return { programName, target };
}

bool DesktopOpener::open (const juce::String& target)
{
    reapFinished();
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    // No output pipes: whatever the opener starts inherits its output, and a
    // pipe nobody reads would block it (or break it once closed).
    auto child = std::make_unique<juce::ChildProcess>();
    if (! child->start (commandFor (program, target), 0))
        return false;

    running.push_back (std::move (child));
    if (! isTimerRunning())
        startTimer (reapIntervalMs);
    return true;
}

void DesktopOpener::reapFinished()
{
    // isRunning() collects the exit status of a finished child.
    running.erase (std::remove_if (running.begin(), running.end(), [] (auto& child) { return ! child->isRunning(); }),
                   running.end());
}

void DesktopOpener::timerCallback()
{
    reapFinished();
    if (running.empty())
        stopTimer();
}
} // namespace zelv
