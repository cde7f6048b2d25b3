// The voice's SIMD passes, compiled once per instruction set: Highway
// re-includes this file for every target it builds and dispatches to the
// best one the CPU supports.
#undef HWY_TARGET_INCLUDE
// foreach_target re-includes this file once per compiled target, each time with HWY_NAMESPACE
// naming that target. The code inside the namespace below is therefore built once per instruction
// set, while the HWY_ONCE part at the end is built only once.
#define HWY_TARGET_INCLUDE "voice/VoiceLanes.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "voice/VoiceLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// These macros open and close the target-specific compile attributes around every per-target copy.
HWY_BEFORE_NAMESPACE();
namespace voicelanes
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::CappedTag<float, width>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VU = hn::Vec<DU>;

// Phases are uint32 fixed point with one cycle equal to 2^32, so unsigned overflow is the cycle
// wrap.
constexpr float twoPow32 = 4294967296.0f;
constexpr float twoPowMinus32 = 1.0f / 4294967296.0f;

/** 1 / x from the estimate and one Newton step (about 23 bits). */
HWY_INLINE VF reciprocal (DF d, VF x)
{
    // One Newton step, r (2 - x r), refines the hardware estimate.
    const auto r = hn::ApproximateReciprocal (x);
    return hn::Mul (r, hn::NegMulAdd (x, r, hn::Set (d, 2.0f)));
}

/** Signed view of a phase: t for t < 0.5, t - 1 above, exact near the wrap. */
HWY_INLINE VF signedPhase (DF d, VU phase)
{
    const DI di;
    // Reading the phase as signed maps the upper half of the cycle to negatives. For example,
    // three quarters of 2^32 becomes -2^30, which is -0.25 cycles after scaling, so the wrap sits
    // at s = 0 with no jump.
    return hn::Mul (hn::ConvertTo (d, hn::BitCast (di, phase)), hn::Set (d, twoPowMinus32));
}

/** The polynomial step correction as (1 - |x|)^2 inside one step of the wrap, else 0. */
HWY_INLINE VF stepCorrection (DF d, VF s, VF inverseStep)
{
    // a is the distance from the wrap in samples. For example, a step of 0.01 and s = 0.005 give a
    // = 0.5 and a correction of 0.25; at a >= 1 it is 0.
    const auto a = hn::Abs (hn::Mul (s, inverseStep));
    const auto one = hn::Set (d, 1.0f);
    const auto r = hn::Sub (one, a);
    return hn::IfThenElseZero (hn::Lt (a, one), hn::Mul (r, r));
}

/** +1 for s >= 0, -1 below. */
HWY_INLINE VF signOf (DF d, VF s)
{
    // Zero counts as positive, so the sample exactly on the wrap takes the rising side.
    return hn::IfThenElse (hn::Lt (s, hn::Zero (d)), hn::Set (d, -1.0f), hn::Set (d, 1.0f));
}

/** Phase step in fixed point: the step's distance from the nearest whole
    number of cycles, so that any step wraps as the phase accumulator does. */
HWY_INLINE VU fixedStep (DF d, VF step)
{
    const DI di;
    const DU du;
    // Only the fraction matters once phases wrap. Rounding leaves it in [-0.5, 0.5]: a step of
    // 1.25 becomes 0.25, and 0.75 becomes -0.25, which as unsigned is the same 0.75 cycle per
    // sample.
    const auto fraction = hn::Sub (step, hn::Round (step));
    // A fraction of exactly 0.5 would scale to 2^31, outside int32. The cap is the largest float
    // below 2^31.
    const auto scaled = hn::Min (hn::Mul (fraction, hn::Set (d, twoPow32)), hn::Set (d, 2147483520.0f));
    return hn::BitCast (du, hn::ConvertTo (di, scaled));
}

/** A width in cycles (0..1) as a fixed-point phase. */
HWY_INLINE VU fixedPhase (DF d, VF cycles)
{
    const DI di;
    const DU du;
    // The width is centred so that it fits the signed conversion, then shifted back by half a
    // cycle. For example, 0.25 gives -0.25 x 2^32 = -2^30, plus 2^31 = 2^30, a quarter cycle; a
    // width of 1 is held just below a full cycle.
    const auto centred = hn::Mul (hn::Sub (cycles, hn::Set (d, 0.5f)), hn::Set (d, twoPow32));
    const auto clamped = hn::Min (hn::Max (centred, hn::Set (d, -2147483520.0f)), hn::Set (d, 2147483520.0f));
    return hn::Add (hn::BitCast (du, hn::ConvertTo (di, clamped)), hn::Set (du, 0x80000000u));
}

// Wave 0 is sine, 1 triangle, 2 saw, 3 square, and any other value is a pulse. inverseStep sizes
// the edge corrections; pulseWidth is only read for the pulse.
template <int wave>
HWY_INLINE VF waveAt (DF d, VU phase, VF inverseStep, VF pulseWidth)
{
    const DU du;
    const auto s = signedPhase (d, phase);

    if constexpr (wave == 0) // sine
        return hn::Sin (d, hn::Mul (s, hn::Set (d, 6.283185307179586f)));

    if constexpr (wave == 1) // triangle: +1 at t = 0, -1 at t = 0.5
        return hn::NegMulAdd (hn::Set (d, 4.0f), hn::Abs (s), hn::Set (d, 1.0f));

    const auto q = stepCorrection (d, s, inverseStep);
    const auto sign = signOf (d, s);

    if constexpr (wave == 2) // saw: 2t - 1 with the correction at the wrap
        return hn::Sub (hn::Add (s, s), hn::Mul (sign, hn::Sub (hn::Set (d, 1.0f), q)));

    if constexpr (wave == 3) // square: the second edge half a cycle on
    {
        // Adding half a cycle moves the wrap to the falling edge, so s2 measures the distance to
        // it.
        const auto s2 = signedPhase (d, hn::Add (phase, hn::Set (du, 0x80000000u)));
        // sign (1 - q) is +1 in the first half-cycle and -1 in the second; the s2 term rounds off
        // the middle edge the same way q rounds off the wrap.
        return hn::MulAdd (sign, hn::Sub (hn::Set (d, 1.0f), q),
                           hn::Mul (signOf (d, s2), stepCorrection (d, s2, inverseStep)));
    }

    // pulse: the falling edge at the width, minus the DC offset
    const auto edge = fixedPhase (d, pulseWidth);
    // s2 is the signed distance from the falling edge, so that edge gets the same correction as
    // the wrap.
    const auto s2 = signedPhase (d, hn::Sub (phase, edge));
    // The output is high while the phase lies below the edge.
    const auto high = hn::RebindMask (d, hn::Lt (phase, edge));
    const auto level = hn::IfThenElse (high, hn::Set (d, 1.0f), hn::Set (d, -1.0f));
    // Two corrections: one for the falling edge at the width, one for the rising edge at the wrap.
    const auto corrections = hn::Sub (hn::Mul (signOf (d, s2), stepCorrection (d, s2, inverseStep)), hn::Mul (sign, q));
    // The mean of a ±1 pulse with duty w is 2w - 1, and subtracting it centres the wave. For
    // example, w = 0.25 subtracts -0.5, so the levels become 1.5 and -0.5.
    return hn::Sub (hn::Add (level, corrections), hn::MulAdd (hn::Set (d, 2.0f), pulseWidth, hn::Set (d, -1.0f)));
}

