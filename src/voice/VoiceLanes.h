#pragma once

#include <cstdint>
#include <string>
#include <vector>

//==============================================================================
/**
    The voice's per-block passes, each run on SIMD lanes: the eight unison
    copies of an oscillator side by side, the eight filter channels side by
    side, or eight samples of a coefficient track side by side.

    The passes are compiled for several instruction sets (SSSE3, SSE4, AVX2
    with FMA, AVX-512 and the build's own baseline; NEON on ARM) and the best
    one the CPU runs is picked at run time, once.

    Per-sample tracks are plain float arrays of numSamples entries; lane
    tracks hold numSamples x 8 floats, sample-major.
*/
namespace voicelanes
{
constexpr int width = 8; // unison copies of one oscillator, or filter channels
constexpr int maxChunk = 128; // samples per pass

//==============================================================================
/** Phases of one oscillator's copies: 32-bit fixed point, one cycle = 2^32. */
struct alignas (64) OscillatorLanes
{
    uint32_t phase[width] {};
    float lastStep[width] {}; // phase step of the last sample, in cycles

    void setPhase (int lane, double cycles) noexcept;
    double getPhase (int lane) const noexcept;
};

struct OscillatorPass
{
    int wave = 2; // wave code; noise is not rendered here
    float gain = 1.0f;
    int copies = 1; // active lanes; the others keep their phase and output 0
    int numSamples = 0;
    const float* baseStep = nullptr; // [width] phase step in cycles at pitch ratio 1
    const float* pitch = nullptr; // [numSamples] pitch ratio
    bool steadyPitch = false; // every entry of pitch is the same
    const float* pulseWidth = nullptr; // [numSamples], or null for constantWidth
    float constantWidth = 0.5f;
    const float* syncIn = nullptr; // lane track: fraction of a sample since the master wrapped, or -1
    float* syncOut = nullptr; // lane track written by a master
    float* out = nullptr; // lane track; null only advances the phases
};

/** Renders one oscillator's copies for a chunk. */
void renderOscillator (OscillatorLanes&, const OscillatorPass&) noexcept;

//==============================================================================
/** Antiderivative waveshaper state of one oscillator's copies. */
struct alignas (64) ShaperLanes
{
    float prevX[width] {};
    float prevF[width] {}; // antiderivative at prevX, for curve `type`
    float prevCurve[width] {}; // the curve at prevX, for curve `type`
    float prevY[width] {};
    float dc[width] {};
    int type = -1;

    void reset() noexcept;

    /** Lanes that hold a non-finite value start again; tiny values are flushed. */
    void sanitise() noexcept;
};

struct ShaperPass
{
    int type = 0; // curve: 0 Tube, 1 Clip, 2 Overdrive
    int copies = 1;
    int numSamples = 0;
    const float* drive = nullptr; // [numSamples]
    const float* send = nullptr; // [numSamples]; 0 passes the sample dry and leaves the state alone
    float* io = nullptr; // lane track, shaped in place: (1 - send) x dry + send x shaped
};

void shapeOscillator (ShaperLanes&, const ShaperPass&) noexcept;

//==============================================================================
/** Smoothed constant-power pan gains of one oscillator's copies. */
struct alignas (64) PanLanes
{
    float left[width] {};
    float right[width] {};
    float targetLeft[width] {};
    float targetRight[width] {};
};

struct CopyMixPass
{
    const float* osc[3] {}; // lane tracks; null for an oscillator that is silent all chunk
    const float* level[3] {}; // [numSamples] smoothed oscillator levels
    PanLanes* pans[3] {};
    bool smoothPans = false;
    float coefficient = 0.0f;
    int copies = 1;
    int numSamples = 0;
    float* sum1Left = nullptr; // [numSamples] oscillator 1, level applied
    float* sum1Right = nullptr;
    float* sum23Left = nullptr; // [numSamples] oscillators 2 and 3
    float* sum23Right = nullptr;
};

/** Pans and sums the copies; returns true while a pan gain is still moving. */
bool mixCopies (const CopyMixPass&) noexcept;

//==============================================================================
struct FilterTrackPass
{
    const float* exponent = nullptr; // [numSamples] cutoff offset in octaves
    int numSamples = 0;
    float cutoffBase = 1000.0f;
    float cutoffMin = 20.0f;
    float cutoffMax = 20000.0f;
    float piOverRate = 0.0f; // pi / sample rate
    float damping = 1.0f;
    float* g = nullptr; // [numSamples] tan (pi fc / sr)
    float* h1 = nullptr; // [numSamples]
    float* h2 = nullptr; // [numSamples]
    float* cutoff = nullptr; // [numSamples] fc in Hz
};

/** Filter coefficients for a cutoff that moves every sample. */
void filterTrack (const FilterTrackPass&) noexcept;

/** Trapezoidal state-variable filter channels as lanes. */
struct alignas (64) FilterLanes
{
    float s1[2][width] {}; // [stage][channel]
    float s2[2][width] {};
};

struct FilterPass
{
    const float* g = nullptr; // coefficient tracks, stepping by coefficientStride
    const float* h1 = nullptr;
    const float* h2 = nullptr;
    int coefficientStride = 1; // 0: one set for the chunk
    float damping = 1.0f;
    bool highPass = false;
    bool twoStages = false;
    int channels = width; // 4 or 8
    int numSamples = 0;
    float* io = nullptr; // lane track, filtered in place
};

void filterChannels (FilterLanes&, const FilterPass&) noexcept;

//==============================================================================
/** 2^x for a track, relative error below 1e-6. */
void exp2Track (const float* x, float* out, int numSamples) noexcept;

/** The instruction set the passes run on ("AVX2", "SSE4", ...). */
const char* instructionSetName() noexcept;

/** Picks the best instruction set this CPU runs, once; later calls do nothing.
    Called before audio starts, so that the first block does not. */
void chooseInstructionSet() noexcept;

/** The instruction sets this CPU runs, best first. */
std::vector<std::string> availableInstructionSets();

/** Runs the passes on a named instruction set from that list (for tests and
    benchmarks); false when the CPU cannot. Not while audio renders. */
bool useInstructionSet (const char* name) noexcept;
} // namespace voicelanes
