#include "processor/PluginProcessor.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/EditorAnimation.h"
#include "ui/editor/EditorTables.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

// The 33 ms animation tick: takes the note-on flag and the meter peaks from
// the processor, moves every animation value that painting reads, notices
// parameter changes by their checksum and marks only the areas whose look
// changed. It never paints.
using namespace zelv;

namespace
{
constexpr float onThreshold = 0.0005f; // a level or amount above this counts as on
constexpr float fadeStep = 0.11f;

// A peak the audio thread reported; anything non-finite counts as silence.
float finitePeak (float peak) noexcept { return std::isfinite (peak) ? peak : 0.0f; }
} // namespace

juce::Rectangle<float> OrviksynthAudioProcessorEditor::spriteArea (const juce::String& name) const
{
    if (const auto* sprite = findSprite (name))
        return { sprite->x, sprite->y, sprite->w, sprite->h };
    return {};
}

juce::Rectangle<float>
    OrviksynthAudioProcessorEditor::unionOfAreas (std::initializer_list<juce::Rectangle<float>> areas)
{
    juce::Rectangle<float> all;
    for (const auto& area : areas)
        if (! area.isEmpty())
            all = all.isEmpty() ? area : all.getUnion (area);
    return all;
}

void OrviksynthAudioProcessorEditor::repaintSpriteArea (const juce::String& name, float dy, int margin)
{
    const auto area = spriteArea (name);
    if (! area.isEmpty())
        repaintCanvasArea (area.translated (0.0f, dy), margin);
}