// The floor keeps the reciprocal finite when the step is 0 or negative.
HWY_INLINE VF inverseOf (DF d, VF step) { return reciprocal (d, hn::Max (step, hn::Set (d, 1.0e-20f))); }

/** Copies as lanes, one sample after another; also hard sync and phases only. */
template <int wave, bool render, bool sync>
void renderCopies (OscillatorLanes& lanes, const OscillatorPass& p, bool constantPitch)
{
    const DF d;
    const DI di;
    const DU du;
    const size_t n = hn::Lanes (d);
    const auto gain = hn::Set (d, p.gain);

    // Copies go through one register at a time: a 4-lane target takes two groups for 8 copies, an
    // 8-lane target one.
    for (size_t g = 0; g < (size_t) width; g += n)
    {
        if ((int) g >= p.copies)
            break;

        // Active lanes are those below the copy count. For example, 6 copies with 4 lanes give a
        // full first group and two active lanes in the second.
        const auto active = hn::FirstN (d, (size_t) p.copies - g);
        const auto activeU = hn::RebindMask (du, active);
        const auto base = hn::Load (d, p.baseStep + g);
        auto phase = hn::Load (du, lanes.phase + g);
        auto pulseWidth = hn::Set (d, p.constantWidth);
        auto step = hn::Mul (base, hn::Set (d, p.pitch[0]));
        // Inactive lanes get a zero increment, so their phases stand still.
        auto increment = hn::IfThenElseZero (activeU, fixedStep (d, step));
        // These are computed once from the first pitch and recomputed per sample only when the
        // pitch moves.
        auto inverseStep = inverseOf (d, step);

        for (int i = 0; i < p.numSamples; ++i)
        {
            if (! constantPitch)
            {
                step = hn::Mul (base, hn::Set (d, p.pitch[i]));
                increment = hn::IfThenElseZero (activeU, fixedStep (d, step));
                inverseStep = inverseOf (d, step);
            }

            // Tracks are sample-major rows of width floats, so copy g of sample i sits at i x
            // width + g.
            const auto lane = (size_t) i * width + g;

            if constexpr (render)
            {
                // A per-sample width replaces the block's constant width.
                if (p.pulseWidth != nullptr)
                    pulseWidth = hn::Set (d, p.pulseWidth[i]);

                const auto y = hn::Mul (waveAt<wave> (d, phase, inverseStep, pulseWidth), gain);
                // Inactive lanes store 0, so their track entries add nothing in the mix.
                hn::Store (hn::IfThenElseZero (active, y), d, p.out + lane);
            }

            // Unsigned addition wraps modulo 2^32, which is the cycle wrap.
            const auto next = hn::Add (phase, increment);

            if constexpr (sync)
            {
                if (p.syncOut != nullptr)
                {
                    // The fraction of a sample since the wrap: the new phase over the step.
                    const auto wrapped = hn::And (hn::RebindMask (d, hn::Lt (next, phase)), active);
                    // The top 24 bits of the new phase, as cycles past the wrap, divided by the
                    // step give the fraction of a sample since the wrap. For example, a step of
                    // 0.1 with the phase now at 0.03 cycles gives 0.3. Lanes that did not wrap
                    // store -1.
                    const auto cycles = hn::Mul (hn::ConvertTo (d, hn::BitCast (di, hn::ShiftRight<8> (next))),
                                                 hn::Set (d, 1.0f / 16777216.0f));
                    hn::Store (hn::IfThenElse (wrapped, hn::Mul (cycles, inverseStep), hn::Set (d, -1.0f)), d,
                               p.syncOut + lane);
                }
            }

            phase = next;

            if constexpr (sync)
            {
                if (p.syncIn != nullptr)
                {
                    // A value of r >= 0 means the matching lane of the sync source wrapped r
                    // samples ago.
                    const auto r = hn::Load (d, p.syncIn + lane);
                    const auto reset = hn::And (hn::Ge (r, hn::Zero (d)), active);
                    // The restarted phase is how far this copy has run since the wrap, step x r
                    // cycles, held to [0, 0.999999]. For example, r = 0.3 with a step of 0.05
                    // gives 0.015 cycles.
                    const auto restart = hn::Min (hn::Max (hn::Mul (step, r), hn::Zero (d)), hn::Set (d, 0.999999f));
                    const auto fixed = hn::ShiftLeft<8> (
                        hn::BitCast (du, hn::ConvertTo (di, hn::Mul (restart, hn::Set (d, 16777216.0f)))));
                    // The reset replaces the phase that was just advanced, so the next sample
                    // starts from the restart point.
                    phase = hn::IfThenElse (hn::RebindMask (du, reset), fixed, phase);
                }
            }
        }

        // Phases are written back once per group, not per sample.
        hn::Store (phase, du, lanes.phase + g);
        // Inactive lanes keep their earlier last step.
        hn::Store (hn::IfThenElse (active, step, hn::Load (d, lanes.lastStep + g)), d, lanes.lastStep + g);
    }
}

/** Phases only, without sync, for a pitch that stands still: whole chunk at once. */
void advanceCopies (OscillatorLanes& lanes, const OscillatorPass& p)
{
    const DF d;
    const DU du;
    const size_t n = hn::Lanes (d);

    for (size_t g = 0; g < (size_t) width && (int) g < p.copies; g += n)
    {
        const auto active = hn::FirstN (d, (size_t) p.copies - g);
        const auto step = hn::Mul (hn::Load (d, p.baseStep + g), hn::Set (d, p.pitch[0]));
        const auto increment = hn::IfThenElseZero (hn::RebindMask (du, active), fixedStep (d, step));
        // Unsigned multiplication wraps the same way as repeated addition, so phase + 32 x
        // increment equals 32 single steps modulo 2^32. This only holds because the pitch, and so
        // the increment, is constant for the chunk.
        const auto moved = hn::Mul (increment, hn::Set (du, (uint32_t) p.numSamples));
        hn::Store (hn::Add (hn::Load (du, lanes.phase + g), moved), du, lanes.phase + g);
        hn::Store (hn::IfThenElse (active, step, hn::Load (d, lanes.lastStep + g)), d, lanes.lastStep + g);
    }
}

/** One copy, eight samples at a time: the phases of a run of samples are a
    running sum of their fixed-point steps. Lane 0 of each output row. */
