/*
 * Builds the sprite stores that painting tests run on and reads back what a paint did. The shipped
 * layout is read once from the application's sprite archive. A panel archive is then made from it,
 * with one small fingerprint picture per sprite. `PanelRig` swaps that archive in before making
 * its editor and collects each draw trace through `onDraw`. `paintPanel` clears the traces before
 * each paint, so the lookups (`traceOf`, `textTraceAt`, `spritesDrawn`) see only the latest paint.
 * `countDisagreeingPixels` compares finished images and ignores edges.
 */
#include "editor/PanelRig.h"
#include "ui/assets/SpriteTables.h"

#include <cmath>

namespace editortest
{
const std::vector<LayoutRow>& shippedLayout()
{
    // A function-local static is built once; an empty result from a missing archive is kept too,
    // so later calls never read the archive again.
    static const std::vector<LayoutRow> rows = []
    {
        std::vector<LayoutRow> layout;
        const auto blob = zelv::resources::spriteArchive();
        if (blob.isEmpty())
            return layout;

        for (const auto& element : zelv::assetload::readArchive (blob.data, blob.size).elements)
            layout.push_back ({ element.name, { element.x, element.y, element.w, element.h } });
        return layout;
    }();
    return rows;
}

const juce::MemoryBlock& panelArchive()
{
    static const juce::MemoryBlock archive = []
    {
        std::vector<assettest::SpriteSpec> specs;
        const auto add = [&specs] (const juce::String& name, juce::Rectangle<float> rect)
        {
            // The size is a tenth of the rectangle, at least 4 px a side: a 123 x 30 rectangle
            // gets a 12 x 4 picture, because 3 is raised to 4.
            const int w = juce::jmax (4, juce::roundToInt (rect.getWidth() / 10.0f));
            const int h = juce::jmax (4, juce::roundToInt (rect.getHeight() / 10.0f));
            specs.push_back ({ name, rect, fingerprintPicture (name, w, h) });
        };
        for (const auto& row : shippedLayout())
            add (row.name, row.rect);
        // Derived from the blocks only where those have light lettering: give
        // them their own pictures (a derived one, when made, replaces it).
        for (const auto& label : zelv::flashLabels)
            add (label.name, label.area);
        // The real font is packed in with the pictures, so text is drawn as it would be with the
        // shipped archive.
        return assettest::archiveOf (specs, assettest::realFontBytes());
    }();
    return archive;
}

void PanelRig::SetUp()
{
    // The base rig runs first; a skip here leaves the rest of SetUp unrun.
    EditorRig::SetUp();
    if (shippedLayout().empty())
        GTEST_SKIP() << "the application has no sprite archive";

    // A new store from the panel archive: the rig's own store goes with its editor.
    editor.reset();
    archive.reset();
    archive = std::make_unique<zelv::Assets::ScopedArchiveReplacement> (panelArchive());
    processor->editorWidth = 760; // small and quick: traces do not depend on the size
    editor = makeEditor();
    // Each new editor needs this hook again, or its draws go unrecorded.
    editor->onDraw = [this] (const Editor::DrawTrace& t) { traces.push_back (t); };
}

void PanelRig::resetToDefaults()
{
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    // The editor is remade after the parameters change because it takes its start-up state from
    // them.
    editor = makeEditor();
    editor->onDraw = [this] (const Editor::DrawTrace& t) { traces.push_back (t); };
}

juce::Image PanelRig::paintPanel (juce::Rectangle<int> clip)
{
    // Cleared first, so the traces belong to this paint alone.
    traces.clear();
    // The last argument clears the image to black, so pixels the paint leaves alone compare as
    // black.
    juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (image);
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    editor->paint (g);
    return image;
}

const std::vector<Editor::DrawTrace>& PanelRig::tracePanel()
{
    paintPanel();
    return traces;
}

std::vector<juce::String> PanelRig::spritesDrawn()
{
    std::vector<juce::String> names;
    for (const auto& t : tracePanel())
        if (t.operation != "drawValue" && (t.operation != "drawSpriteGlow" || t.text == "glow"))
            names.push_back (t.name);
    return names;
}

const Editor::DrawTrace* PanelRig::traceOf (const juce::String& name, int occurrence) const
{
    // Reads the traces already recorded without painting again; occurrence 1 returns the second
    // trace with that name.
    for (const auto& t : traces)
        if (t.name == name && occurrence-- == 0)
            return &t;
    return nullptr;
}

const Editor::DrawTrace* PanelRig::textTraceAt (juce::Point<float> canvasCentre) const
{
    // Canvas points are scaled to device pixels before matching: at scale 2, canvas (100, 50) is
    // looked for at (200, 100).
    const auto pixels = canvasCentre * editor->canvasScale();
    for (const auto& t : traces)
        if (t.operation == "drawValue" && t.rect.getCentre().getDistanceFrom (pixels) < 1.0f)
            return &t;
    return nullptr;
}

juce::String PanelRig::textAt (juce::Point<float> canvasCentre) const
{
    const auto* t = textTraceAt (canvasCentre);
    return t != nullptr ? t->text : juce::String();
}

int countDisagreeingPixels (const juce::Image& reference, const juce::Image& paint, int tolerance,
                            std::vector<juce::Point<int>>* where)
{
    if (reference.getBounds() != paint.getBounds())
        return reference.getWidth() * reference.getHeight();

    // Both images are converted to RGB so that channels 0 to 2 hold the same colours in each.
    const auto ref = reference.convertedToFormat (juce::Image::RGB),
               candidate = paint.convertedToFormat (juce::Image::RGB);
    const juce::Image::BitmapData r (ref, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData p (candidate, juce::Image::BitmapData::readOnly);
    const auto near = [tolerance] (const juce::uint8* a, const juce::uint8* b)
    {
        return std::abs (a[0] - b[0]) <= tolerance && std::abs (a[1] - b[1]) <= tolerance
               && std::abs (a[2] - b[2]) <= tolerance;
    };

    int disagreeing = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const juce::uint8* centre = r.getPixelPointer (x, y);
            if (near (p.getPixelPointer (x, y), centre))
                continue;

            // Counts only where the reference has no edge within a pixel.
            bool flat = true;
            // The neighbourhood is clipped at the borders and includes the centre itself. With
            // tolerance 8, a reference grey of 100 painted as 110 counts only if every neighbour
            // lies within 8 of 100.
            for (int ny = juce::jmax (0, y - 1); flat && ny <= juce::jmin (r.height - 1, y + 1); ++ny)
                for (int nx = juce::jmax (0, x - 1); flat && nx <= juce::jmin (r.width - 1, x + 1); ++nx)
                    flat = near (r.getPixelPointer (nx, ny), centre);
            if (flat)
            {
                ++disagreeing;
                if (where != nullptr)
                    where->push_back ({ x, y });
            }
        }
    return disagreeing;
}
} // namespace editortest
