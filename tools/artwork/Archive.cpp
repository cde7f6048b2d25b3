/*
 * Turns the sprite sheet into one zip archive of PNG pictures, a layout text and a font.
 * renderSheet gathers every element of every sprite, sorts the work by pixel area and lets a pool
 * of threads pull indices from a shared atomic counter; each thread paints and PNG-encodes an
 * element into the output slot of that element's sheet position, so the result order does not
 * depend on which thread did the work. buildArchive then stores the layout and font compressed and
 * the pictures uncompressed, all with one fixed timestamp.
 */
#include "Archive.h"

#include <atomic>
#include <thread>

namespace art
{
juce::Image renderElement (const Element& e)
{
    // Opaque elements get an RGB image and the others a cleared ARGB one; the transform maps the
    // element's rect onto the full pixel size, e.g. a rect 100 units wide stored at 200 pixels is
    // drawn at scale 2.
    juce::Image img (e.opaque ? juce::Image::RGB : juce::Image::ARGB, e.pixelWidth, e.pixelHeight, true,
                     juce::SoftwareImageType());
    juce::Graphics g (img);
    g.addTransform (juce::AffineTransform::translation ((float) -e.rect.getX(), (float) -e.rect.getY())
                        .scaled ((float) e.pixelWidth / (float) e.rect.getWidth(),
                                 (float) e.pixelHeight / (float) e.rect.getHeight()));
    e.paint (g);
    return img;
}

std::vector<RenderedSprite> renderSheet (int threads)
{
    std::vector<const Element*> elements;
    for (auto& s : spriteSheet())
        for (auto& e : s.elements)
            elements.push_back (&e);

    std::vector<RenderedSprite> out (elements.size());
    // Largest pictures first, so that no thread is left with the background at the end.
    std::vector<size_t> order (elements.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(),
                      [&] (size_t a, size_t b)
                      {
                          return (juce::int64) elements[a]->pixelWidth * elements[a]->pixelHeight
                                 > (juce::int64) elements[b]->pixelWidth * elements[b]->pixelHeight;
                      });

    std::atomic<size_t> next { 0 };
    auto work = [&]
    {
        // next++ hands each position to exactly one thread, and out[i] was sized up front, so
        // threads write disjoint slots of a vector that is never resized.
        for (size_t k; (k = next++) < order.size();)
        {
            const size_t i = order[k];
            const auto img = renderElement (*elements[i]);
            juce::MemoryOutputStream stream (out[i].png, false);
            juce::PNGImageFormat().writeImageToStream (img, stream);
            out[i].element = elements[i];
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too, so threads = 4 starts three extra threads; 0 or a negative
    // count renders everything on the caller alone.
    for (int t = 1; t < juce::jmax (1, threads); ++t)
        pool.emplace_back (work);
    work();
    for (auto& t : pool)
        t.join();
    return out;
}

juce::MemoryBlock buildArchive (const std::vector<RenderedSprite>& sprites, const juce::MemoryBlock& font)
{
    // A fixed local time: the archive's bytes must not depend on when it was made.
    const juce::Time stamp (2024, 0, 1, 12, 0, 0, 0, true);
    juce::ZipFile::Builder builder;
    const auto layout = layoutJson();
    // The input streams are created with copy set to true, so each entry owns its bytes
    // independently of the local layout string and the font block.
    builder.addEntry (new juce::MemoryInputStream (layout.toRawUTF8(), layout.getNumBytesAsUTF8(), true), 9,
                      "ui_layout.json", stamp);
    builder.addEntry (new juce::MemoryInputStream (font, true), 9, "BarlowCondensed-SemiBold.ttf", stamp);
    for (auto& s : sprites)
        builder.addEntry (new juce::MemoryInputStream (s.png, true), 0, s.element->file,
                          stamp); // PNG is compressed already

    juce::MemoryBlock zip;
    juce::MemoryOutputStream stream (zip, false);
    // Any write failure is not reported back; flush pushes the last bytes into zip before it is
    // returned.
    builder.writeToStream (stream, nullptr);
    stream.flush();
    return zip;
}
} // namespace art