template <int wave>
void renderSingleCopy (OscillatorLanes& lanes, const OscillatorPass& p)
{
    const DF d;
    const DU du;
    const size_t n = hn::Lanes (d);
    const auto base = hn::Set (d, p.baseStep[0]);
    const auto gain = hn::Set (d, p.gain);
    // One copy runs as a scalar phase, while its samples fill the vector lanes.
    uint32_t phase = lanes.phase[0];
    float lastStep = lanes.lastStep[0];
    alignas (64) uint32_t increments[width], phases[width];
    alignas (64) float steps[width], values[width];

    for (int i = 0; i < p.numSamples; i += (int) n)
    {
        const auto count = std::min ((int) n, p.numSamples - i);
        const auto step = hn::Mul (base, hn::LoadU (d, p.pitch + i));
        hn::Store (fixedStep (d, step), du, increments);
        hn::Store (step, d, steps);

        // Each sample's phase is the running sum of the earlier increments; the loop stops at
        // count, so a short last run does not advance past the chunk.
        for (int k = 0; k < count; ++k)
        {
            phases[k] = phase;
            phase += increments[k];
        }

        const auto pulseWidth =
            p.pulseWidth != nullptr ? hn::LoadU (d, p.pulseWidth + i) : hn::Set (d, p.constantWidth);
        const auto y = waveAt<wave> (d, hn::Load (du, phases), inverseOf (d, step), pulseWidth);
        hn::Store (hn::Mul (y, gain), d, values);

        // Only lane 0 of each row is written; the other copies' lanes are left as they were.
        for (int k = 0; k < count; ++k)
            p.out[(size_t) (i + k) * width] = values[k];

        // This keeps the step of the last valid sample in the run, not of the padding.
        lastStep = steps[count - 1];
    }

    lanes.phase[0] = phase;
    lanes.lastStep[0] = lastStep;
}

template <int wave>
void renderWave (OscillatorLanes& lanes, const OscillatorPass& p)
{
    // With a steady pitch, renderCopies skips the per-sample step and reciprocal.
    const auto constantPitch = p.steadyPitch;
    const auto sync = p.syncIn != nullptr || p.syncOut != nullptr;

    if (p.out == nullptr)
    {
        // Without output, sync still needs the per-sample pass, both to report wraps and to take
        // resets.
        if (sync)
            return renderCopies<wave, false, true> (lanes, p, constantPitch);

        // Phases only, at a steady pitch and without sync: one multiply per group covers the whole
        // chunk.
        if (constantPitch)
            return advanceCopies (lanes, p);

        return renderCopies<wave, false, false> (lanes, p, constantPitch);
    }

    if (sync)
        return renderCopies<wave, true, true> (lanes, p, constantPitch);

    // A single copy without sync uses the path with samples as lanes, since otherwise only one
    // lane per vector would do work.
    if (p.copies == 1)
        return renderSingleCopy<wave> (lanes, p);

    renderCopies<wave, true, false> (lanes, p, constantPitch);
}

void RenderOscillator (OscillatorLanes& lanes, const OscillatorPass& p)
{
    // Waves 0, 1, 3 and 6 get their own kernels; 6 takes the pulse branch of waveAt, and every
    // other value renders as a saw.
    switch (p.wave)
    {
        case 0:
            return renderWave<0> (lanes, p);
        case 1:
            return renderWave<1> (lanes, p);
        case 3:
            return renderWave<3> (lanes, p);
        case 6:
            return renderWave<6> (lanes, p);
        default:
            return renderWave<2> (lanes, p);
    }
}

//==============================================================================
/** 2^x: the whole part into the exponent, a degree-7 polynomial for the rest. */
HWY_INLINE VF exp2Of (DF d, VF x)
{
    const DI di;
    // The clamp to ±126 keeps whole + 127 a normal float exponent.
    x = hn::Min (hn::Max (x, hn::Set (d, -126.0f)), hn::Set (d, 126.0f));
    // Rounding leaves |x - whole| <= 0.5, so the polynomial only has to cover e^f with |f| <= ln2
    // / 2.
    const auto whole = hn::Round (x);
    const auto f = hn::Mul (hn::Sub (x, whole), hn::Set (d, 0.69314718055994531f)); // |f| <= ln2 / 2
    auto p = hn::Set (d, 1.0f / 5040.0f);
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f / 720.0f));
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f / 120.0f));
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f / 24.0f));
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f / 6.0f));
    p = hn::MulAdd (p, f, hn::Set (d, 0.5f));
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f));
    // The Taylor series of e^f up to f^7, in Horner form.
    p = hn::MulAdd (p, f, hn::Set (d, 1.0f));
    // whole + 127 lands in the low mantissa bits of 1.5 x 2^23 + whole + 127;
    // shifted up by 23 they become the exponent of 2^whole.
    const auto biased = hn::BitCast (di, hn::Add (whole, hn::Set (d, 12582912.0f + 127.0f)));
    // For example, x = 3.3 gives whole = 3, p ≈ 2^0.3 ≈ 1.231 and a scale of 2^3, so about 9.85.
    return hn::Mul (p, hn::BitCast (d, hn::ShiftLeft<23> (biased)));
}

/** 1 / (1 + e) and 1 / (2 + e) from one reciprocal. */
HWY_INLINE void reciprocalsOf (DF d, VF e, VF& inverseOnePlusE, VF& inverseTwoPlusE)
{
    const auto onePlus = hn::Add (e, hn::Set (d, 1.0f)), twoPlus = hn::Add (e, hn::Set (d, 2.0f));
    // One reciprocal serves both, since 1/(1 + e) = (2 + e) / ((1 + e)(2 + e)) and 1/(2 + e) = (1
    // + e) / ((1 + e)(2 + e)).
    const auto r = reciprocal (d, hn::Mul (onePlus, twoPlus));
    inverseOnePlusE = hn::Mul (twoPlus, r);
    inverseTwoPlusE = hn::Mul (onePlus, r);
}

/** exp (-2a) for a >= 0. */
HWY_INLINE VF expMinusTwice (DF d, VF a) { return exp2Of (d, hn::Mul (a, hn::Set (d, -2.8853900817779268f))); }

/** log (1 + e) for 0 <= e <= 1, as 2 atanh (e / (2 + e)): a short odd series
    in t <= 1/3 (error below 1e-8). Takes 1 / (2 + e). */
HWY_INLINE VF log1pUnit (DF d, VF e, VF inverseTwoPlusE)
{
    const auto t = hn::Mul (e, inverseTwoPlusE);
    const auto t2 = hn::Mul (t, t);
    auto p = hn::Set (d, 1.0f / 15.0f);
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 13.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 11.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 9.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 7.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 5.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f / 3.0f));
    p = hn::MulAdd (p, t2, hn::Set (d, 1.0f));
    // 2 atanh t = 2 (t + t^3/3 + ... + t^15/15). With e <= 1, t <= 1/3 keeps the series short.
    return hn::Mul (hn::Add (t, t), p);
}

// The tube curve is tanh (u + 1.1) - tanh (1.1), so an input of 0 gives 0.
constexpr float tubeOffset = 1.1f;
constexpr float tubeBias = 0.80049902f; // tanh (1.1)
constexpr float logOfTwo = 0.69314718f;
constexpr float overdriveGain = 1.8f;
constexpr float knee = 0.55f;
constexpr float softness = 0.45f;
// The antiderivative above the knee is |y| + this + softness^2 log1p (exp (-2z)).
constexpr float overdriveOffset = -softness * knee - 0.5f * knee * knee - softness * softness * logOfTwo;
// The DC blocker runs dc = 0.9997 dc + (y - prevY).
constexpr float dcPole = 0.9997f;

