// Glide between notes: arrival on time, also across an in-place rate change,
// and the threshold below which a poly voice does not glide.

#include <gtest/gtest.h>

#include "voice/VoiceRig.h"

#include <cmath>
#include <vector>

namespace zelv::test
{
namespace
{
// Glide arrives on time, also across an in-place rate change.
TEST (VoiceGlide, ArrivesOnTimeAndSurvivesARateChange)
{
    for (const bool rescale : { false, true })
    {
        SCOPED_TRACE (rescale ? "rate doubled mid-glide" : "steady rate");
        VoiceRig rig (176400.0);
        rig.useSinePatch();
        rig.set ("voice_mode", 1);
        rig.set ("glide_time", 0.1f);
        rig.noteOn (57); // 220 Hz, no earlier note: no glide
        rig.render (1024);
        auto& v = rig.voice();
        EXPECT_EQ (v.glide.getStep(), 0.0);
        v.legatoTo (69, 1.0f);
        EXPECT_DOUBLE_EQ (v.glide.getOctaves(), -1.0);
        EXPECT_NEAR (v.glide.getStep() * 17640.0, 1.0, 1.0e-6); // the stored glide time is 0.1 within float precision

        int remaining = 17640;
        if (rescale)
        {
            rig.render (8820, 6, 441);
            EXPECT_NEAR (v.glide.getOctaves(), -0.5, 1.0e-6);
            v.rescaleSampleRate (352800.0);
            remaining = 17640; // 0.05 s at the doubled rate
        }
        rig.render (remaining - 1, 6, 441);
        EXPECT_LT (v.glide.getOctaves(), 0.0);
        rig.render (1);
        EXPECT_EQ (v.glide.getOctaves(), 0.0);
        EXPECT_EQ (v.glide.getStep(), 0.0);
    }
}

TEST (VoiceGlide, PolyGlidesOnlyAboveHalfAMillisecond)
{
    struct Case
    {
        float glide;
        bool glides;
    };
    for (const auto c : { Case { 0.0f, false }, Case { 0.0004f, false }, Case { 0.01f, true } })
    {
        VoiceRig rig (96000.0, 2);
        rig.useSinePatch();
        rig.set ("glide_time", c.glide);
        rig.noteOn (60);
        EXPECT_EQ (rig.voice (0).glide.getStep(), 0.0); // first note: no origin
        rig.noteOn (72);
        EXPECT_EQ (rig.voice (1).glide.getStep() != 0.0, c.glides) << c.glide;
        if (c.glides)
        {
            EXPECT_NEAR (rig.voice (1).glide.getOctaves(), -1.0, 1.0e-9);
        }
    }
}
} // namespace
} // namespace zelv::test
