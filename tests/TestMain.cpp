#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
// In a Debug build JUCE's assertions are logged (JUCE_LOG_ASSERTIONS): each one
// fails the test that ran into it. Other log lines pass through.
class AssertionsFailTests : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::cerr << message << std::endl;
    }
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    AssertionsFailTests logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