// Below this step (relative to 1 + |u|) the difference quotient loses
// precision in single floats; the trapezoid of the curve takes over, whose
// error (f'' du^2 / 12) is far below audibility there.
constexpr float quotientTolerance = 0.01f;

/** The curve f and its antiderivative F at u. */
template <int type>
HWY_INLINE void curveAt (DF d, VF u, VF& curve, VF& integral)
{
    const auto one = hn::Set (d, 1.0f);

    if constexpr (type == 1) // clip
    {
        const auto a = hn::Abs (u);
        // Clip: f = u held to [-1, 1]. F is u^2/2 inside and |u| - 1/2 outside, and both equal 0.5
        // at |u| = 1.
        curve = hn::Min (hn::Max (u, hn::Set (d, -1.0f)), one);
        integral = hn::IfThenElse (hn::Le (a, one), hn::Mul (hn::Set (d, 0.5f), hn::Mul (u, u)),
                                   hn::Sub (a, hn::Set (d, 0.5f)));
    }
    else if constexpr (type == 2) // overdrive
    {
        // Overdrive: the input is scaled by 1.8 and stays linear up to the knee. Above it, knee +
        // softness tanh ((|y| - knee) / softness) approaches knee + softness = 1.
        const auto y = hn::Mul (u, hn::Set (d, overdriveGain));
        const auto a = hn::Abs (y);
        const auto linear = hn::Le (a, hn::Set (d, knee));
        // z is never below 0, so e stays within 0..1, the range log1pUnit needs.
        const auto z = hn::Max (hn::Mul (hn::Sub (a, hn::Set (d, knee)), hn::Set (d, 1.0f / softness)), hn::Zero (d));
        const auto e = expMinusTwice (d, z);
        VF inverseOnePlusE, inverseTwoPlusE;
        reciprocalsOf (d, e, inverseOnePlusE, inverseTwoPlusE);
        // tanh z = (1 - e) / (1 + e) with e = exp (-2z).
        const auto tanhZ = hn::Mul (hn::Sub (one, e), inverseOnePlusE);
        const auto saturated = hn::MulAdd (hn::Set (d, softness), tanhZ, hn::Set (d, knee));
        const auto above = hn::MulAdd (hn::Set (d, softness * softness), log1pUnit (d, e, inverseTwoPlusE),
                                       hn::Add (a, hn::Set (d, overdriveOffset)));
        curve = hn::CopySign (hn::IfThenElse (linear, a, saturated), y);
        // The antiderivative over u of f(1.8u) is G(1.8u) / 1.8, hence the division by the gain.
        integral = hn::Mul (hn::IfThenElse (linear, hn::Mul (hn::Set (d, 0.5f), hn::Mul (y, y)), above),
                            hn::Set (d, 1.0f / overdriveGain));
    }
    else // tube
    {
        // Tube: the curve is tanh (w) with w = u + 1.1, shifted down by tanh (1.1).
        const auto w = hn::Add (u, hn::Set (d, tubeOffset));
        const auto a = hn::Abs (w);
        const auto e = expMinusTwice (d, a);
        VF inverseOnePlusE, inverseTwoPlusE;
        reciprocalsOf (d, e, inverseOnePlusE, inverseTwoPlusE);
        const auto tanhA = hn::Mul (hn::Sub (one, e), inverseOnePlusE);
        curve = hn::Sub (hn::CopySign (tanhA, w), hn::Set (d, tubeBias));
        // log cosh (a) = a - ln2 + log (1 + exp (-2a)) for a >= 0; cosh is even, so this also
        // holds for w.
        const auto logCosh = hn::Add (hn::Sub (a, hn::Set (d, logOfTwo)), log1pUnit (d, e, inverseTwoPlusE));
        // F = log cosh (w) - tubeBias u, the antiderivative of tanh (w) - tubeBias.
        integral = hn::NegMulAdd (hn::Set (d, tubeBias), u, logCosh);
    }
}

/** The difference quotient, or the trapezoid of the curve for a small step. */
HWY_INLINE VF quotientOf (DF d, VF u, VF prevX, VF integral, VF prevF, VF curve, VF prevCurve)
{
    // The difference quotient (F(u) - F(prev)) / (u - prev) is the curve averaged over the move
    // from the previous input.
    const auto du = hn::Sub (u, prevX);
    // The tolerance grows with the input. For example, u = 0.5 gives 0.015.
    const auto tolerance = hn::Mul (hn::Set (d, quotientTolerance), hn::Add (hn::Set (d, 1.0f), hn::Abs (u)));
    const auto near = hn::Le (hn::Abs (du), tolerance);
    const auto quotient = hn::Mul (hn::Sub (integral, prevF), reciprocal (d, du));
    const auto trapezoid = hn::Mul (hn::Set (d, 0.5f), hn::Add (curve, prevCurve));
    // The quotient is computed in every lane, but the select keeps the trapezoid wherever du is
    // small, including du = 0.
    return hn::IfThenElse (near, trapezoid, quotient);
}

/** One copy whose send is above 0 all chunk, eight samples at a time: the
    curve and its antiderivative for a run of samples first, then the
    quotients against each previous sample, then the DC blocker. */
template <int type>
void shapeSingleCopy (ShaperLanes& lanes, const ShaperPass& p)
{
    const DF d;
    const size_t n = hn::Lanes (d);
    // Index 0 holds the previous chunk's last sample.
    alignas (64) float u[maxChunk + width], integral[maxChunk + width], curve[maxChunk + width], y[maxChunk + width];
    alignas (64) float x[width];
    u[0] = lanes.prevX[0];
    integral[0] = lanes.prevF[0];
    curve[0] = lanes.prevCurve[0];

    for (int i = 0; i < p.numSamples; i += (int) n)
    {
        const auto count = std::min ((int) n, p.numSamples - i);
        // A short last run is padded with its last valid sample, so the whole vector stays finite.
        for (int k = 0; k < (int) n; ++k)
            x[k] = p.io[(size_t) (i + std::min (k, count - 1)) * width];

        const auto driven = hn::Mul (hn::Load (d, x), hn::LoadU (d, p.drive + i));
        VF c, f;
        curveAt<type> (d, driven, c, f);
        hn::StoreU (driven, d, u + 1 + i);
        hn::StoreU (f, d, integral + 1 + i);
        hn::StoreU (c, d, curve + 1 + i);
    }

    // Every curve value is computed before this pass, so the quotients can pair neighbours freely.
    for (int i = 0; i < p.numSamples; i += (int) n)
        hn::StoreU (quotientOf (d, hn::LoadU (d, u + 1 + i), hn::LoadU (d, u + i), hn::LoadU (d, integral + 1 + i),
                                hn::LoadU (d, integral + i), hn::LoadU (d, curve + 1 + i), hn::LoadU (d, curve + i)),
                    d, y + i);

    auto dc = lanes.dc[0], prevY = lanes.prevY[0];

    // The DC blocker is recursive, so it runs one sample at a time.
    for (int i = 0; i < p.numSamples; ++i)
    {
        dc = dcPole * dc + (y[i] - prevY);
        prevY = y[i];
        auto& io = p.io[(size_t) i * width];
        // send blends dry and shaped: io + send (dc - io). For example, send 0.25, io 0.8 and dc
        // 0.4 give 0.7.
        io += p.send[i] * (dc - io);
    }

    lanes.dc[0] = dc;
    lanes.prevY[0] = prevY;
    // The state comes from the last sample, at index numSamples because of the one-place offset.
    lanes.prevX[0] = u[p.numSamples];
    lanes.prevF[0] = integral[p.numSamples];
    lanes.prevCurve[0] = curve[p.numSamples];
}

