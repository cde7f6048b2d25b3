#include "ui/editor/EditorTables.h"
#include "ui/editor/PanelTables.h"
#include "ui/editor/PanelTexts.h"
#include "ui/editor/PluginEditor.h"

// The upper right block: voice-mode buttons, unison and master knobs, the
// filter with its type and slope buttons and envelope, hard sync.
using namespace zelv;

void OrviksynthAudioProcessorEditor::paintFilter (juce::Graphics& g)
{
    drawSprite (g, "FILTER_UNISON_TUNE_blocco", 0.0f, 0.0f);
    drawSprite (g, "velocity_blocco", 0.0f, 0.0f);

    // The selected voice-mode button last; modes without a button light none.
    const int mode = intValue ("voice_mode");
    for (const auto& b : voiceModeButtons)
        if (b.value != mode)
            drawSprite (g, juce::String ("voice_") + b.name + "_OFF", 0.0f, 0.0f);
    for (const auto& b : voiceModeButtons)
        if (b.value == mode)
        {
            drawSprite (g, juce::String ("voice_") + b.name + "_ON", 0.0f, 0.0f);
            if (voiceModeFlash > 0.001f)
                drawSpriteFaded (g, juce::String ("voice_") + b.name + "_BRIGHT", 0.0f, 0.0f, voiceModeFlash);
        }

    // Indicators follow the normalised value, so skewed ranges turn as the slider moves.
    for (const auto& k : filterBlockIndicators)
        drawTacca (g, k.sprite, normalisedValue (k.param), 0.0f, 135.0f);

    // Both slope buttons show their own slope; only the active type's is lit.
    const bool hp = intValue ("filter_type") == 1;
    drawSprite (g, hp ? "filtro_HP_ON" : "filtro_LP_ON", 0.0f, 0.0f);
    const juce::String hpSlope = intValue ("filter_slope_hp") == 1 ? "24" : "12";
    const juce::String lpSlope = intValue ("filter_slope_lp") == 1 ? "24" : "12";
    drawSprite (g, "filtro_HP" + hpSlope + (hp ? "_ON" : "_OFF"), 0.0f, 0.0f);
    drawSprite (g, "filtro_LP" + lpSlope + (hp ? "_OFF" : "_ON"), 0.0f, 0.0f);
    if (filterFlash > 0.001f)
        drawSpriteFaded (g, hp ? "filtro_HP" + hpSlope + "_BRIGHT" : "filtro_LP" + lpSlope + "_BRIGHT", 0.0f, 0.0f,
                         filterFlash);

    drawSprite (g, isOn ("hard_sync") ? "hard_sync_ON" : "hard_sync_OFF", 0.0f, 0.0f);

    const juce::Colour white { 0xffffffff };
    drawValue (g, paneltext::percent (rawValue ("velocity_sens")), { 4667.0f, 413.0f }, 52.0f, white, 82.0f);
    drawValue (g, paneltext::signedInteger (rawValue ("master_tune")), { 4965.0f, 413.0f }, 52.0f, white, 82.0f);
    drawValue (g, paneltext::signedInteger (rawValue ("master_octave")), { 5264.0f, 413.0f }, 52.0f, white, 82.0f);
}
