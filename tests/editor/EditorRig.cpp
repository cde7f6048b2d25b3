/*
 * Shared fixtures for the editor tests. A fingerprint sprite archive gives each named sprite a
 * flat colour hashed from its name at its store rectangle (indicator sprites get a disc with a
 * white bar at the top) and packs them with a real font. EditorRig installs that archive in place
 * of the shipped one, around a temporary home, a processor and an editor, and tears them down in
 * reverse. Helpers turn canvas points into pixels, build mouse events, set and read plain
 * parameter values and count gesture begins through a listener. EditorOnDisplay adds real windows
 * and skips without a display.
 */
#include "editor/EditorRig.h"
#include "resources/BinaryResources.h"

namespace editortest
{
juce::Colour fingerprintColour (const juce::String& name)
{
    // Each channel is 32 plus a hash byte taken modulo 160, so it stays within 32 to 191: neither
    // white nor black. The shifts by 8 and 16 let the three channels vary separately.
    const auto hash = (juce::uint32) name.hashCode();
    // Opaque, never white (the indicator mark) and never black (the background).
    return juce::Colour ((juce::uint8) (32 + hash % 160), (juce::uint8) (32 + (hash >> 8) % 160),
                         (juce::uint8) (32 + (hash >> 16) % 160));
}

juce::Image fingerprintPicture (const juce::String& name, int w, int h)
{
    auto picture = assettest::filledPicture (w, h, fingerprintColour (name));
    // Indicator sprites are cleared to transparent, then given a disc inset by 20% on each side
    // and a white bar 10% wide (45% to 55% of the width) over the top quarter, which is the mark
    // the angle tests probe.
    if (name.contains ("_tacca"))
    {
        picture.clear (picture.getBounds());
        juce::Graphics g (picture);
        g.setColour (fingerprintColour (name));
        g.fillEllipse (picture.getBounds().toFloat().reduced ((float) w * 0.2f, (float) h * 0.2f));
        g.setColour (juce::Colours::white);
        g.fillRect (juce::Rectangle<float> ((float) w * 0.45f, 0.0f, (float) w * 0.1f, (float) h * 0.25f));
    }
    return picture;
}

const std::vector<SpriteRow>& fingerprintRows()
{
    static const std::vector<SpriteRow> rows {
        { "SFONDO", { 0, 0, 570, 420 } }, // a small stand-in background
        { "griglia_sinistra_BASE", { 2041, 1809, 450, 406 } },
        { "filter_cutoff_tacca", { 4258, 984, 482, 482 } },
        { "sub_mix_tacca_ON", { 2529, 3295, 640, 640 } },
        { "osc_scritte", { 646, 1454, 883, 69 } },
        { "hq_ON", { 1799, 93, 198, 209 } },
        { "adsr_pomello", { 2607, 1729, 196, 192 } },
        { "credits_pannello", { 660, 918, 438, 236 } },
        { "popup_modello", { 3142, 412, 299, 323 } },
    };
    return rows;
}

const juce::MemoryBlock& fingerprintArchive()
{
    // Built once per process on first use and shared by every test that installs it.
    static const juce::MemoryBlock archive = []
    {
        std::vector<assettest::SpriteSpec> specs;
        for (const auto& row : fingerprintRows())
            specs.push_back ({ row.name, row.rect,
                               fingerprintPicture (row.name, (int) row.rect.getWidth(), (int) row.rect.getHeight()) });
        return assettest::archiveOf (specs, assettest::realFontBytes());
    }();
    return archive;
}

void pumpMessages()
{
    // dispatchNextMessageOnSystemQueue returns false once no message is pending, which ends the
    // loop; the 1000 limit stops a queue that keeps refilling.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The order matters: the GUI exists first, and the archive replacement is in place before the
// processor and editor load their assets.
void EditorRig::SetUp()
{
    gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    home = std::make_unique<zelv::test::ScopedTemporaryHome>();
    archive = std::make_unique<zelv::Assets::ScopedArchiveReplacement> (fingerprintArchive());
    processor = std::make_unique<OrviksynthAudioProcessor>();
    editor = makeEditor();
}

void EditorRig::TearDown()
{
    // Listeners are removed while the processor still exists; the rest is released in the reverse
    // order of SetUp.
    if (listening)
        for (auto* parameter : processor->getParameters())
            parameter->removeListener (&gestures);
    editor.reset();
    processor.reset();
    archive.reset();
    home.reset();
    gui.reset();
}

std::unique_ptr<Editor> EditorRig::makeEditor() { return std::make_unique<Editor> (*processor); }

float EditorRig::param (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

void EditorRig::setParamValue (const juce::String& id, float plainValue)
{
    auto* parameter = processor->apvts.getParameter (id);
    // The plain value is normalised before being set, and setting it notifies listeners, so the
    // editor sees the change as the host would.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::Point<float> EditorRig::pixelsOf (juce::Point<float> canvas) const { return canvas * editor->canvasScale(); }

juce::MouseEvent EditorRig::mouseAt (juce::Component& component, juce::Point<float> pixels, int clicks,
                                     juce::ModifierKeys mods) const
{
    const auto now = juce::Time::getCurrentTime();
    // The component serves as both event and originator, the position doubles as the mouse-down
    // position and one timestamp is used for both times, so a drag is measured from the point
    // given here.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             pixels,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             pixels,
             now,
             clicks,
             false };
}

void EditorRig::clickCanvas (juce::Point<float> canvas)
{
    const auto e = mouseAt (*editor, pixelsOf (canvas));
    editor->mouseDown (e);
    editor->mouseUp (e);
}

zelv::HiddenSlider& EditorRig::sliderOf (const juce::String& id) const
{
    for (auto& k : editor->knobs)
        if (k.paramId == id)
            return *k.slider;
    for (auto& f : editor->faders)
        if (f.paramId == id)
            return *f.slider;
    // Throws rather than return a dangling reference when no knob or fader has this ID.
    throw std::runtime_error ("no control for " + id.toStdString());
}

void EditorRig::countGestures()
{
    // Listeners are attached only on the first call; each call then clears the recorded begins, so
    // counts start from zero.
    if (! listening)
        for (auto* parameter : processor->getParameters())
            parameter->addListener (&gestures);
    listening = true;
    gestures.begun.clear();
}

int EditorRig::gesturesOn (const juce::String& id) const
{
    const auto* parameter = processor->apvts.getParameter (id);
    // Counts how many recorded gesture begins carry this parameter's index.
    return (int) std::count (gestures.begun.begin(), gestures.begun.end(), parameter->getParameterIndex());
}

juce::File pictureTarget (const char* variable)
{
    const auto name = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (name.isEmpty() || zelv::resources::spriteArchive().isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old file is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

ShippedEditor::ShippedEditor (int width)
{
    processor.editorWidth = width;
    editor = std::make_unique<Editor> (processor);
    // The timer is stopped so no scale rebuild runs during the picture test.
    editor->stopTimer();
}

void EditorOnDisplay::SetUp()
{
    // Without an application object JUCE installs no X error handler and the
    // first X error (a dialog without a window manager raises one) would end
    // the process.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    EditorRig::SetUp();
    // The skip comes after the base SetUp, so the gtest TearDown that still runs finds everything
    // built.
    if (Editor::primaryUserArea() == std::nullopt)
        GTEST_SKIP() << "no display";
}

void EditorOnDisplay::TearDown()
{
    EditorRig::TearDown();
    // Clears the factory installed in SetUp so later tests start without it.
    juce::JUCEApplicationBase::createInstance = nullptr;
}

bool EditorOnDisplay::pumpUntil (const std::function<bool()>& done)
{
    // Up to 100 rounds of pumping and 10 ms sleeps, about one second, then the condition is
    // checked once more for the result.
    for (int i = 0; i < 100 && ! done(); ++i)
    {
        pumpMessages();
        juce::Thread::sleep (10);
    }
    return done();
}
} // namespace editortest
