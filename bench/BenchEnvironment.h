#pragma once

// What every benchmark that builds JUCE objects needs: JUCE's message manager
// (the parameter store and components want it) and a throw-away HOME, so the
// preset library never touches a real user folder. JUCE is never shut down:
// its own statics are gone by the time exit handlers run.
namespace bench
{
void ensureEnvironment();
}
