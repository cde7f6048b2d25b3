/*
 * Opens a popup menu for a choice parameter and writes the picked choice back. showChoiceMenu
 * finds the parameter, builds the items with buildChoiceMenu and places the menu over the clicked
 * area. showEditorMenu counts open menus in menusOpen and runs the handler only while the editor
 * still exists.
 */
#include "ui/editor/ChoiceMenus.h"
#include "processor/PluginProcessor.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/PluginEditor.h"

// Choice parameters shown as a text box (matrix sources and destinations, the
// LFO and delay note values) are set through a menu of their choice names.
namespace zelv
{
juce::PopupMenu buildChoiceMenu (const juce::StringArray& choices, int current)
{
    juce::PopupMenu menu;
    const int none = choices.indexOf ("None"); // exact match, first one
    if (none >= 0)
    {
        // The item keeps identifier none + 1 even though it is listed first. For choices Env, LFO,
        // None, None goes on top with identifier 3, so handlers map back to the index without
        // knowing the order.
        menu.addItem (none + 1, choices[none], true, none == current);
        menu.addSeparator();
    }
    for (int i = 0; i < choices.size(); ++i)
        if (i != none)
            menu.addItem (i + 1, choices[i], true, i == current);
    return menu;
}
} // namespace zelv

std::function<void (int)> OrviksynthAudioProcessorEditor::choiceMenuResultHandler (const juce::String& paramId)
{
    // The editor may be gone by the time the menu closes.
    return [editor = juce::Component::SafePointer<OrviksynthAudioProcessorEditor> (this), paramId] (int result)
    {
        // A result of 0 means the menu was dismissed; any other result minus one is the choice
        // index.
        if (editor != nullptr && result > 0)
            editor->setParam (paramId, (float) (result - 1));
    };
}

void OrviksynthAudioProcessorEditor::showChoiceMenu (const juce::String& paramId, juce::Rectangle<float> area)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (paramId));
    // An unknown id, or one that is not a choice parameter, opens no menu.
    if (choice == nullptr)
        return;

    auto menu = zelv::buildChoiceMenu (choice->choices, choice->getIndex());
    // Canvas units become enclosing pixels at the current scale, then screen coordinates for the
    // menu.
    const auto screenArea = localAreaToGlobal (zelv::geometry::enclosingPixels (area, canvasScale()));
    auto onResult = choiceMenuResultHandler (paramId);

    showEditorMenu (std::move (menu),
                    juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (screenArea),
                    std::move (onResult));
}

void OrviksynthAudioProcessorEditor::showEditorMenu (juce::PopupMenu menu, juce::PopupMenu::Options options,
                                                     std::function<void (int)> onResult)
{
    ++menusOpen;
    openMenu (std::move (menu), options,
              [editor = juce::Component::SafePointer<OrviksynthAudioProcessorEditor> (this),
               onResult = std::move (onResult)] (int result)
              {
                  if (editor == nullptr)
                      return;
                  // The count drops only while the editor is alive, before the caller's handler
                  // runs.
                  --editor->menusOpen;
                  onResult (result);
              });
}
