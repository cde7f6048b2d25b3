#include "editor/PanelRig.h"

using namespace editortest;

// A look at the panel on the shipped sprites, as a user sees it: set
// ZELVARON_PANEL_PNG_DIR to a folder to get panel-defaults.png (the start-up
// patch), panel-init.png (every parameter at its default, as the artwork
// preview composes it) and panel-showcase.png at 1900 x 1400.
TEST (PanelPicture, ShippedPanelToPng)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ZELVARON_PANEL_PNG_DIR", {});
    if (folder.isEmpty() || zelv::resources::spriteArchive().isEmpty())
        GTEST_SKIP() << "set ZELVARON_PANEL_PNG_DIR to render";

    ShippedEditor shipped (1900);
    auto& editor = *shipped.editor;
    auto& processor = shipped.processor;

    const auto save = [&] (const char* name)
    {
        const auto file = juce::File (folder).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), out);
    };
    save ("panel-defaults.png");
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    processor.currentPresetName = "Init";
    zelv::editorclock::Ms now = 1000;
    editor.clock = [&now] { return now; };
    for (int tick = 0; tick < 100; ++tick, now += 33) // every fade settles
        editor.timerCallback();
    save ("panel-init.png");
    applyShowcase (processor, editor);
    save ("panel-showcase.png");
}
