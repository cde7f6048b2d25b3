#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

// Fixed places of the panel, in canvas units on the 5700 x 4200 design canvas,
// and the name tables that painting and the click zones index. Rectangles are
// (x, y, w, h).
namespace zelv
{
inline constexpr float canvasWidth = 5700.0f;
inline constexpr float canvasHeight = 4200.0f;

// Oscillator rows repeat this far apart; LFO 2 sits this far right of LFO 1.
inline constexpr float oscRowStep = 1146.73f;
inline constexpr float lfoColumnStep = 987.0f;

inline const juce::Rectangle<float> meterArea { 3468.0f, 703.0f, 121.0f, 1005.0f };
inline const juce::Rectangle<float> logoArea { 1844.0f, 142.0f, 109.0f, 109.0f };
inline const juce::Rectangle<float> hqPanelArea { 1799.0f, 93.0f, 198.0f, 209.0f };
inline const juce::Rectangle<float> hqButtonArea { 1858.0f, 182.0f, 81.0f, 81.0f };
inline const juce::Rectangle<float> titleArea { 440.0f, 150.0f, 1360.0f, 85.0f };
inline const juce::Rectangle<float> creditsLogoArea { 2480.0f, 1810.0f, 720.0f, 795.0f };
inline const juce::Rectangle<float> creditsUrlArea { 2630.0f, 3125.0f, 440.0f, 90.0f };
inline const juce::Rectangle<float> presetUpArea { 3290.0f, 205.0f, 90.0f, 58.0f };
inline const juce::Rectangle<float> presetDownArea { 3290.0f, 263.0f, 90.0f, 58.0f };
inline const juce::Rectangle<float> presetLabelArea { 2290.0f, 195.0f, 1120.0f, 135.0f };

// The maker's page: printed in the credits picture and opened by its link.
inline constexpr const char* makerAddress = "https://ombrisk.example/zelvaron";

// True when `text` holds only the characters a URL may hold unescaped (no
// space, quote, backslash, backtick or control character).
constexpr bool holdsOnlyUrlCharacters (const char* text) noexcept
{
    constexpr const char* allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
    if (text == nullptr || *text == 0)
        return false;
    for (; *text != 0; ++text)
    {
        const char* a = allowed;
        while (*a != 0 && *a != *text)
            ++a;
        if (*a == 0)
            return false;
    }
    return true;
}
static_assert (holdsOnlyUrlCharacters (makerAddress), "the maker's address must be a plain URL");
const juce::URL& officialSite();

// Oscillator 1's wave buttons, 230 x 141 each; entry j selects wave j.
inline constexpr float oscWaveButtonSize[2] { 230.0f, 141.0f };
inline constexpr float oscWaveButtonOrigins[6][2] { { 806.0f, 706.0f }, { 1176.0f, 706.0f }, { 1548.0f, 706.0f },
                                                    { 805.0f, 930.0f }, { 1548.0f, 930.0f }, { 1176.0f, 930.0f } };

// Centres of LFO 1's wave buttons; entry w selects LFO wave w.
inline constexpr float lfoWaveCentres[6][2] { { 3940.0f, 2093.0f }, { 4168.0f, 2090.0f }, { 4397.0f, 2088.0f },
                                              { 4397.0f, 2193.0f }, { 3939.0f, 2200.0f }, { 4168.0f, 2193.0f } };

// Matrix rows 1 to 6: text centre lines and the row boxes' vertical offsets.
inline constexpr std::array<float, 6> matrixRowY { 2575.0f, 2679.5f, 2783.5f, 2888.0f, 2992.5f, 3097.0f };
inline constexpr std::array<float, 6> matrixRowDy { 0.0f, 104.0f, 208.0f, 313.0f, 417.0f, 521.0f };

struct VoiceModeButton
{
    const char* name; // sprite stem: "voice_" + name + "_ON"
    int value; // the "voice_mode" choice
    float x, y; // centre
};

inline constexpr std::array<VoiceModeButton, 3> voiceModeButtons {
    { { "MONO", 1, 3827.8f, 262.9f }, { "POLY", 0, 4096.7f, 262.9f }, { "LEGATO", 2, 4365.6f, 262.9f } }
};

// The two pitch-bend range circles: parameter, centre, and the box of the
// range field laid over them.
struct PitchBendCircle
{
    const char* paramId;
    float x, y;
    juce::Rectangle<float> fieldBox;
};

inline constexpr float pitchBendRadius = 56.0f;
inline const std::array<PitchBendCircle, 2> pitchBendCircles {
    { { "pitchbend_up", 350.5f, 3656.5f, { 308.5f, 3610.5f, 84.0f, 92.0f } },
      { "pitchbend_down", 350.5f, 4080.0f, { 308.5f, 4034.0f, 84.0f, 92.0f } } }
};

// Sprite-name parts by choice index.
inline constexpr std::array<const char*, 3> oscNames { "one", "two", "three" };
inline constexpr std::array<const char*, 6> oscWaveNames { "sine", "triangle", "saw", "square", "noise", "pulse" };
inline constexpr std::array<const char*, 3> subWaveNames { "sine", "triangle", "square" };
inline constexpr std::array<const char*, 6> lfoWaveNames { "sine", "tri", "saw_up", "saw_dw", "sqr", "sh" };
inline constexpr std::array<const char*, 3> delayModeNames { "MONO", "STEREO", "PINGPONG" };

// Matrix texts, read from the parameter vocabulary where they are used (never
// copied at namespace scope, which start-up order could leave empty); an
// index outside the table gives an empty text.
juce::String modSourceText (int index);
juce::String modDestText (int index);
} // namespace zelv