void OrviksynthAudioProcessorEditor::timerCallback()
{
    using namespace animation;

    // 1. Note flash.
    const float noteFlashBefore = noteFlash;
    const float flash = audioProcessor.noteOnFlag.exchange (false) ? 1.0f : noteFlash * 0.88f;
    noteFlash = flash < 0.004f ? 0.0f : flash;

    // 2. Oscillators: power fades with the level switch, the label flashes on switch-on.
    for (int i = 0; i < 3; ++i)
    {
        const bool on = rawValue (params::oscId (i + 1, "level")) > onThreshold;
        const float target = on ? 1.0f : 0.0f;
        const auto now = nowMs();
        if (on && oscPower[i] <= 0.001f)
            oscIgniteStartMs[i] = editorclock::stamp (now);

        const float ignition = flashValue (oscIgniteStartMs[i], now, ignite);
        const bool ignitionChanged = ignition != oscIgnite[i];
        oscIgnite[i] = ignition;
        if (oscPower[i] != target || ignitionChanged)
        {
            oscPower[i] = approach (oscPower[i], target, fadeStep, 0.12f);
            repaintSpriteArea ("osc_scritte", (float) i * oscRowStep, 2);
        }
    }

    // 3. Master: the grids flicker and the label flashes when the level comes on.
    {
        const bool on = rawValue ("level") > onThreshold;
        const float target = on ? 1.0f : 0.0f;
        const auto now = nowMs();
        if (on && masterPower <= 0.001f)
            masterIgniteStartMs = gridFlickerStartMs = editorclock::stamp (now);

        const float flickerNow = flashValue (gridFlickerStartMs, now, flicker);
        if (flickerNow != gridFlicker)
        {
            gridFlicker = flickerNow;
            repaintSpriteArea ("griglia_sinistra_MAX", 0.0f, 2);
            repaintSpriteArea ("griglia_destra_MAX", 0.0f, 2);
        }

        const float ignition = flashValue (masterIgniteStartMs, now, ignite);
        const bool ignitionChanged = ignition != masterIgnite;
        masterIgnite = ignition;
        if (masterPower != target || ignitionChanged)
        {
            const float before = masterPower;
            masterPower = approach (masterPower, target, fadeStep, fadeStep);
            repaintSpriteArea ("master_scritta", 0.0f, 8);
            if (masterPower != before)
            {
                repaintSpriteArea ("griglia_sinistra_BASE", 0.0f, 2);
                repaintSpriteArea ("griglia_destra_BASE", 0.0f, 2);
            }
        }
    }

    // 4. Voice mode: the selected button flashes after a change.
    {
        const int mode = intValue ("voice_mode");
        if (mode != shownVoiceMode)
        {
            shownVoiceMode = mode;
            voiceModeFlashStartMs = editorclock::stamp (nowMs());
            repaintCanvasArea (unionOfAreas ({ spriteArea ("voice_POLY_OFF"), spriteArea ("voice_MONO_OFF"),
                                               spriteArea ("voice_LEGATO_OFF") }),
                               0);
        }

        const float flashNow = flashValue (voiceModeFlashStartMs, nowMs(), button);
        if (flashNow != voiceModeFlash)
        {
            voiceModeFlash = flashNow;
            for (const auto& b : voiceModeButtons)
                if (b.value == mode)
                    repaintSpriteArea (juce::String ("voice_") + b.name + "_ON", 0.0f, 2);
        }
    }

    // 5. LFOs: a new wave always flashes; sync and retrigger only when switched on.
    for (int n = 0; n < 2; ++n)
    {
        const char* names[] = { "wave", "sync", "retrig" };
        bool changed = false;
        for (int k = 0; k < 3; ++k)
        {
            const int value = intValue (params::lfoId (n + 1, names[k]));
            if (value != shownLfoState[n][k])
            {
                if (k == 0 || value == 1)
                    lfoFlashStartMs[n][k] = editorclock::stamp (nowMs());
                shownLfoState[n][k] = value;
            }
            const float flashNow = flashValue (lfoFlashStartMs[n][k], nowMs(), button);
            changed = changed || flashNow != lfoFlash[n][k];
            lfoFlash[n][k] = flashNow;
        }
        if (changed)
            repaintCanvasArea ({ 3740.0f + lfoColumnStep * (float) n, 1930.0f, 860.0f, 830.0f }, 0);
    }

    // 6. Filter type and slopes: the active slope button flashes after a change.
    {
        const int code = intValue ("filter_type") + 2 * intValue ("filter_slope_hp") + 4 * intValue ("filter_slope_lp");
        if (code != shownFilterCode)
        {
            shownFilterCode = code;
            filterFlashStartMs = editorclock::stamp (nowMs());
        }
        const float flashNow = flashValue (filterFlashStartMs, nowMs(), button);
        if (flashNow != filterFlash)
        {
            filterFlash = flashNow;
            repaintCanvasArea ({ 5220.0f, 1250.0f, 160.0f, 220.0f }, 0);
        }
    }

    // 7. Flash labels: a flash when a feature comes on; hard sync keeps a steady glow.
    for (int i = 0; i < (int) flashLabels.size(); ++i)
    {
        const bool on = flashTarget (i);
        const auto now = nowMs();
        if (on && ! flashWasOn[i])
            flashStartMs[i] = editorclock::stamp (now);
        flashWasOn[i] = on;

        float glow = flashValue (flashStartMs[i], now, ignite);
        if (flashLabels[(size_t) i].sustain)
        {
            flashHold[i] = approach (flashHold[i], on ? 1.0f : 0.0f, fadeStep, fadeStep);
            glow = std::max (flashHold[i] * 0.6f, glow);
        }
        if (glow != flashGlow[i])
        {
            flashGlow[i] = glow;
            repaintSpriteArea (flashLabels[(size_t) i].name, 0.0f, 8);
        }
    }

    // 8. The stereo-ratio control fades in with the Stereo delay mode.
    {
        const float target = intValue ("fx_delay_mode") == 1 ? 1.0f : 0.0f;
        if (stereoRatioShown != target)
        {
            stereoRatioShown = approach (stereoRatioShown, target, fadeStep, fadeStep);
            repaintCanvasArea (unionOfAreas ({ spriteArea ("delay_st_ratio_tacca"), stereoRatioLabelArea }), 2);
        }
    }

    // 9. Pulse-width and distortion-send controls fade between neutral and lit.
    for (int i = 0; i < 3; ++i)
    {
        const float dy = (float) i * oscRowStep;
        const auto fade = [&] (float& shown, float target, const char* indicator, juce::Rectangle<float> area)
        {
            if (shown != target)
            {
                shown = approach (shown, target, fadeStep, fadeStep);
                repaintCanvasArea (unionOfAreas ({ spriteArea (indicator), area }).translated (0.0f, dy), 2);
            }
        };
        fade (pwShown[i], pwTarget (i), "osc_pw_tacca_ON", oscPwArea);
        fade (distShown[i], distTarget (i), "osc_dist_tacca_ON", oscDistArea);
    }

    // 10. Meters: the peaks since the last tick, falling by 0.86 per tick.
    {
        const float peaks[2] = { finitePeak (audioProcessor.peakLeft.exchange (0.0f)),
                                 finitePeak (audioProcessor.peakRight.exchange (0.0f)) };
        bool moved = false;
        for (int c = 0; c < 2; ++c)
        {
            float level = std::max (0.86f * meterLevel[c], peaks[c]);
            if (level < 0.0005f)
                level = 0.0f;
            moved = moved || std::abs (level - meterLevel[c]) > 0.0001f;
            meterLevel[c] = level;
        }
        if (moved)
            repaintCanvasArea (meterArea, 4);
    }

    // 11. Any parameter change, from any source, repaints the whole panel.
    if (const float sum = parameterChecksum(); sum != paramChecksum)
    {
        paramChecksum = sum;
        updateDelayKnobMode();
        repaintAll();
    }
    else if (noteFlash != noteFlashBefore)
    {
        repaintSpriteArea ("griglia_sinistra_MAX", 0.0f, 2);
        repaintSpriteArea ("griglia_destra_MAX", 0.0f, 2);
    }

    // 12. The preset label follows the processor, except during a rename.
    if (! presetLabel.isBeingEdited() && presetLabel.getText() != audioProcessor.currentPresetName)
        presetLabel.setText (audioProcessor.currentPresetName, juce::dontSendNotification);

    // 13. The value popup hides at its deadline.
    if (valuePopup.isVisible() && isPopupDeadlinePast())
    {
        valuePopup.setVisible (false);
        clearPopupDeadline();
    }

    // 14. The deferred cache rebuild is always last.
    rebuildCacheIfSettled();
}
