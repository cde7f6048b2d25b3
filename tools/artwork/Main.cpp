// artwork: paints the panel's sprites, writes the layout file and packs both
// with the panel font into the sprite archive that the application embeds.
//
//   artwork --font BarlowCondensed-SemiBold.ttf --out sprite_archive.zip
//           [--preview panel.png] [--showcase panel-lit.png] [--silent panel-off.png] [--width 1900]
//           [--canvas full-size.png] [--dump folder] [--threads n]
//
// The same font gives the same archive, byte for byte.

#include "ArtKit.h"
#include "Archive.h"
#include "Preview.h"

#include "ui/assets/FontCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <thread>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "artwork: " << message << std::endl;
    return 1;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock png;
    {
        juce::MemoryOutputStream stream (png, false);
        if (! juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;
    }
    return file.replaceWithData (png.getData(), png.getSize());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::StringPairArray options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]);
        if (! key.startsWith ("--"))
            return fail ("unexpected argument " + key);
        options.set (key.substring (2), juce::String (argv[i + 1]));
    }
    if (argc % 2 == 0)
        return fail ("every option takes a value");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto fontFile = cwd.getChildFile (options["font"]);
    const auto outFile = cwd.getChildFile (options["out"]);
    if (options["font"].isEmpty() || options["out"].isEmpty())
        return fail ("usage: artwork --font <ttf> --out <zip> [--preview <png>] [--showcase <png>] [--silent <png>] "
                     "[--width <pixels>] [--canvas <png>] [--dump <folder>] [--threads <n>]");

    juce::MemoryBlock font;
    if (! fontFile.loadFileAsData (font) || ! zelv::looksLikeUsableFont (font.getData(), font.getSize()))
        return fail ("cannot read the font " + fontFile.getFullPathName());
    auto typeface = juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize());
    if (typeface == nullptr)
        return fail ("the font does not load: " + fontFile.getFullPathName());
    art::Lettering::setTypeface (typeface);

    const int hardware = (int) std::thread::hardware_concurrency();
    const int threads =
        options.containsKey ("threads") ? options["threads"].getIntValue() : juce::jlimit (1, 8, hardware);
    const auto sprites = art::renderSheet (threads);
    const auto archive = art::buildArchive (sprites, font);

    outFile.getParentDirectory().createDirectory();
    const auto temp = outFile.getSiblingFile (outFile.getFileName() + ".part");
    if (! temp.replaceWithData (archive.getData(), archive.getSize()) || ! temp.moveFileTo (outFile))
        return fail ("cannot write " + outFile.getFullPathName());

    if (options.containsKey ("dump"))
    {
        const auto folder = cwd.getChildFile (options["dump"]);
        folder.createDirectory();
        for (auto& s : sprites)
            folder.getChildFile (s.element->file).replaceWithData (s.png.getData(), s.png.getSize());
        folder.getChildFile ("ui_layout.json").replaceWithText (art::layoutJson());
    }

    const int width = options.containsKey ("width") ? options["width"].getIntValue() : 1900;
    using art::PanelState;
    for (auto [key, state] :
         { std::pair { "preview", PanelState::defaults }, std::pair { "showcase", PanelState::showcase },
           std::pair { "silent", PanelState::silent } })
        if (options.containsKey (key))
        {
            const auto canvas = art::composePanel (archive, state);
            if (! writePng (art::reducePanel (canvas, width), cwd.getChildFile (options[key])))
                return fail ("cannot write the preview");
            if (state == PanelState::defaults && options.containsKey ("canvas")
                && ! writePng (canvas, cwd.getChildFile (options["canvas"])))
                return fail ("cannot write the canvas");
        }
    return 0;
}
