/*
 * Sums the six work channels, even ones to the left and odd ones to the right, softens each side
 * with x / (1 + 0.3·|x|), then widens the pair by scaling its side signal.
 */
#include "processor/VoiceMix.h"

#include <cmath>

namespace VoiceMix
{
void mixWorkBuffer (const juce::AudioBuffer<float>& work, float* left, float* right, int numSamples) noexcept
{
    // The buffer must hold at least six channels, and each must have numSamples samples.
    const float* w0 = work.getReadPointer (0);
    const float* w1 = work.getReadPointer (1);
    const float* w2 = work.getReadPointer (2);
    const float* w3 = work.getReadPointer (3);
    const float* w4 = work.getReadPointer (4);
    const float* w5 = work.getReadPointer (5);

    for (int i = 0; i < numSamples; ++i)
    {
        const float sL = w0[i] + w2[i] + w4[i];
        const float sR = w1[i] + w3[i] + w5[i];
        float l = sL / (1.0f + saturationAmount * std::abs (sL));
        float r = sR / (1.0f + saturationAmount * std::abs (sR));

        // Only a non-finite sum comes out of the saturation as NaN.
        l = l == l ? l : 0.0f;
        r = r == r ? r : 0.0f;

        // With l = 1 and r = 0, mid is 0.5 and side is 0.56, so left becomes 1.06 and right −0.06.
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace VoiceMix
