#pragma once

#include "editor/EditorRig.h"

#include <functional>

namespace editortest
{
// Windows on the test display (Xvfb under ./test.sh); skipped without one.
class OnScreenRig : public EditorRig
{
protected:
    void SetUp() override
    {
        // Without an application object JUCE installs no X error handler and
        // the first X error would end the process.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        EditorRig::SetUp();
        if (Editor::primaryUserArea() == std::nullopt)
            GTEST_SKIP() << "no display";
    }

    void TearDown() override
    {
        EditorRig::TearDown();
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    // Runs the message loop until `done` holds or a second has passed.
    static bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 100 && ! done(); ++i)
        {
            pumpMessages();
            juce::Thread::sleep (10);
        }
        return done();
    }
};
} // namespace editortest
