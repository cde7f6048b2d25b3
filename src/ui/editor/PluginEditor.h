#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetManager.h"
#include "ui/assets/Assets.h"
#include "ui/assets/ScaledSprites.h"
#include "ui/editor/ControlRecords.h"
#include "ui/editor/CreditsOverlay.h"
#include "ui/editor/DesktopOpener.h"
#include "ui/editor/EditorClock.h"
#include "ui/editor/ValuePopup.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class OrviksynthAudioProcessor;

// The plugin window: one resizable component that paints the panel from the
// shared sprites on the 5700 x 4200 design canvas and turns mouse actions into
// parameter changes. Knobs and faders are hidden sliders with attachments;
// everything else is read from the parameter store when painted, and a 33 ms
// timer polls for changes. Message thread only.
//
// The members are public: the painting, animation, menu and popup code and
// the tests all work on them directly. Their declaration order is the
// construction order, and teardown relies on it (attachments are dropped
// before the sliders, the sliders before their look-and-feel).
class OrviksynthAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit OrviksynthAudioProcessorEditor (OrviksynthAudioProcessor& p);
    ~OrviksynthAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // Seams for tests; the app leaves them as they are built.
    struct DrawTrace
    {
        juce::String operation; // "drawSprite", "drawSpriteAt", "drawTacca", "drawSpriteGlow", "drawValue"
        juce::String name; // sprite name (empty for drawValue)
        juce::Rectangle<float> rect; // target in component pixels (the unturned rectangle for drawTacca)
        float angleDegrees = 0.0f;
        float opacity = 1.0f;
        juce::Colour colour;
        juce::String text;
    };

    std::function<zelv::editorclock::Ms()> clock { zelv::editorclock::systemCounter };
    std::function<void (const DrawTrace&)> onDraw; // called for every draw that reaches the graphics
    std::function<void (juce::Rectangle<int>)> onRepaint; // every repaint request, in pixels

    zelv::editorclock::Ms nowMs() const { return clock(); }

    // Opens a folder or a web page outside the app (the presets folder, the
    // maker's page); tests put their own in place to see what would open.
    juce::SharedResourcePointer<zelv::DesktopOpener> desktopOpener;
    std::function<void (const juce::String&)> openExternally { [this] (const juce::String& target)
                                                               { desktopOpener->open (target); } };
    // A warning box with an "OK" button (title, message).
    std::function<void (const juce::String&, const juce::String&)> showWarning { showWarningBox };
    // Opens a pop-up menu; the callback gets the chosen item, 0 when dismissed.
    // Every menu of the editor goes through here (see showEditorMenu).
    std::function<void (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)>)> openMenu { showMenu };
    static void showWarningBox (const juce::String& title, const juce::String& message);
    static void showMenu (juce::PopupMenu, juce::PopupMenu::Options, std::function<void (int)>);

    //==============================================================================
    // Size rules and layout.
    static std::optional<juce::Rectangle<int>> primaryUserArea();
    const zelv::Sprite* findSprite (const juce::String& name) const; // null when the store lacks it
    float canvasScale() const noexcept { return (float) getWidth() / 5700.0f; }

    //==============================================================================
    // Controls (createControls builds the three tables once).
    void createControls();
    void addKnob (const juce::String& paramId, float x, float y, float radius);
    zelv::HiddenSlider* addFader (const juce::String& paramId, juce::Point<float> start, juce::Point<float> end,
                                  const juce::String& sprite);
    void addZone (juce::Rectangle<float> area, std::function<void()> action);

    // Mouse-side actions.
    void setParam (const juce::String& id, float value);
    void updateDelayKnobMode();
    void openPbEntry (const juce::String& id);
    void closePbEntry();
    void toggleParam (const juce::String& id);
    void stepParam (const juce::String& id, int delta);
    void fadeInCredits();

    // The value popups' wiring, the choice menus and the preset controls.
    void setupSlider (zelv::HiddenSlider& slider, const juce::String& paramId);
    void showChoiceMenu (const juce::String& paramId, juce::Rectangle<float> area);
    void stepPreset (int delta);
    void showPresetMenu();

    // Parameter reads: an ID the store does not hold reads as 0.
    float rawValue (const juce::String& id) const;
    float normalisedValue (const juce::String& id) const;
    int intValue (const juce::String& id) const; // rounded, halves to even
    bool isOn (const juce::String& id) const { return rawValue (id) > 0.5f; }

    // Animation targets and the parameter checksum (non-finite values count as 0).
    bool flashTarget (int i) const;
    float pwTarget (int i) const;
    float distTarget (int i) const;
    float parameterChecksum() const;

    // The value popup's hide deadline: armed by the popup's callers, applied by
    // the timer. A flag, not 0, says "no deadline", so any counter value works.
    void armPopupDeadline (int delayMs);
    void clearPopupDeadline() noexcept { popupDeadlineArmed = false; }
    bool isPopupDeadlinePast() const;

    //==============================================================================
    // Value popups (the pure rules are in ValueFormatting.h).
    void showValuePopup (juce::Slider& slider, const juce::String& paramId);
    juce::String formatValue (const juce::String& paramId) const;
    // A hidden slider's value changed while the mouse pressed it or hovered over it (or neither).
    void sliderValueChanged (juce::Slider& slider, const juce::String& paramId, bool pressed, bool hovered);

    // The preset controls behind the label and the arrows.
    void handlePresetMenuResult (int result, const juce::Array<PresetManager::Preset>& list);
    bool loadPreset (const PresetManager::Preset& preset); // name and program index change only on success
    void resetToInit();
    void startRename();
    void openPresetsFolder();
    void showSavePresetDialog();
    void saveDialogFinished (int result, juce::Component::SafePointer<juce::AlertWindow> dialog);

    //==============================================================================
    // Repaints all go through here: Component::repaint is not virtual.
    void repaintPixels (juce::Rectangle<int> area);
    void repaintAll() { repaintPixels (getLocalBounds()); }
    void repaintCanvasArea (juce::Rectangle<float> canvasArea, int margin);

    // A sprite's canvas rectangle (empty when the store lacks it), a union
    // that ignores empty rectangles, and the repaint of a sprite's rectangle
    // moved down by dy (nothing for a missing sprite).
    juce::Rectangle<float> spriteArea (const juce::String& name) const;
    static juce::Rectangle<float> unionOfAreas (std::initializer_list<juce::Rectangle<float>> areas);
    void repaintSpriteArea (const juce::String& name, float dy, int margin);

    //==============================================================================
    // Sprite drawing and the display-scale cache.
    void rebuildScaledCache (float scale);
    void updateWantedScale (float physicalPixelScale); // start of every paint
    bool rebuildCacheIfSettled(); // once per timer tick, after its other work
    void drawSprite (juce::Graphics& g, const juce::String& name, float dx, float dy);
    void drawSpriteAt (juce::Graphics& g, const juce::String& name, juce::Point<float> centre);
    void drawTacca (juce::Graphics& g, const juce::String& name, float value, float dy, float halfSweep);
    void drawSpriteGlow (juce::Graphics& g, const juce::String& name, float dy, float intensity);
    void drawValue (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height,
                    juce::Colour colour, float maxWidth);

    // Test seam: the exact reference paint. Every sprite is stretched into its
    // exact rectangle from its whole display-size picture (no snapped blits,
    // no cropped indicators) and no draw is skipped outside the clip.
    bool exactPaint = false;

    // The sprites that glow; their blurs are made with each cache rebuild.
    static const juce::StringArray& glowingSprites();

    // drawSprite and drawTacca at an opacity, spriteAlpha back at 1 afterwards.
    void drawSpriteFaded (juce::Graphics& g, const juce::String& name, float dx, float dy, float alpha);
    void drawTaccaFaded (juce::Graphics& g, const juce::String& name, float value, float dy, float halfSweep,
                         float alpha);

    //==============================================================================
    // Panel painting: paint draws the layers back to front and calls the three
    // section painters at fixed points of that order.
    void paintOscillators (juce::Graphics& g);
    void paintFilter (juce::Graphics& g);
    void paintLfoFx (juce::Graphics& g);
    void paintMatrixRows (juce::Graphics& g);
    void paintSubOscillator (juce::Graphics& g);
    void paintMeters (juce::Graphics& g);
    void paintFaderThumbs (juce::Graphics& g, std::initializer_list<const char*> thumbSprites, bool onlyShown);

    //==============================================================================
    // Choice menus (showChoiceMenu): what a menu does with its result r is
    // set choice r - 1; nothing for 0 or once the editor has gone.
    std::function<void (int)> choiceMenuResultHandler (const juce::String& paramId);

    // Shows one of the editor's menus through openMenu and counts it until it
    // closes: JUCE leaves a menu up when the component it was shown for goes
    // away (a target component does not help), so the destructor dismisses
    // the menus still open. The result reaches `onResult` only while the
    // editor exists.
    void showEditorMenu (juce::PopupMenu menu, juce::PopupMenu::Options options, std::function<void (int)> onResult);

    // Menus shown by this editor that have not closed yet.
    int menusOpen = 0;

    //==============================================================================
    // Members in declaration order.
    juce::String pbDragParam;
    float pbDragStartY = 0.0f;
    int pbDragStartValue = 0;
    bool pbDragMoved = false;
    float spriteAlpha = 1.0f;
    OrviksynthAudioProcessor& audioProcessor;
    juce::SharedResourcePointer<zelv::Assets> assets;
    std::map<juce::String, zelv::ScaledSprite> scaledCache;
    float scaledCacheScale = 0.0f;
    float wantedScale = 0.0f;
    zelv::editorclock::Ms wantedScaleSince = zelv::editorclock::never;
    zelv::HiddenLookAndFeel hiddenLookAndFeel;
    std::vector<std::unique_ptr<zelv::HiddenSlider>> sliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    std::vector<zelv::Knob> knobs;
    std::vector<zelv::Fader> faders;
    std::vector<zelv::ClickZone> zones;
    juce::Label presetLabel;
    zelv::ValuePopup valuePopup;
    juce::TextEditor pbEntry;
    juce::String pbEntryParam;
    zelv::CreditsOverlay creditsOverlay;
    zelv::editorclock::Ms popupHideAtMs = zelv::editorclock::never;
    bool popupDeadlineArmed = false; // popupHideAtMs holds a deadline (any counter value, 0 included)
    std::unique_ptr<juce::AlertWindow> saveDialog;
    // The entry the arrows reached last (index into the menu order), so that
    // they go on from it when another entry has the same name.
    struct SteppedPreset
    {
        int index = -1;
        PresetManager::Preset preset;
    } lastStepped;
    float noteFlash = 0.0f;
    bool hqPanelOpen = false;
    float oscPower[3] {}, oscIgnite[3] {};
    zelv::editorclock::Ms oscIgniteStartMs[3] {};
    std::map<juce::String, juce::Image> glowCache;
    float stereoRatioShown = 0.0f;
    float pwShown[3] {}, distShown[3] {};
    float masterPower = 0.0f, masterIgnite = 0.0f;
    zelv::editorclock::Ms masterIgniteStartMs = zelv::editorclock::never;
    zelv::editorclock::Ms gridFlickerStartMs = zelv::editorclock::never;
    float gridFlicker = 0.0f;
    float flashGlow[8] {};
    zelv::editorclock::Ms flashStartMs[8] {};
    bool flashWasOn[8] {};
    float flashHold[8] {};
    int shownVoiceMode = -1;
    zelv::editorclock::Ms voiceModeFlashStartMs = zelv::editorclock::never;
    float voiceModeFlash = 0.0f;
    int shownFilterCode = -1;
    zelv::editorclock::Ms filterFlashStartMs = zelv::editorclock::never;
    float filterFlash = 0.0f;
    int shownLfoState[2][3] {};
    zelv::editorclock::Ms lfoFlashStartMs[2][3] {};
    float lfoFlash[2][3] {};
    float meterLevel[2] {};
    float paramChecksum = 0.0f;

private:
    // The picture a draw uses: the display-size copy when the cache has one,
    // else the store's full-resolution picture.
    struct PictureChoice
    {
        const zelv::Sprite* sprite = nullptr;
        juce::Image image;
        juce::Rectangle<int> box; // part of the `size` picture that `image` holds
        juce::Point<int> size;
        bool fromCache = false;
    };

    PictureChoice choosePicture (const juce::String& name) const;
    bool missesClip (juce::Graphics& g, juce::Rectangle<float> area) const;
    void placePicture (juce::Graphics& g, const PictureChoice& choice, const juce::Image& image,
                       juce::Rectangle<float> rect, bool fillAlphaWithBrush) const;
    void trace (const char* operation, const juce::String& name, juce::Rectangle<float> rect, float angleDegrees,
                float opacity, juce::Colour colour, const juce::String& text = {}) const;
    void drawUnturned (juce::Graphics& g, const char* operation, const juce::String& name, juce::Point<float> point,
                       bool pointIsCentre);
    void seedAnimationState();
    zelv::HiddenSlider* createHiddenSlider (juce::Slider::SliderStyle style, const juce::String& paramId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviksynthAudioProcessorEditor)
};
