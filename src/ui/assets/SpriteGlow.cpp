#include "ui/assets/SpriteGlow.h"
#include "ui/assets/DerivedSprites.h"

namespace zelv
{
int glowKernelSize (int pictureHeight) noexcept
{
    const int k = juce::jmax (0, pictureHeight / 6) | 1;
    return juce::jlimit (5, 25, k);
}

juce::Image makeGlowPicture (const juce::Image& source)
{
    if (! source.isValid())
        return {};

    const juce::Image argbSource =
        source.getFormat() == juce::Image::ARGB ? source : derived::copyAsArgb (source, source.getBounds());

    juce::Image glow (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    const int k = glowKernelSize (source.getHeight());
    juce::ImageConvolutionKernel kernel (k);
    kernel.createGaussianBlur ((float) k / 3.0f);
    kernel.applyToImage (glow, argbSource, glow.getBounds());
    return glow;
}
} // namespace zelv
