/*
 * Entry points of the plugin build: the factory the plugin client calls, and a standalone
 * application built like JUCE's StandaloneFilterApp. The app builds its settings options once and
 * hands them to its ApplicationProperties. Its initialise screens each settings file through the
 * settings check, and only then creates the wrapper window that reads those settings. Shutdown
 * destroys the window before saving the properties, and a system quit saves the plugin state
 * before it tries to quit.
 */
#include "processor/PluginProcessor.h"
#include "processor/SettingsFileCheck.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

// The plugin client calls this once at start-up and on "Reset to default state".
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new OrviksynthAudioProcessor(); }

namespace
{
// JUCE's own standalone application (juce::StandaloneFilterApp) with one step
// added: before the wrapper reads its settings file, a file that JUCE's parser
// cannot read safely is moved aside, so the app starts with default settings.
class ZelvaronStandaloneApp final : public juce::JUCEApplication
{
public:
    // The options are kept as a const member, so initialise lists the same files that
    // appProperties will open.
    ZelvaronStandaloneApp() : settingsOptions (zelv::standalone::settingsOptions (getApplicationName()))
    {
        appProperties.setStorageParameters (settingsOptions);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // This loop must run before createWindow, because the window's plugin holder reads the
        // user settings and must not parse a file that is set aside here. Only files that return a
        // message produce output on standard error.
        for (const auto& file : zelv::standalone::settingsFiles (settingsOptions))
            if (const auto message = zelv::standalone::setAsideUnsafeSettings (file))
                std::cerr << message->toStdString() << std::endl;

        mainWindow = createWindow();

#if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
        juce::Desktop::getInstance().setKioskModeComponent (mainWindow.get(), false);
#endif

        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        // The window goes before saveIfNeeded, so anything written into the user settings while it
        // closes is included in the save.
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // The state is stored before modal components are cancelled, so a quit that needs several
        // retries has already saved it.
        if (mainWindow.get() != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // While modal components are still open, the quit is retried after 100 ms through the
        // application instance. Each retry saves the state again and quits once none are left.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []()
                                         {
                                             if (auto app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    // Channel configurations come from the build's preferred list when one is defined, and are
    // empty otherwise. MIDI devices open on their own only on Android or iOS, and then only when
    // the opt-out flag is off.
    std::unique_ptr<juce::StandaloneFilterWindow> createWindow()
    {
        using PluginInOuts = juce::StandalonePluginHolder::PluginInOuts;
#ifdef JucePlugin_PreferredChannelConfigurations
        PluginInOuts channels[] = { JucePlugin_PreferredChannelConfigurations };
        const juce::Array<PluginInOuts> channelConfigurations (channels, juce::numElementsInArray (channels));
#else
        const juce::Array<PluginInOuts> channelConfigurations;
#endif
#if JUCE_DONT_AUTO_OPEN_MIDI_DEVICES_ON_MOBILE || ! (JUCE_ANDROID || JUCE_IOS)
        constexpr bool autoOpenMidiDevices = false;
#else
        constexpr bool autoOpenMidiDevices = true;
#endif

        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        // The false means the window does not take ownership of the settings. appProperties keeps
        // them and saves them at shutdown.
        return std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                               appProperties.getUserSettings(), false, juce::String(),
                                                               nullptr, channelConfigurations, autoOpenMidiDevices);
    }

    const juce::PropertiesFile::Options settingsOptions;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

START_JUCE_APPLICATION (ZelvaronStandaloneApp)