/** One register of copies. Lanes past the copy count output 0 and get their
    states back at the end. */
template <int type, bool allActive>
void shapeGroup (ShaperLanes& lanes, const ShaperPass& p, size_t g)
{
    const DF d;
    const auto active = hn::FirstN (d, (size_t) p.copies - g);
    const auto prevXIn = hn::Load (d, lanes.prevX + g), prevFIn = hn::Load (d, lanes.prevF + g);
    const auto prevCurveIn = hn::Load (d, lanes.prevCurve + g), prevYIn = hn::Load (d, lanes.prevY + g);
    const auto dcIn = hn::Load (d, lanes.dc + g);
    auto prevX = prevXIn, prevF = prevFIn, prevCurve = prevCurveIn, prevY = prevYIn, dc = dcIn;

    for (int i = 0; i < p.numSamples; ++i)
    {
        const auto send = p.send[i];

        // A send of 0 or less, or NaN, skips the sample entirely: the input stays dry and the
        // states do not advance.
        if (! (send > 0.0f))
            continue;

        float* io = p.io + (size_t) i * width + g;
        const auto x = hn::Load (d, io);
        // The oscillator lanes only give finite values and the drive is
        // bounded, so u is finite; a state that still went wrong is cleared
        // by ShaperLanes::sanitise before the next block.
        const auto u = hn::Mul (x, hn::Set (d, p.drive[i]));

        VF curve, integral;
        curveAt<type> (d, u, curve, integral);
        const auto y = quotientOf (d, u, prevX, integral, prevF, curve, prevCurve);
        dc = hn::MulAdd (dc, hn::Set (d, dcPole), hn::Sub (y, prevY));
        prevX = u;
        prevF = integral;
        prevCurve = curve;
        prevY = y;

        // x + send (dc - x), the same blend as the single-copy path.
        const auto mixed = hn::MulAdd (hn::Set (d, send), hn::Sub (dc, x), x);
        hn::Store (allActive ? mixed : hn::IfThenElseZero (active, mixed), d, io);
    }

    // Lanes past the copy count get back the states they came in with.
    hn::Store (allActive ? prevX : hn::IfThenElse (active, prevX, prevXIn), d, lanes.prevX + g);
    hn::Store (allActive ? prevF : hn::IfThenElse (active, prevF, prevFIn), d, lanes.prevF + g);
    hn::Store (allActive ? prevCurve : hn::IfThenElse (active, prevCurve, prevCurveIn), d, lanes.prevCurve + g);
    hn::Store (allActive ? prevY : hn::IfThenElse (active, prevY, prevYIn), d, lanes.prevY + g);
    hn::Store (allActive ? dc : hn::IfThenElse (active, dc, dcIn), d, lanes.dc + g);
}

template <int type>
void shapeCurve (ShaperLanes& lanes, const ShaperPass& p)
{
    const DF d;
    const size_t n = hn::Lanes (d);

    // When the curve changes, prevCurve and prevF are rebuilt from prevX with the new curve,
    // across all width lanes, so the first quotient compares two values of the same
    // antiderivative. sanitise sets type to -1 to force this.
    if (lanes.type != type)
    {
        // A new curve never mixes two antiderivatives.
        for (size_t g = 0; g < (size_t) width; g += n)
        {
            VF curve, integral;
            curveAt<type> (d, hn::Load (d, lanes.prevX + g), curve, integral);
            hn::Store (curve, d, lanes.prevCurve + g);
            hn::Store (integral, d, lanes.prevF + g);
        }

        lanes.type = type;
    }

    // The single-copy path advances its state on every sample, so it is only taken when every send
    // is above 0, which matches shapeGroup skipping no sample.
    if (p.copies == 1 && std::all_of (p.send, p.send + p.numSamples, [] (float send) { return send > 0.0f; }))
        return shapeSingleCopy<type> (lanes, p);

    for (size_t g = 0; g < (size_t) width && (int) g < p.copies; g += n)
    {
        // A group whose lanes are all active skips the masking.
        if (g + n <= (size_t) p.copies)
            shapeGroup<type, true> (lanes, p, g);
        else
            shapeGroup<type, false> (lanes, p, g);
    }
}

void ShapeOscillator (ShaperLanes& lanes, const ShaperPass& p)
{
    // Type 1 is clip and 2 overdrive; every other value shapes with the tube curve.
    switch (p.type)
    {
        case 1:
            return shapeCurve<1> (lanes, p);
        case 2:
            return shapeCurve<2> (lanes, p);
        default:
            return shapeCurve<0> (lanes, p);
    }
}

//==============================================================================
/** The lane sums of four vectors at once. */
HWY_INLINE void sumsOfFour (DF d, VF a, VF b, VF c, VF e, float* sums)
{
#if HWY_TARGET != HWY_SCALAR
    constexpr auto lanes = hn::MaxLanes (DF());

    if constexpr (lanes == 4 || lanes == 8)
    {
        // Within each 128-bit block: pairs, then quadruples, by interleaving.
        const hn::Repartition<double, DF> dd;
        // Within each 128-bit block this gives [a0+a2, b0+b2, a1+a3, b1+b3], and the same for c
        // and e.
        const auto ab = hn::Add (hn::InterleaveLower (d, a, b), hn::InterleaveUpper (d, a, b));
        const auto ce = hn::Add (hn::InterleaveLower (d, c, e), hn::InterleaveUpper (d, c, e));
        const auto lower = hn::InterleaveLower (dd, hn::BitCast (dd, ab), hn::BitCast (dd, ce));
        const auto upper = hn::InterleaveUpper (dd, hn::BitCast (dd, ab), hn::BitCast (dd, ce));
        // The 64-bit interleave pairs up the a,b halves with the c,e halves, so adding them leaves
        // [sum a, sum b, sum c, sum e] per block.
        const auto blocks = hn::Add (hn::BitCast (d, lower), hn::BitCast (d, upper));

        if constexpr (lanes == 8)
        {
            const hn::Half<DF> dh;
            // With 8 lanes the two blocks are added, giving the totals over all eight.
            hn::StoreU (hn::Add (hn::LowerHalf (dh, blocks), hn::UpperHalf (dh, blocks)), dh, sums);
        }
        else
        {
            hn::StoreU (blocks, d, sums);
        }

        return;
    }
#endif

    {
        // Other widths and the scalar target reduce each vector on its own.
        sums[0] = hn::GetLane (hn::SumOfLanes (d, a));
        sums[1] = hn::GetLane (hn::SumOfLanes (d, b));
        sums[2] = hn::GetLane (hn::SumOfLanes (d, c));
        sums[3] = hn::GetLane (hn::SumOfLanes (d, e));
    }
}

