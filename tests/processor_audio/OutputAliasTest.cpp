// Aliasing at the device output: one band-limited voice through the whole
// oversampled path (voice, mix, down-sampling), measured at 48 kHz with a
// 65,536-point Blackman-Harris window.
#include "processor_audio/AudioTestSupport.h"
#include "voice_units/SpectrumProbe.h"

#include <iomanip>
#include <iostream>

namespace zelv::test
{
namespace
{
constexpr double rate = 48000.0;
constexpr int fftOrder = 16;

class OutputAlias : public ProcessorFixture
{
protected:
    // One voice, oscillator 1 alone through an open filter.
    spectrum_probe::AliasReport measure (bool hq, int wave, float pulseWidth, int note, double bandLimitHz)
    {
        makeProcessor();
        resetToDefaults (*processor);
        setParam ("hq", hq ? 1.0f : 0.0f);
        setParam ("osc1_wave", (float) wave);
        setParam ("osc1_level", 1.0f);
        setParam ("osc1_pulse_width", pulseWidth);
        setParam ("osc2_level", 0.0f);
        setParam ("osc3_level", 0.0f);
        setParam ("filter_cutoff", 20000.0f);
        setParam ("sustain", 1.0f);
        prepare (rate, 512);

        renderBlock (512, { { 0, noteOn (note, 1.0f) } });
        renderSeconds (0.5);
        const auto rendered = renderSeconds ((double) (1 << fftOrder) / rate + 0.01);
        const auto left = channelOf (rendered, 0);
        const auto f0 = OrviksynthVoice::frequencyOfNote (note);
        return spectrum_probe::analyseAliases (spectrum_probe::magnitudeSpectrum (left, fftOrder), rate, f0,
                                               bandLimitHz);
    }
};

TEST_F (OutputAlias, SawAndNarrowPulseStayBelowTheirFloors)
{
    struct Case
    {
        const char* name;
        bool hq;
        int wave; // oscillator wave choice
        float pulseWidth;
        int note;
        double floorDb[2]; // up to 20 kHz, up to 23.9 kHz
    };

    // Note 102 (2960 Hz) is a 3 kHz saw whose aliases do not fall on its own
    // harmonics; note 111 is 4978 Hz. The floors hold today's levels: below
    // 20 kHz they are set by the oscillators' two-point step correction,
    // whose residue above the voice rate's Nyquist folds into the band (a saw
    // harmonic near 175 kHz lands at 17.4 kHz at 4x); above 20 kHz by the
    // down-sampling filters' transition band (a pulse harmonic at 24.9 kHz
    // lands at 23.1 kHz).
    const Case cases[] = {
        { "saw 3k 4x", true, 2, 0.5f, 102, { -75.0, -73.0 } },
        { "saw 3k 2x", false, 2, 0.5f, 102, { -54.0, -52.0 } },
        { "pulse 0.125 5k 4x", true, 5, 0.125f, 111, { -64.0, -31.0 } },
        { "pulse 0.125 5k 2x", false, 5, 0.125f, 111, { -56.0, -34.0 } },
    };

    for (const auto& c : cases)
    {
        for (const int b : { 0, 1 })
        {
            const auto band = b == 0 ? 20000.0 : 23900.0;
            SCOPED_TRACE (c.name);
            const auto report = measure (c.hq, c.wave, c.pulseWidth, c.note, band);
            std::cout << "[output alias] " << std::left << std::setw (20) << c.name << std::right << " band "
                      << (int) band << ": worst " << std::fixed << std::setprecision (1) << report.worstAliasDb
                      << " dB at " << std::setprecision (0) << report.worstAliasHz << " Hz\n";
            EXPECT_LE (report.worstAliasDb, c.floorDb[b]);
        }
    }
}
} // namespace
} // namespace zelv::test
