#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace zelv
{
// Opens a folder in the file manager or a web page in the browser through the
// desktop's opener. The opener is started with an argument list, so no shell
// ever reads the folder name or the address, and each started process is
// reaped once it has finished. Shared by all open editors; message thread only.
class DesktopOpener : private juce::Timer
{
public:
    explicit DesktopOpener (juce::String programToRun = "xdg-open");
    ~DesktopOpener() override;

    // Starts the opener on `target` (an absolute path or an address). Refuses an
    // empty target and one that the opener would read as an option.
    bool open (const juce::String& target);

    // The command line, one argument each: the program, then the target.
    static juce::StringArray commandFor (const juce::String& program, const juce::String& target);

    // Drops every started process that has finished (waiting for none).
    void reapFinished();
    int numRunning() const noexcept { return (int) running.size(); }

private:
    void timerCallback() override;

    const juce::String program;
    std::vector<std::unique_ptr<juce::ChildProcess>> running;

    JUCE_DECLARE_NON_COPYABLE (DesktopOpener)
};
} // namespace zelv