/** v += c (t - v), landing on t within 1e-5. */
inline bool smoothTowards (float& v, float t, float c) noexcept
{
    // The same step and snap as SmootherSet; it returns whether the value is still moving.
    v += c * (t - v);

    if (std::abs (t - v) < 1.0e-5f)
    {
        v = t;
        return false;
    }

    return true;
}

bool mixSingleCopy (const CopyMixPass& p)
{
    auto moving = false;

    // With smoothing, every pan takes one step per sample before that sample is mixed.
    if (p.smoothPans)
    {
        for (int i = 0; i < p.numSamples; ++i)
        {
            float left[3], right[3], x[3];

            for (int o = 0; o < 3; ++o)
            {
                auto& pans = *p.pans[o];
                moving |= smoothTowards (pans.left[0], pans.targetLeft[0], p.coefficient);
                moving |= smoothTowards (pans.right[0], pans.targetRight[0], p.coefficient);
                left[o] = pans.left[0];
                right[o] = pans.right[0];
                // Only lane 0 of each track row holds the single copy; a null track counts as
                // silence.
                x[o] = p.osc[o] != nullptr ? p.osc[o][(size_t) i * width] * p.level[o][i] : 0.0f;
            }

            // Oscillator 1 keeps its own pair of sums, since its output is split among the dry
            // pair and the buses, while oscillators 2 and 3 share one pair.
            p.sum1Left[i] = left[0] * x[0];
            p.sum1Right[i] = right[0] * x[0];
            p.sum23Left[i] = left[1] * x[1] + left[2] * x[2];
            p.sum23Right[i] = right[1] * x[1] + right[2] * x[2];
        }

        return moving;
    }

    // Settled pans: one plain loop per oscillator.
    const auto left1 = p.pans[0]->left[0], right1 = p.pans[0]->right[0];

    for (int i = 0; i < p.numSamples; ++i)
    {
        const auto x = p.osc[0] != nullptr ? p.osc[0][(size_t) i * width] * p.level[0][i] : 0.0f;
        p.sum1Left[i] = left1 * x;
        p.sum1Right[i] = right1 * x;
        // The 2-and-3 sums are cleared here because the loops below add into them, and they stay 0
        // when both tracks are null.
        p.sum23Left[i] = p.sum23Right[i] = 0.0f;
    }

    for (int o = 1; o < 3; ++o)
    {
        if (p.osc[o] == nullptr)
            continue;

        const auto left = p.pans[o]->left[0], right = p.pans[o]->right[0];

        for (int i = 0; i < p.numSamples; ++i)
        {
            const auto x = p.osc[o][(size_t) i * width] * p.level[o][i];
            p.sum23Left[i] += left * x;
            p.sum23Right[i] += right * x;
        }
    }

    // Pans that were not smoothed cannot still be moving.
    return false;
}

bool MixCopies (const CopyMixPass& p)
{
    if (p.copies == 1)
        return mixSingleCopy (p);

    const DF d;
    const size_t n = hn::Lanes (d);
    const auto zero = hn::Zero (d);
    const auto coefficient = hn::Set (d, p.coefficient);
    const auto snap = hn::Set (d, 1.0e-5f);
    // The mask starts all false and collects any active lane that has not arrived.
    auto moving = hn::FirstN (d, 0);
    alignas (16) float sums[4];

    // The sums are cleared because each group of lanes adds its share.
    for (int i = 0; i < p.numSamples; ++i)
        p.sum1Left[i] = p.sum1Right[i] = p.sum23Left[i] = p.sum23Right[i] = 0.0f;

    for (size_t g = 0; g < (size_t) width && (int) g < p.copies; g += n)
    {
        const auto active = hn::FirstN (d, (size_t) p.copies - g);
        VF left[3], right[3];

        for (int o = 0; o < 3; ++o)
        {
            left[o] = hn::Load (d, p.pans[o]->left + g);
            right[o] = hn::Load (d, p.pans[o]->right + g);
        }

        // v += c (t - v), snapped to t within 1e-5; copies past the count rest.
        const auto smooth = [&] (VF v, const float* target)
        {
            const auto t = hn::Load (d, target + g);
            const auto stepped = hn::MulAdd (coefficient, hn::Sub (t, v), v);
            const auto arrived = hn::Lt (hn::Abs (hn::Sub (t, stepped)), snap);
            // Only active lanes that have not reached their target keep the set moving.
            moving = hn::Or (moving, hn::AndNot (arrived, active));
            // Inactive lanes keep their pans unchanged.
            return hn::IfThenElse (active, hn::IfThenElse (arrived, t, stepped), v);
        };

        for (int i = 0; i < p.numSamples; ++i)
        {
            if (p.smoothPans)
            {
                for (int o = 0; o < 3; ++o)
                {
                    left[o] = smooth (left[o], p.pans[o]->targetLeft);
                    right[o] = smooth (right[o], p.pans[o]->targetRight);
                }
            }

            const auto lane = (size_t) i * width + g;
            auto l1 = zero, r1 = zero, l23 = zero, r23 = zero;

            if (p.osc[0] != nullptr)
            {
                const auto x = hn::Load (d, p.osc[0] + lane);
                // Oscillator 1's level multiplies after the lane sum below. The level is one
                // number per sample, so the result is the same as for oscillators 2 and 3, whose
                // levels multiply before.
                l1 = hn::Mul (left[0], x);
                r1 = hn::Mul (right[0], x);
            }

            for (int o = 1; o < 3; ++o)
            {
                if (p.osc[o] != nullptr)
                {
                    const auto x = hn::Mul (hn::Load (d, p.osc[o] + lane), hn::Set (d, p.level[o][i]));
                    l23 = hn::MulAdd (left[o], x, l23);
                    r23 = hn::MulAdd (right[o], x, r23);
                }
            }

            // The lane sums add up all copies in the group.
            sumsOfFour (d, l1, r1, l23, r23, sums);
            p.sum1Left[i] += sums[0] * p.level[0][i];
            p.sum1Right[i] += sums[1] * p.level[0][i];
            p.sum23Left[i] += sums[2];
            p.sum23Right[i] += sums[3];
        }

        // The smoothed pans are written back once per group.
        for (int o = 0; o < 3; ++o)
        {
            hn::Store (left[o], d, p.pans[o]->left + g);
            hn::Store (right[o], d, p.pans[o]->right + g);
        }
    }

    return ! hn::AllFalse (d, moving);
}

void Exp2Track (const float* x, float* out, int numSamples)
{
    const DF d;
    const size_t n = hn::Lanes (d);
    int i = 0;

    // Full vectors first, then a remainder.
    for (; i + (int) n <= numSamples; i += (int) n)
        hn::StoreU (exp2Of (d, hn::LoadU (d, x + i)), d, out + i);

    if (i < numSamples)
    {
        // The remainder goes through a zero-padded buffer, so no load reads past x and only the
        // valid outputs are copied to out.
        alignas (64) float tail[width] {};
        std::copy (x + i, x + numSamples, tail);
        hn::Store (exp2Of (d, hn::Load (d, tail)), d, tail);
        std::copy (tail, tail + (numSamples - i), out + i);
    }
}

void FilterTrack (const FilterTrackPass& p)
{
    const DF d;
    const size_t n = hn::Lanes (d);
    alignas (64) float buffer[width];

    for (int i = 0; i < p.numSamples; i += (int) n)
    {
        const auto count = std::min ((int) n, p.numSamples - i);
        // A short last run is padded with its last exponent, so every lane yields a valid cutoff.
        for (int k = 0; k < (int) n; ++k)
            buffer[k] = p.exponent[i + std::min (k, count - 1)];

        // The cutoff is base x 2^exponent, held to the rate's range.
        const auto fc = hn::Min (
            hn::Max (hn::Mul (hn::Set (d, p.cutoffBase), exp2Of (d, hn::Load (d, buffer))), hn::Set (d, p.cutoffMin)),
            hn::Set (d, p.cutoffMax));
        const auto angle = hn::Mul (fc, hn::Set (d, p.piOverRate));
        // tan (pi fc / rate) is taken as sin over cos of the angle.
        const auto g = hn::Div (hn::Sin (d, angle), hn::Cos (d, angle));
        const auto one = hn::Set (d, 1.0f);
        const auto gg = hn::Mul (g, g);
        // h1 and h2 follow VoiceFilter::Coefficients::make: 1 / (1 + k g + g^2), and the same with
        // sqrt2 damping for the second stage.
        const auto h1 = hn::Div (one, hn::Add (hn::MulAdd (hn::Set (d, p.damping), g, one), gg));
        const auto h2 = hn::Div (one, hn::Add (hn::MulAdd (hn::Set (d, 1.4142135f), g, one), gg));

        // Only the first count lanes reach the tracks.
        const auto store = [&] (VF v, float* track)
        {
            hn::Store (v, d, buffer);
            for (int k = 0; k < count; ++k)
                track[i + k] = buffer[k];
        };
        store (g, p.g);
        store (h1, p.h1);
        store (h2, p.h2);
        store (fc, p.cutoff);
    }
}

template <bool highPass, bool twoStages>
void filterWith (FilterLanes& lanes, const FilterPass& p)
{
    const DF d;
    const size_t n = hn::Lanes (d);
    const auto damping = hn::Set (d, p.damping);
    const auto secondDamping = hn::Set (d, 1.4142135f);

    // Channels go in the lanes; their samples are rows of width floats, like the oscillator
    // tracks.
    for (size_t g = 0; g < (size_t) p.channels; g += n)
    {
        // Lanes past the channel count keep their states.
        const auto active = hn::FirstN (d, (size_t) p.channels - g);
        const auto s1aIn = hn::Load (d, lanes.s1[0] + g), s2aIn = hn::Load (d, lanes.s2[0] + g);
        const auto s1bIn = hn::Load (d, lanes.s1[1] + g), s2bIn = hn::Load (d, lanes.s2[1] + g);
        auto s1a = s1aIn, s2a = s2aIn, s1b = s1bIn, s2b = s2bIn;
        // The first sample's coefficients serve the whole chunk unless coefficientStride is
        // non-zero.
        auto gv = hn::Set (d, p.g[0]), h1 = hn::Set (d, p.h1[0]), h2 = hn::Set (d, p.h2[0]);

        for (int i = 0; i < p.numSamples; ++i)
        {
            if (p.coefficientStride != 0)
            {
                gv = hn::Set (d, p.g[i]);
                h1 = hn::Set (d, p.h1[i]);
                h2 = hn::Set (d, p.h2[i]);
            }

            float* io = p.io + (size_t) i * width + g;

            const auto stage = [&] (VF x, VF k, VF h, VF& s1, VF& s2)
            {
                // NegMulAdd (a, b, c) is c - a b, so hp = (x - (k + g) s1 - s2) h, as in
                // VoiceFilter::processStage.
                const auto hp = hn::Mul (hn::Sub (hn::NegMulAdd (hn::Add (k, gv), s1, x), s2), h);
                const auto bp = hn::MulAdd (gv, hp, s1);
                const auto lp = hn::MulAdd (gv, bp, s2);
                s1 = hn::MulAdd (gv, hp, bp);
                s2 = hn::MulAdd (gv, bp, lp);
                return highPass ? hp : lp;
            };

            // Stage 1 carries the resonance damping; stage 2 uses the fixed sqrt2 damping.
            auto y = stage (hn::Load (d, io), damping, h1, s1a, s2a);

            if constexpr (twoStages)
                y = stage (y, secondDamping, h2, s1b, s2b);

            hn::Store (y, d, io);
        }

        // Lanes past the channel count keep their states. With one stage, the second stage's
        // states are written back unchanged.
        hn::Store (hn::IfThenElse (active, s1a, s1aIn), d, lanes.s1[0] + g);
        hn::Store (hn::IfThenElse (active, s2a, s2aIn), d, lanes.s2[0] + g);
        hn::Store (hn::IfThenElse (active, s1b, s1bIn), d, lanes.s1[1] + g);
        hn::Store (hn::IfThenElse (active, s2b, s2bIn), d, lanes.s2[1] + g);
    }
}

void FilterChannels (FilterLanes& lanes, const FilterPass& p)
{
    // The filter type and slope pick one of four compiled kernels.
    if (p.highPass)
        return p.twoStages ? filterWith<true, true> (lanes, p) : filterWith<true, false> (lanes, p);

    return p.twoStages ? filterWith<false, true> (lanes, p) : filterWith<false, false> (lanes, p);
}

} // namespace HWY_NAMESPACE
} // namespace voicelanes
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

namespace voicelanes
{
namespace
{
// One target's set of entry points, plus the target it was built for.
struct Kernels
{
    int64_t target;
    decltype (&HWY_STATIC_DISPATCH (RenderOscillator)) renderOscillator;
    decltype (&HWY_STATIC_DISPATCH (ShapeOscillator)) shapeOscillator;
    decltype (&HWY_STATIC_DISPATCH (MixCopies)) mixCopies;
    decltype (&HWY_STATIC_DISPATCH (Exp2Track)) exp2Track;
    decltype (&HWY_STATIC_DISPATCH (FilterTrack)) filterTrack;
    decltype (&HWY_STATIC_DISPATCH (FilterChannels)) filterChannels;
};

// Builds one table entry; `in` names the namespace that holds that target's functions.
#define ZELVARON_VOICE_KERNELS(target, in)                                                                          \
    Kernels                                                                                                         \
    {                                                                                                               \
        target, &in (RenderOscillator), &in (ShapeOscillator), &in (MixCopies), &in (Exp2Track), &in (FilterTrack), \
            &in (FilterChannels)                                                                                    \
    }
#define ZELVARON_IN_AVX3(f) N_AVX3::f
#define ZELVARON_IN_AVX2(f) N_AVX2::f
#define ZELVARON_IN_SSE4(f) N_SSE4::f
#define ZELVARON_IN_SSSE3(f) N_SSSE3::f

// Best first; the last entry is the build's own baseline, which always runs.
const Kernels kernelTable[] = {
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
    ZELVARON_VOICE_KERNELS (HWY_AVX3, ZELVARON_IN_AVX3),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
    ZELVARON_VOICE_KERNELS (HWY_AVX2, ZELVARON_IN_AVX2),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
    ZELVARON_VOICE_KERNELS (HWY_SSE4, ZELVARON_IN_SSE4),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSSE3)
    ZELVARON_VOICE_KERNELS (HWY_SSSE3, ZELVARON_IN_SSSE3),
#endif
    ZELVARON_VOICE_KERNELS (HWY_STATIC_TARGET, HWY_STATIC_DISPATCH),
};

#undef ZELVARON_VOICE_KERNELS
#undef ZELVARON_IN_AVX3
#undef ZELVARON_IN_AVX2
#undef ZELVARON_IN_SSE4
#undef ZELVARON_IN_SSSE3

#if HWY_ARCH_X86
// What each instruction set's code is compiled for (Highway's target
// strings), checked on the CPU and, for the wide registers, on the OS.
bool cpuRuns (int64_t target) noexcept
{
    // Leaf 1 reports the SSE and AVX feature bits in ECX.
    unsigned a = 0, b = 0, c = 0, d = 0;

    if (! __get_cpuid (1, &a, &b, &c, &d))
        return false;

    const auto bit = [] (unsigned reg, int n) { return ((reg >> n) & 1u) != 0; };
    // The SSE4 target is only chosen when PCLMUL and AES are also present.
    const auto sse4 = bit (c, 9) && bit (c, 19) && bit (c, 20) && bit (c, 1) && bit (c, 25); // + pclmul, aes

    // The SSSE3 target needs only its own bit.
    if (target == HWY_SSSE3)
        return bit (c, 9);

    if (target == HWY_SSE4)
        return sse4;

    // Every wider target first needs the SSE4 set plus these bits. OSXSAVE must be confirmed
    // before xgetbv is issued, since xgetbv faults without it.
    if (! (sse4 && bit (c, 27) && bit (c, 28) && bit (c, 12) && bit (c, 29))) // osxsave, avx, fma, f16c
        return false;

    unsigned xcrLow = 0, xcrHigh = 0;
    // XCR0 tells which register states the OS saves, so the wide registers only count when the OS
    // supports them.
    __asm__("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
    unsigned b7 = 0, c7 = 0, d7 = 0, a7 = 0;

    // The AVX2 and AVX-512 bits come from leaf 7, subleaf 0.
    if ((xcrLow & 0x6u) != 0x6u || ! __get_cpuid_count (7, 0, &a7, &b7, &c7, &d7))
        return false;

    const auto avx2 = bit (b7, 5) && bit (b7, 3) && bit (b7, 8); // avx2, bmi, bmi2

    if (target == HWY_AVX2)
        return avx2;

    if (target == HWY_AVX3)
        return avx2 && (xcrLow & 0xE6u) == 0xE6u && bit (b7, 16) && bit (b7, 17) && bit (b7, 30) && bit (b7, 31);

    // A target that is not listed is never chosen.
    return false;
}
#else
// Off x86, only the build's baseline entry runs, and runs accepts it without a CPU check.
bool cpuRuns (int64_t) noexcept { return false; }
#endif

// The baseline is accepted without a check, so at least one table entry always runs.
bool runs (const Kernels& k) noexcept { return k.target == HWY_STATIC_TARGET || cpuRuns (k.target); }

// This is shared by every kernel call. It stays null until the first choice, which kernels() makes
// on first use.
const Kernels* chosen = nullptr;

const Kernels& kernels() noexcept
{
    if (chosen == nullptr)
        chooseInstructionSet();

    return *chosen;
}
} // namespace

void chooseInstructionSet() noexcept
{
    // An instruction set already chosen, including one picked by useInstructionSet, is kept.
    if (chosen != nullptr)
        return;

    // The table is ordered best first, so the first entry that runs wins.
    for (const auto& k : kernelTable)
    {
        if (runs (k))
        {
            chosen = &k;
            return;
        }
    }
}

// The name of the chosen target, choosing one first if needed.
const char* instructionSetName() noexcept { return hwy::TargetName (kernels().target); }

// Names are compared with Highway's target names. A name that is unknown or not supported here
// returns false and leaves the choice as it was.
bool useInstructionSet (const char* name) noexcept
{
    for (const auto& k : kernelTable)
    {
        if (std::strcmp (hwy::TargetName (k.target), name) == 0 && runs (k))
        {
            chosen = &k;
            return true;
        }
    }

    return false;
}

// Lists every table entry this CPU runs, best first, the baseline included.
std::vector<std::string> availableInstructionSets()
{
    std::vector<std::string> names;

    for (const auto& k : kernelTable)
        if (runs (k))
            names.emplace_back (hwy::TargetName (k.target));

    return names;
}

// Each wrapper goes through kernels(), so the first call of any of them chooses the instruction
// set.
void renderOscillator (OscillatorLanes& lanes, const OscillatorPass& pass) noexcept
{
    kernels().renderOscillator (lanes, pass);
}

void shapeOscillator (ShaperLanes& lanes, const ShaperPass& pass) noexcept { kernels().shapeOscillator (lanes, pass); }

bool mixCopies (const CopyMixPass& pass) noexcept { return kernels().mixCopies (pass); }

void exp2Track (const float* x, float* out, int numSamples) noexcept { kernels().exp2Track (x, out, numSamples); }

void filterTrack (const FilterTrackPass& pass) noexcept { kernels().filterTrack (pass); }

void filterChannels (FilterLanes& lanes, const FilterPass& pass) noexcept { kernels().filterChannels (lanes, pass); }

//==============================================================================
void OscillatorLanes::setPhase (int lane, double cycles) noexcept
{
    // The phase is wrapped into [0, 1) and scaled to 2^32. For example, -0.25 gives 0.75, so
    // 3221225472. A wrapped value that rounds up to 2^32 passes through uint64 and lands on 0, the
    // same point of the cycle.
    const auto wrapped = cycles - std::floor (cycles);
    phase[lane] = (uint32_t) (uint64_t) std::llround (wrapped * 4294967296.0);
}

// Returns cycles in [0, 1).
double OscillatorLanes::getPhase (int lane) const noexcept { return (double) phase[lane] * (1.0 / 4294967296.0); }

// Resets every state to the member defaults, type included.
void ShaperLanes::reset() noexcept { *this = ShaperLanes {}; }

// Each lane is checked on its own, and only a lane that has gone wrong is cleared.
void ShaperLanes::sanitise() noexcept
{
    for (int k = 0; k < width; ++k)
    {
        float* values[] = { prevX + k, prevF + k, prevCurve + k, prevY + k, dc + k };
        auto finite = true;

        for (auto* v : values)
            finite = finite && std::isfinite (*v);

        if (! finite)
        {
            // A non-finite value in any of the five states clears all five, since they only make
            // sense together.
            for (auto* v : values)
                *v = 0.0f;

            // The cleared lane's antiderivative must match its curve again.
            type = -1;
            continue;
        }

        // Only the DC-blocker states are flushed to 0 when below 1e-20; the curve states are left
        // as they are.
        for (auto* v : { prevY + k, dc + k })
            if (std::abs (*v) < 1.0e-20f)
                *v = 0.0f;
    }
}
} // namespace voicelanes
#endif // HWY_ONCE
